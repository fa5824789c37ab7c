import QtQuick
import QtQuick.Shapes
import Velnor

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

        // The gradient from the top-leading to the bottom-trailing corner, on a rounded square.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 35; y2: 35
                    GradientStop { position: 0; color: mark.viewModel.gradientStart }
                    GradientStop { position: 0.52; color: mark.viewModel.gradientMiddle }
                    GradientStop { position: 1; color: mark.viewModel.gradientEnd }
                }
                startX: 10; startY: 0
                PathLine { x: 25; y: 0 }
                PathArc { x: 35; y: 10; radiusX: 10; radiusY: 10 }
                PathLine { x: 35; y: 25 }
                PathArc { x: 25; y: 35; radiusX: 10; radiusY: 10 }
                PathLine { x: 10; y: 35 }
                PathArc { x: 0; y: 25; radiusX: 10; radiusY: 10 }
                PathLine { x: 0; y: 10 }
                PathArc { x: 10; y: 0; radiusX: 10; radiusY: 10 }
            }
        }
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
