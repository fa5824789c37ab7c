// The rotating gradient ring that marks an agent at work; every ring turns with the wall clock,
// one turn every 3 s, so rings on screen turn in step, whenever the ring is shown. The ring is one
// picture of the colour wheel (DesignImages), turned as a whole.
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

    Image {
        anchors.fill: parent
        // The wheel starts at 3 o'clock; turning the picture turns the gradient.
        source: DesignImages.wheel(root.size, root.strokeWidth, Theme.workingRingColors())
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        rotation: root.angle
        smooth: true
        antialiasing: true
    }
}
