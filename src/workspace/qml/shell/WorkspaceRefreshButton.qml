import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The round refresh control of the workspace header: a glass disc with the refresh symbol, which
// turns (never backwards) while the workspace refreshes, or takes the accent colour where motion
// is not wanted. The whole 34-point disc is the hit area.
//
//   WorkspaceRefreshButton { viewModel: canvas.refreshButton }
PlainButton {
    id: button

    required property WorkspaceRefreshButtonViewModel viewModel

    objectName: "workspace-refresh-button"
    implicitWidth: 34
    implicitHeight: 34
    padding: 0
    enabled: viewModel.enabled
    hoverEnabled: true
    accessibleName: viewModel.accessibleName
    Accessible.description: viewModel.accessibleValue
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: viewModel.toolTip
    onClicked: viewModel.refresh()

    Binding {
        target: button.viewModel
        property: "reduceMotion"
        value: Theme.reduceMotion
    }

    background: SoftGlassCard {
        radius: 17
        fillOpacity: 0.36
        shadowOpacity: 0.012

        Rectangle {
            anchors.fill: parent
            radius: 17
            color: "transparent"
            border.width: button.visualFocus ? 2 : 0
            border.color: Theme.settingsAccent
        }
    }
    contentItem: Item {
        Icon {
            id: icon

            objectName: "refresh-icon"
            anchors.centerIn: parent
            name: "arrow.triangle.2.circlepath"
            size: 14
            color: button.viewModel.usesAccentColor ? Theme.tiffanyBlueForeground
                                                    : Theme.secondaryText
            rotation: button.viewModel.angle
            // Settling eases the icon on to its resting angle, whatever the motion setting says
            // (the spinner only starts where motion is allowed); turning follows the ticks.
            Behavior on rotation {
                enabled: !button.viewModel.spinning
                NumberAnimation { duration: 220; easing.type: Easing.OutQuad }
            }
        }
    }

    // The spinner's timeline: runs only while it turns, at most 30 frames a second.
    Timer {
        interval: button.viewModel.frameIntervalMs
        repeat: true
        running: button.viewModel.spinning
        onTriggered: button.viewModel.tick()
    }
}
