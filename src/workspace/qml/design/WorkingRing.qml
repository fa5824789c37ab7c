// The rotating gradient ring that marks an agent at work; every ring turns with the wall clock,
// one turn every 3 s, so rings on screen turn in step, whenever the ring is shown. The ring is one
// picture of the colour wheel (DesignImages), softly blurred, turned as a whole.
//
//   WorkingRing { size: 44; anchors.centerIn: avatar }
import QtQuick
import Velnor

Item {
    id: root

    property real size: 32
    readonly property real strokeWidth: Math.max(0.07 * size, 1.6)
    property real angle: Theme.workingRingAngle(Date.now())

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Timer {
        interval: 33
        repeat: true
        running: root.visible
        onTriggered: root.angle = Theme.workingRingAngle(Date.now())
    }

    // The stroke runs along the circle of the ring's square, so its outer half and the blur reach
    // past the square: the picture is that much larger, centred on it.
    readonly property var wheel: DesignImages.wheel(size, strokeWidth, 0.4,
                                                    Theme.workingRingColors())
    readonly property real margin: wheel.margin === undefined ? 0 : wheel.margin

    Image {
        objectName: "wheel"
        anchors.centerIn: parent
        width: root.size + 2 * root.margin
        height: width
        // The wheel starts at 3 o'clock; turning the picture turns the gradient.
        source: root.wheel.source === undefined ? "" : root.wheel.source
        sourceSize: Qt.size(Math.ceil(width * 2), Math.ceil(width * 2))
        rotation: root.angle
        smooth: true
        antialiasing: true
    }
}
