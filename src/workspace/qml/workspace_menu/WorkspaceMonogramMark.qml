import QtQuick
import Velnor
import "../design"

// The workspace monogram: the letter "V" on a 35-point gradient tile, tinted while engaged,
// bordered as the style says, with a 44-point focus ring round the whole hit area. Decorative:
// the control that hosts it speaks for it.
//
//   WorkspaceMonogramMark { viewModel: rail.viewModel.menuTrigger }
Item {
    id: mark

    required property WorkspaceMenuTriggerViewModel viewModel

    implicitWidth: 44
    implicitHeight: 44
    Accessible.ignored: true

    Item {
        id: tile

        objectName: "workspace-monogram-tile"
        anchors.centerIn: parent
        width: 35
        height: 35

        MonogramTile { anchors.fill: parent }
        // The engaged tint: the accent fill at 8 %.
        Rectangle {
            objectName: "workspace-monogram-tint"
            anchors.fill: parent
            radius: 10
            visible: mark.viewModel.tileState === WorkspaceMenuTriggerViewModel.Active
            color: Theme.tiffanyBlueFill
            opacity: 0.08
        }
        Text {
            anchors.centerIn: parent
            text: "V"
            textFormat: Text.PlainText
            font: Theme.font("sectionTitle")
            color: Theme.monogramForeground
        }
        Rectangle {
            objectName: "workspace-monogram-border"
            anchors.fill: parent
            radius: 10
            visible: mark.viewModel.tileBorder !== WorkspaceMenuTriggerViewModel.None
            color: "transparent"
            border.width: 1
            border.color: mark.viewModel.tileBorder === WorkspaceMenuTriggerViewModel.Strong
                          ? Theme.primaryText : Theme.tiffanyBlueForeground
        }
    }

    // The ring of keyboard focus round the whole 44-point control.
    Rectangle {
        objectName: "workspace-monogram-focus-ring"
        anchors.fill: parent
        radius: 10
        visible: mark.viewModel.showsFocusRing
        color: "transparent"
        border.width: 1
        border.color: Theme.primaryText
    }
}
