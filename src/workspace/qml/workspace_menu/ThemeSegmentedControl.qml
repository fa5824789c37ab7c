import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The theme switch of the account menu: three segments (System, Light, Dark) on a quiet capsule,
// 82 by 24 points; the selected one raised. A segment sets the application's appearance at once;
// the selection follows the preference wherever it changes.
//
//   ThemeSegmentedControl { viewModel: card.viewModel }
Rectangle {
    id: control

    // Words the segments say: the tooltip ("Theme, Dark, selected") and name ("Theme, Dark").
    required property AccountMenuCardViewModel viewModel

    objectName: "theme-control"
    width: 82
    height: 24
    radius: 12
    color: Theme.current.wash(0.05)
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Theme")

    Row {
        x: 2
        y: 2
        Repeater {
            model: Theme.appearance ? Theme.appearance.modes : null
            delegate: ButtonBase {
                id: segment
                required property var model
                readonly property bool selected: Theme.appearance.mode === model.value
                objectName: "theme-" + model.value
                width: 26
                height: 20
                // It draws its own focus ring, the segment's border.
                showsFocusRing: false
                accessibleName: control.viewModel.themeSegmentName(model.label)
                Accessible.selected: selected
                // A plain segment: a press neither shrinks nor dims it.
                scale: 1
                opacity: 1
                // Only the capsule takes the pointer, selected or not.
                containmentMask: CapsuleHitShape { target: segment }
                // Its own tip, whose text follows the selection while it shows (the shared
                // attached one keeps the text it was shown with).
                ToolTip {
                    visible: segment.hovered
                    text: control.viewModel.themeSegmentToolTip(segment.model.label,
                                                                 segment.selected)
                }
                onClicked: Theme.appearance.mode = model.value
                background: Rectangle {
                    radius: 10
                    visible: segment.selected || segment.visualFocus
                    color: segment.selected ? Theme.raisedControlFill : "transparent"
                    border.width: 1
                    border.color: segment.visualFocus ? Theme.focusRing
                                                      : Theme.current.hairline(0.07)
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: segment.model.symbol
                        size: 11
                        color: segment.selected ? Theme.primaryText : Theme.secondaryText
                    }
                }
            }
        }
    }
}
