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
    PaintedRoundedBox {
        anchors.fill: parent
        visible: !Theme.drawsShaders
        radius: box.radius
        color: box.color
        borderWidth: box.borderWidth
        borderColor: box.borderColor
    }
}
