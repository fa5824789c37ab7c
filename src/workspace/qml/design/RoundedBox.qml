// A rounded rectangle, filled, with an optional border drawn inside its edge. Where shaders draw
// it is a Rectangle. The software renderer draws a Rectangle's corners and its straight strips
// apart, unantialiased and in the item's own points: under the canvas's fractional scale they
// can miss each other by a pixel, which shows what is behind as a line across the box (a white
// tile on the dark panel). There the box is one antialiased path drawn at the screen's pixels.
// Both draw it antialiased, so a hairline box less than a pixel high is never dropped.
//
//   RoundedBox { anchors.fill: parent; radius: 11; color: "white"
//                borderWidth: 1; borderColor: Theme.current.hairline(0.09) }
import QtQuick
import QtQuick.Shapes
import Velnor

Item {
    id: box

    property real radius
    property color color: "transparent"
    property real borderWidth: 0
    property color borderColor: "transparent"

    Rectangle {
        anchors.fill: parent
        visible: Theme.drawsShaders
        // Square ones too, so a hairline that falls between pixel rows is still drawn.
        antialiasing: true
        radius: box.radius
        color: box.color
        border.width: box.borderWidth
        border.color: box.borderColor
    }
    Loader {
        anchors.fill: parent
        // Nothing to draw (a row's fill while it is not selected): no path is made for it.
        active: !Theme.drawsShaders && (box.color.a > 0 || box.borderWidth > 0)
        sourceComponent: Shape {
            antialiasing: true

            Outline {
                fillColor: box.color
                strokeWidth: -1
            }
            // Stroked along a path half its width in, so it lies inside the edge as a
            // Rectangle's border does.
            Outline {
                inset: box.borderWidth / 2
                fillColor: "transparent"
                strokeColor: box.borderWidth > 0 ? box.borderColor : "transparent"
                strokeWidth: box.borderWidth > 0 ? box.borderWidth : -1
            }
        }
    }

    component Outline: ShapePath {
        id: edge

        property real inset: 0
        readonly property real near: inset
        readonly property real right: box.width - inset
        readonly property real bottom: box.height - inset
        readonly property real r: Math.max(0, Math.min(box.radius, box.width / 2,
                                                        box.height / 2) - inset)

        joinStyle: ShapePath.MiterJoin
        startX: near + r; startY: near
        PathLine { x: edge.right - edge.r; y: edge.near }
        PathArc { x: edge.right; y: edge.near + edge.r; radiusX: edge.r; radiusY: edge.r }
        PathLine { x: edge.right; y: edge.bottom - edge.r }
        PathArc { x: edge.right - edge.r; y: edge.bottom; radiusX: edge.r; radiusY: edge.r }
        PathLine { x: edge.near + edge.r; y: edge.bottom }
        PathArc { x: edge.near; y: edge.bottom - edge.r; radiusX: edge.r; radiusY: edge.r }
        PathLine { x: edge.near; y: edge.near + edge.r }
        PathArc { x: edge.near + edge.r; y: edge.near; radiusX: edge.r; radiusY: edge.r }
    }
}
