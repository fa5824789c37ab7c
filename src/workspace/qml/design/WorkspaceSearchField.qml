import QtQuick
import QtQuick.Controls
import Velnor

// The shared search input of the workspace pages: 320 by 44 points, a magnifying glass, the text
// field and, while the query holds any text (a single space counts), a clear button. The caller
// owns the query and may react to Return; the outline is 2 points wide while the field has focus.
//
//   WorkspaceSearchField { prompt: qsTr("Search connectors"); accessibleName: prompt
//                          query: page.query; onQueryEdited: (text) => page.query = text }
Item {
    id: field

    property string query
    property string prompt
    property string accessibleName
    // Whether Return does anything: `submitted` is emitted only then.
    property bool submits: false
    readonly property bool focused: input.activeFocus

    signal queryEdited(string text)
    signal submitted()

    function focusField() { input.forceActiveFocus(Qt.OtherFocusReason) }

    implicitWidth: 320
    implicitHeight: 44
    width: 320
    height: 44

    Rectangle {
        objectName: "workspace-search-outline"
        anchors.fill: parent
        radius: 12
        color: Theme.current.frost(0.9)
        border.width: input.activeFocus ? 2 : 1
        border.color: Theme.increasedContrast ? Theme.primaryText
                                              : Theme.current.hairline(0.08)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: field.query.length > 0 ? 0 : 14
        spacing: 9

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 13
            color: Theme.tertiaryText
        }
        TextField {
            id: input

            objectName: "workspace-search-input"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 13 - parent.spacing - (clear.visible ? clear.width + parent.spacing : 0)
            background: null
            padding: 0
            text: field.query
            placeholderText: field.prompt
            placeholderTextColor: Theme.tertiaryText
            color: Theme.primaryText
            font: Theme.font("caption")
            Accessible.name: field.accessibleName
            onTextEdited: field.queryEdited(text)
            onAccepted: if (field.submits) field.submitted()
        }
        PlainButton {
            id: clear

            objectName: "workspace-search-clear"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            padding: (44 - 13) / 2
            visible: field.query.length > 0
            symbol: "xmark.circle.fill"
            symbolSize: 13
            symbolColor: Theme.tertiaryText
            // Only the glyph: a press neither shrinks nor fades it.
            pressFeedback: false
            accessibleName: qsTr("Clear search")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Clear search")
            hoverEnabled: true
            onClicked: {
                input.forceActiveFocus(Qt.OtherFocusReason)
                field.queryEdited("")
            }
        }
    }
}
