import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// One icon button of the rail: a 17-point glyph in a 35-point square inside a 44-point hit area;
// a fill marks the selected destination, an outline an open one, and a resting glyph is dimmed
// until the pointer is over it.
ButtonBase {
    id: button

    property string label
    // IconRailViewModel.Selected, Open or Resting.
    property int presence: IconRailViewModel.Resting
    property string accessibilityValue: ""
    property string hint: ""
    // Whether the pointer is over the button. A disabled button hears no hover, so the cell that
    // holds it reports the pointer instead: its tooltip and its glyph still follow the pointer.
    property bool pointerOver: hovered
    // Its place in the primary chrome's Tab order and the frame that steps through that order;
    // without them Tab and Shift+Tab follow the window's chain.
    property string chromeAnchor: ""
    property var chromeNavigator: null
    // Shift+Tab may arrive as Tab with the Shift key held.
    Keys.onTabPressed: (event) => {
        event.accepted = chromeAnchor !== "" && chromeNavigator !== null
                         && chromeNavigator.chromeStep(chromeAnchor,
                                                       !(event.modifiers & Qt.ShiftModifier))
    }
    Keys.onBacktabPressed: (event) => {
        event.accepted = chromeAnchor !== "" && chromeNavigator !== null
                         && chromeNavigator.chromeStep(chromeAnchor, false)
    }

    implicitWidth: 44
    implicitHeight: 44
    // Keyboard focus only: a click runs the action and leaves the focus where it was, so neither
    // the ring nor the sidebar toggle's reveal follows the mouse.
    focusPolicy: Qt.TabFocus
    // A disabled destination is drawn as an enabled one; only its action is off.
    disabledOpacity: 1
    // Its own ring, around the 35-point square.
    showsFocusRing: false
    accessibleName: label
    // A disabled button hears no hover: its cell reports the pointer instead.
    ToolTip.visible: (enabled ? showsHoverTip : pointerOver) && label.length > 0
    ToolTip.text: label
    // Qt 6.4 gives a button no accessible value: the value ("Open", the sidebar's state) goes
    // to the description, ahead of the hint.
    Accessible.description: [accessibilityValue, hint].filter(text => text.length > 0).join(". ")
    Accessible.selected: presence === IconRailViewModel.Selected

    readonly property bool highContrast: Theme.increasedContrast
    // How much of the button is drawn, for one that shows itself only at times (the sidebar
    // toggle): it comes and goes at once, apart from the press feedback's fade.
    property real revealOpacity: 1

    contentItem: Item {
        opacity: button.revealOpacity

        Rectangle {
            anchors.centerIn: parent
            width: 35
            height: 35
            radius: 10
            color: button.presence === IconRailViewModel.Selected
                   ? Theme.current.wash(0.055)
                   : "transparent"
            border.width: button.presence === IconRailViewModel.Resting ? 0 : 1
            border.color: button.highContrast ? Theme.primaryText
                                              : Theme.current.hairline(0.085)
        }
        Icon {
            objectName: "rail-glyph"
            anchors.centerIn: parent
            name: button.symbol
            size: 17
            color: Theme.primaryText
            opacity: button.presence !== IconRailViewModel.Resting || button.pointerOver ? 1 : 0.84
        }
        Rectangle {
            objectName: "rail-focus-ring"
            anchors.centerIn: parent
            width: 39
            height: 39
            radius: 12
            color: "transparent"
            border.width: button.activeFocus ? 2 : 0
            border.color: Theme.tiffanyBlueForeground
        }
    }
    background: null
}
