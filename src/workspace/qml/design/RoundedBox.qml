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

    // The outline `inset` points inside the box, as one path of lines and quarter arcs. One
    // path element in place of nine (each with its own bindings) keeps a list of rows cheap to
    // make; the path and the arcs drawn are the same.
    function outline(inset: real): string {
        const near = inset
        const right = width - inset
        const bottom = height - inset
        const r = Math.max(0, Math.min(radius, width / 2, height / 2) - inset)
        const arc = " A " + r + " " + r + " 0 0 1 "
        return "M " + (near + r) + " " + near
                + " L " + (right - r) + " " + near + arc + right + " " + (near + r)
                + " L " + right + " " + (bottom - r) + arc + (right - r) + " " + bottom
                + " L " + (near + r) + " " + bottom + arc + near + " " + (bottom - r)
                + " L " + near + " " + (near + r) + arc + (near + r) + " " + near
    }

    component Outline: ShapePath {
        id: edge

        property real inset: 0

        joinStyle: ShapePath.MiterJoin
        PathSvg { path: box.outline(edge.inset) }
    }
}
