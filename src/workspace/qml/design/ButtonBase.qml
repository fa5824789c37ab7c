// What every button of the kit shares: keyboard focus by Tab with a focus ring, Return, Enter and
// Space press it, an accessible name (the text unless given), the press feedback (0.96 and 0.82
// while pressed, back within Theme.pressMs), an optional grow on hover, the dimmed look of a
// disabled button and the one look and voice of an unavailable action. The variants
// (PrimaryButton, SecondaryButton, IconButton, PillButton, HoverScaleButton) give it a background
// and a label.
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
    property real cornerRadius: Theme.capsuleRadius(height)
    // How much the button grows while the pointer is over it (1: not at all).
    property real hoverScale: 1
    // How a button disabled for no given reason is dimmed.
    property real disabledOpacity: 0.5
    // Why the button cannot be pressed ("<feature>: <headline>. <next step>"), shown as its
    // tooltip.
    property string unavailableReason
    // The reason's "<headline>. <next step>", as made beside the tooltip. Given, the action is
    // unavailable: it is disabled whatever `enabled` says, dimmed to 0.45 whatever
    // disabledOpacity says, told to assistive technology by this hint, and no longer a button.
    property string unavailableHint
    readonly property bool unavailable: unavailableHint.length > 0
    readonly property real unavailableOpacity: 0.45
    // Off for a button that draws its own focus ring (the entry screens' fixed palette).
    property bool showsFocusRing: true
    // Off for a plain button: a press neither shrinks nor fades it.
    property bool pressFeedback: true

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    // What assistive technology hears it as: Qt Quick puts a control's own role back over
    // Accessible.role once accessibility is on, and the item's interface reads this instead.
    readonly property int accessibleRole: unavailable ? Accessible.StaticText : Accessible.Button
    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Accessible.description: unavailable ? unavailableHint : unavailableReason
    Binding on enabled {
        when: control.unavailable
        value: false
    }
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    // Once a role is set, Qt 6.4 hands a screen reader's press to the attached object alone.
    Accessible.onPressAction: activate()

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
    // A tooltip shown while hovered goes once the button is pressed, and comes back only after
    // the pointer has left and come again: the click has been made, and what it opened (a
    // gallery over the window, a menu) should not sit under the hint.
    property bool pressedWhileHovered: false
    readonly property bool showsHoverTip: hovered && !pressedWhileHovered
    onPressedChanged: if (pressed) pressedWhileHovered = true
    onHoveredChanged: if (!hovered) pressedWhileHovered = false
    ToolTip.visible: showsHoverTip && unavailableReason.length > 0
    ToolTip.text: unavailableReason
    ToolTip.delay: 600

    opacity: unavailable ? unavailableOpacity
                         : !enabled ? disabledOpacity : pressed && pressFeedback ? 0.82 : 1
    // The software renderer draws a rounded fill piece by piece (corner pictures and strips),
    // and at a fractional position the pieces' edges show as lines across a dimmed or
    // see-through capsule. Such a button is drawn whole first and then placed, and dimmed, as
    // one picture. The picture is the button's own size: drawn larger, the renderer cuts each
    // letter of the label at the box it worked out for the button's size, and the tops of
    // capitals go missing.
    layer.enabled: GraphicsInfo.api === GraphicsInfo.Software
                   && (opacity < 1 || (fillColor.a > 0 && fillColor.a < 1))
    layer.smooth: true
    scale: pressed && pressFeedback ? 0.96 : (hovered && enabled ? hoverScale : 1)
    Behavior on scale {
        enabled: control.pressFeedback
        NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad }
    }
    Behavior on opacity {
        enabled: control.pressFeedback
        NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad }
    }

    // Where Qt moves the focus on while it is still moving it (the conversation steers Tab that
    // way), it can leave a control reporting the focus it no longer has: the ring asks the
    // window which item has the keyboard.
    FocusRing {
        shown: control.visualFocus && control.Window.activeFocusItem === control
               && control.showsFocusRing
        radius: control.cornerRadius + gap
    }
}
