// What every button of the kit shares: keyboard focus by Tab with a focus ring, Return, Enter and
// Space press it, an accessible name (the text unless given), the press feedback (0.96 and 0.82
// while pressed, back within Theme.pressMs), an optional grow on hover, and the dimmed look of a
// disabled button. The variants (PrimaryButton, SecondaryButton, IconButton, PillButton,
// HoverScaleButton) give it a background and a label.
//
//   ButtonBase { text: qsTr("Open"); contentItem: Text { text: parent.text } }
import QtQuick
import QtQuick.Controls
import Velnor

AbstractButton {
    id: control

    property string accessibleName: text
    property string symbol
    // The label's and the fill's colours, as drawn: the contrast test reads them.
    property color contentColor: Theme.primaryText
    property color fillColor: "transparent"
    property real cornerRadius: height / 2
    // How much the button grows while the pointer is over it (1: not at all).
    property real hoverScale: 1
    property real disabledOpacity: 0.5
    // Why the button cannot be pressed; shown as its tooltip and told to assistive technology.
    property string unavailableReason
    // Off for a button that draws its own focus ring (the entry screens' fixed palette).
    property bool showsFocusRing: true

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.description: unavailableReason
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    // What Return and Enter do: what Space does.
    function activate() {
        if (!enabled)
            return
        if (checkable) {
            toggle()
            toggled()
        }
        clicked()
    }
    ToolTip.visible: hovered && unavailableReason.length > 0
    ToolTip.text: unavailableReason
    ToolTip.delay: 600

    opacity: !enabled ? disabledOpacity : pressed ? 0.82 : 1
    scale: pressed ? 0.96 : (hovered && enabled ? hoverScale : 1)
    Behavior on scale { NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad } }
    Behavior on opacity { NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad } }

    FocusRing {
        shown: control.visualFocus && control.showsFocusRing
        radius: control.cornerRadius + gap
    }
}
