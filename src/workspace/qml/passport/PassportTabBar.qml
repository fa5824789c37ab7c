// The passport's four tabs on a faint track; the selected one is raised on the page's fill.
//
//   PassportTabBar { width: body.width; viewModel: page.viewModel; ink: page.ink; inkSecondary: page.inkSecondary }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Rectangle {
    id: tabBar

    required property AgentPassportViewModel viewModel
    required property color ink
    required property color inkSecondary

    objectName: "agent-passport-tabs"
    height: 38
    radius: 12
    // Black 4 % in the light appearance, white 6.4 % in the dark.
    color: Theme.current.wash(0.04)

    Row {
        x: 3
        y: 3
        spacing: 4

        Repeater {
            model: tabBar.viewModel.tabs
            delegate: PlainButton {
                id: tabButton

                required property string modelData
                readonly property bool selected: tabBar.viewModel.tab === modelData

                objectName: "agent-passport-tab-" + modelData
                width: (tabBar.width - 6 - 12) / 4
                height: 32
                padding: 0
                // The plain style: a press neither shrinks nor fades the tab. A tab to
                // assistive technology, the shown one selected.
                pressFeedback: false
                readonly property int accessibleRole: Accessible.PageTab
                Accessible.role: accessibleRole
                Accessible.selected: selected
                accessibleName: modelData
                onClicked: tabBar.viewModel.selectTab(modelData)
                contentItem: Text {
                    text: tabButton.modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.roundedFont(14, tabButton.selected ? "semibold" : "regular")
                    color: tabButton.selected ? tabBar.ink : tabBar.inkSecondary
                }
                background: Item {
                    SoftShadow {
                        objectName: "agent-passport-selected-tab-shadow"
                        visible: tabButton.selected
                        anchors.fill: parent
                        radius: 9
                        blur: 4
                        offsetY: 1
                        color: Theme.current.shadowInk(0.07)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: tabButton.selected ? tabBar.viewModel.surfaceFill : "transparent"
                        border.width: tabButton.visualFocus ? 2 : 0
                        border.color: Theme.settingsAccent
                    }
                }
            }
        }
    }
}
