// A round icon button of the composer's toolbar: a symbol (or the drawn slash square) that takes
// the active colour on a soft circle under the pointer. The label is its tooltip and its name.
//
//   ComposerToolbarButton { symbol: "at"; label: "Mention someone"; onClicked: ... }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

ButtonBase {
    id: root

    property bool slashSquare: false
    property string label
    property color tint: palette.glyph
    // Why the button cannot be used; empty when it can.
    property string unavailableHelp: ""

    readonly property ComposerPalette palette: ComposerPalette {}

    width: 28
    height: 28
    cornerRadius: 14
    disabledOpacity: 0.45
    accessibleName: label
    unavailableReason: unavailableHelp
    contentColor: hovered && enabled ? palette.glyphActive : tint
    // Gone once pressed, also when what it opened (the file picker) has closed again.
    ToolTip.visible: showsHoverTip && (label.length > 0 || unavailableHelp.length > 0)
    ToolTip.text: unavailableHelp.length > 0 ? unavailableHelp : label

    contentItem: Item {}
    background: Rectangle {
        radius: 14
        color: root.hovered && root.enabled ? root.palette.hoverWash : "transparent"
        Icon {
            anchors.centerIn: parent
            visible: !root.slashSquare && root.symbol.length > 0
            name: root.slashSquare ? "" : root.symbol
            size: 16
            color: root.contentColor
        }
        SlashSquareIcon {
            anchors.centerIn: parent
            visible: root.slashSquare
            width: 16
            height: 16
            color: root.contentColor
        }
    }
}
