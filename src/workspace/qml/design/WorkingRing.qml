// The rotating gradient ring that marks an agent at work; every ring turns with the wall clock,
// one turn every 3 s, so rings on screen turn in step. Reduced motion holds it still.
//
//   WorkingRing { size: 44; anchors.centerIn: avatar }
import QtQuick
import Qt5Compat.GraphicalEffects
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
        running: root.visible && !Theme.reduceMotion
        onTriggered: root.angle = Theme.workingRingAngle(Date.now())
    }

    ConicalGradient {
        id: wheel
        anchors.fill: parent
        visible: false
        angle: 90 + root.angle
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.workingRingColors()[0] }
            GradientStop { position: 0.333; color: Theme.workingRingColors()[1] }
            GradientStop { position: 0.667; color: Theme.workingRingColors()[2] }
            GradientStop { position: 1.0; color: Theme.workingRingColors()[3] }
        }
    }
    Rectangle {
        id: ringMask
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: root.strokeWidth
        border.color: "black"
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: wheel
        maskSource: ringMask
    }
}
