import QtQuick
import QtQuick.Shapes
import Velnor

// The workspace monogram's tile: a 35-point square with 10-point corners, filled from its
// top-leading to its bottom-trailing corner (a rectangle's own gradient runs along one axis only).
//
//   MonogramTile { anchors.centerIn: parent }
Shape {
    implicitWidth: 35
    implicitHeight: 35

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: 35; y2: 35
            GradientStop { position: 0; color: Theme.monogramGradientStart }
            GradientStop { position: 0.52; color: Theme.monogramGradientMiddle }
            GradientStop { position: 1; color: Theme.monogramGradientEnd }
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
