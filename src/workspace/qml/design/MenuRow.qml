// One row of a menu: a symbol, the title, and a trailing value or the external-link glyph. A row
// that cannot be used says why (`unavailable`): it is dimmed, disabled, and its reason shows as a
// tooltip, hover being followed on disabled rows too.
//
//   MenuRow { text: qsTr("Settings"); symbol: "gearshape"; onClicked: model.openSettings() }
//   MenuRow { text: qsTr("Language"); trailingValue: qsTr("English"); unavailable: reason }
import QtQuick
import QtQuick.Controls
import Velnor

AbstractButton {
    id: row

    property string symbol
    property string trailingValue
    property bool external: false
    property string unavailable
    property string toolTipText: unavailable.length > 0 ? unavailable : text
    property string accessibleName: text
    property real radius: 0
    property real symbolInset: 14
    // The symbol's column and the room between it and the title.
    property real symbolWidth: 22
    property real symbolSpacing: 0
    // The symbol in the middle of its column rather than at its leading edge.
    property bool centresSymbol: false
    // How strongly the pointer fills the row.
    property real hoverWash: 0.035
    font: Theme.roundedFont(13, "regular")
    property real disabledOpacity: 0.52
    // The title and the fill under it, as drawn: the contrast test reads them.
    readonly property color contentColor: Theme.primaryText
    readonly property color fillColor: highlighted ? Theme.current.wash(hoverWash) : "transparent"
    // Only the pointer fills the row; keyboard focus shows as the ring, so the focus a menu gives
    // its first row on opening does not look like a hover.
    readonly property bool highlighted: enabled && hovered

    implicitWidth: 176
    implicitHeight: 30
    enabled: unavailable.length === 0
    opacity: enabled ? 1 : disabledOpacity
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    readonly property int accessibleRole: Accessible.MenuItem
    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Accessible.description: unavailable
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // Once a role is set, Qt 6.4 hands a screen reader's press to the attached object alone.
    Accessible.onPressAction: if (enabled) clicked()
    // An empty text: no tip.
    ToolTip.visible: hoverArea.hovered && toolTipText.length > 0
    ToolTip.delay: 600
    ToolTip.text: toolTipText

    HoverHandler { id: hoverArea }

    background: Rectangle {
        radius: row.radius
        color: row.fillColor
    }
    // Inside the row: menus clip their rows at the card's edges.
    FocusRing {
        objectName: "menu-row-focus"
        shown: row.visualFocus && row.Window.activeFocusItem === row
        gap: -2
        radius: row.radius
    }
    contentItem: Item {
        Item {
            id: symbolFrame
            x: row.symbolInset
            width: row.symbol.length > 0 ? row.symbolWidth : 0
            height: parent.height
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                anchors.horizontalCenter: row.centresSymbol ? parent.horizontalCenter : undefined
                visible: row.symbol.length > 0
                name: row.symbol
                size: 13
                color: Theme.secondaryText
            }
        }
        Text {
            anchors.left: symbolFrame.right
            anchors.leftMargin: row.symbol.length > 0 ? row.symbolSpacing : row.symbolInset
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: row.text
            textFormat: Text.PlainText
            font: row.font
            color: row.contentColor
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 14
            height: parent.height
            width: row.trailingValue.length > 0 ? value.implicitWidth : row.external ? 11 : 0
            Text {
                id: value
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                visible: row.trailingValue.length > 0
                text: row.trailingValue
                textFormat: Text.PlainText
                font: row.font
                color: Theme.secondaryText
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                visible: row.trailingValue.length === 0 && row.external
                name: "arrow.up.forward.square"
                size: 11
                color: Theme.tertiaryText
            }
        }
    }
}
