import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../conversation"

// The passport page of the mounted passport agent, in place of the conversation: header with the
// working indicator, readiness chips, figures, the activity heatmap, and four tabs. The page's
// surface is a fixed light card, so its texts take the fixed colours the view model gives.
//
//   AgentPassportView { anchors.fill: parent; viewModel: canvas.passport }
Rectangle {
    id: page

    required property AgentPassportViewModel viewModel
    readonly property color ink: viewModel.surfaceText
    readonly property color inkSecondary: viewModel.surfaceSecondaryText
    readonly property color inkTertiary: viewModel.surfaceTertiaryText
    readonly property real cellSize: 312 / 17

    objectName: "agent-passport"
    radius: 24
    color: viewModel.surfaceFill
    focus: true
    Keys.onEscapePressed: viewModel.close()

    // Clicks on the page stay on it.
    MouseArea { anchors.fill: parent }

    // The page's shadow, drawn beneath it.
    SoftShadow {
        objectName: "agent-passport-shadow"
        z: -1
        anchors.fill: parent
        radius: page.radius
        blur: 34
        offsetY: 14
        color: Theme.current.shadowInk(0.12)
    }

    // A passport opened after the launch's delay comes in slowly (ease-in-out), so its arrival
    // can be watched; any other shows at once.
    NumberAnimation {
        id: fadeIn
        target: page
        property: "opacity"
        from: 0
        to: 1
        duration: page.viewModel.fadeInMs
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }
    function fadeInIfAsked() {
        if (viewModel.fadeInMs > 0) {
            fadeIn.restart()
        } else {
            // A fade cut short does not dim the next opening.
            fadeIn.stop()
            opacity = 1
        }
    }
    Component.onCompleted: fadeInIfAsked()
    Connections {
        target: page.viewModel
        function onFadeInChanged() { page.fadeInIfAsked() }
    }

    Column {
        id: body

        x: 22
        y: 22
        width: parent.width - 44
        spacing: 0

        PassportHeader {
            width: body.width
            viewModel: page.viewModel
            ink: page.ink
            inkSecondary: page.inkSecondary
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "agent-passport-description"
            width: body.width
            text: page.viewModel.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Theme.roundedFont(14, "regular")
            color: page.inkSecondary
        }
        // 6 below the description; the symbol centred on the text's line.
        Item {
            visible: page.viewModel.departmentLine.length > 0
            width: department.width
            height: department.height + 6

            Row {
                id: department

                y: 6
                spacing: 6

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person.3"
                    size: 10
                    color: page.inkTertiary
                }
                Text {
                    objectName: "agent-passport-department"
                    text: page.viewModel.departmentLine
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: page.inkTertiary
                }
            }
        }
        Item { width: 1; height: 16 }
        Rectangle {
            objectName: "agent-passport-skills-pill"
            width: skillsText.implicitWidth + 24
            height: skillsText.implicitHeight + 16
            radius: Theme.capsuleRadius(height)
            color: page.viewModel.surfaceFill
            border.width: 1
            border.color: Theme.current.blackInk(0.10)

            Text {
                id: skillsText

                anchors.centerIn: parent
                text: page.viewModel.skillsPillText
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: page.ink
            }
        }
        Item { width: 1; height: 34 }
        PassportStats {
            width: body.width
            viewModel: page.viewModel
            ink: page.ink
            inkTertiary: page.inkTertiary
        }
        Item { width: 1; height: 20 }
        ActivityHeatmap {
            grid: page.viewModel.heatmapGrid
            tint: page.viewModel.tint
            label: page.viewModel.heatmapLabel
            dayLabel: index => page.viewModel.cellLabel(index)
        }
        Item { width: 1; height: 12 }
        PassportTabBar {
            width: body.width
            viewModel: page.viewModel
            ink: page.ink
            inkSecondary: page.inkSecondary
        }
        Item { width: 1; height: 14 }
    }

    Flickable {
        id: tabBody

        anchors.top: body.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.bottomMargin: 22
        clip: true
        contentHeight: tabLoader.height
        boundsBehavior: Flickable.StopAtBounds

        Loader {
            id: tabLoader

            width: tabBody.width
            sourceComponent: page.viewModel.tabPage === AgentPassportViewModel.Skills ? skillsTab
                             : page.viewModel.tabPage === AgentPassportViewModel.Auths ? authsTab
                             : page.viewModel.tabPage === AgentPassportViewModel.Memory ? memoryTab
                             : overviewTab
        }
    }

    Component {
        id: overviewTab

        RecentActivityList {
            viewModel: page.viewModel
            ink: page.ink
            inkSecondary: page.inkSecondary
            inkTertiary: page.inkTertiary
        }
    }

    Component {
        id: skillsTab

        PassportSkillsList {
            viewModel: page.viewModel
            ink: page.ink
            inkTertiary: page.inkTertiary
        }
    }

    Component {
        id: authsTab

        PassportAuthorizationsTab {
            viewModel: page.viewModel
            ink: page.ink
            inkSecondary: page.inkSecondary
            inkTertiary: page.inkTertiary
        }
    }

    Component {
        id: memoryTab

        PassportMemoryList {
            viewModel: page.viewModel
            ink: page.ink
            inkSecondary: page.inkSecondary
            inkTertiary: page.inkTertiary
        }
    }
}
