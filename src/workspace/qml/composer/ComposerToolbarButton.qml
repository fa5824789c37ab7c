// A round icon button of the composer's toolbar: a symbol (or the drawn slash square) that takes
// the active colour on a soft circle under the pointer. The label is its tooltip and its name.
//
//   ComposerToolbarButton { symbol: "at"; label: "Mention someone"; onClicked: ... }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

AbstractButton {
    id: root

    property string symbol
    property bool slashSquare: false
    property string label
    property color tint: palette.glyph
    // Why the button cannot be used; empty when it can.
    property string unavailableHelp: ""

    readonly property ComposerPalette palette: ComposerPalette {}

    width: 28
    height: 28
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: label
    Accessible.description: unavailableHelp
    ToolTip.visible: hovered && (label.length > 0 || unavailableHelp.length > 0)
    ToolTip.text: unavailableHelp.length > 0 ? unavailableHelp : label
    ToolTip.delay: 600
    scale: pressed ? 0.92 : (hovered && enabled ? 1.05 : 1)
    Behavior on scale { NumberAnimation { duration: Theme.pressMs } }

    contentItem: Item {}
    background: Rectangle {
        radius: 14
        color: root.hovered && root.enabled ? root.palette.hoverWash : "transparent"
        Icon {
            anchors.centerIn: parent
            visible: !root.slashSquare && root.symbol.length > 0
            name: root.slashSquare ? "" : root.symbol
            size: 16
            color: root.hovered && root.enabled ? root.palette.glyphActive : root.tint
        }
        SlashSquareIcon {
            anchors.centerIn: parent
            visible: root.slashSquare
            width: 16
            height: 16
            color: root.hovered && root.enabled ? root.palette.glyphActive : root.tint
        }
    }
}
