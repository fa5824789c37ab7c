// An activity spinner whose angle only moves forward: stopping carries it on to the next upright
// turn, and starting again continues from there. Under reduced motion it rests upright, unless
// it stands for the platform's own progress indicator, which turns whatever the desktop asks.
//
//   Spinner { running: model.busy; size: 14; color: Theme.secondaryText }
import QtQuick
import Velnor

Item {
    id: root

    property bool running: false
    property real size: 16
    property color color: Theme.secondaryText
    property real degreesPerSecond: 360
    property bool followsReducedMotion: true
    readonly property bool resting: followsReducedMotion && Theme.reduceMotion
    readonly property bool spinning: running && !resting
    property real angle: 0

    implicitWidth: size
    implicitHeight: size
    // A busy indicator with no name of its own; a view that has one for it gives it.
    Accessible.role: Accessible.Animation
    Accessible.ignored: !running

    onSpinningChanged: {
        if (spinning) {
            settle.stop();
            spin.from = angle;
            spin.to = angle + 360;
            spin.start();
        } else {
            spin.stop();
            const upright = Math.ceil(angle / 360) * 360;
            if (root.resting) {
                angle = upright;
            } else {
                settle.from = angle;
                settle.to = upright;
                settle.duration = Math.max(0, (upright - angle) / root.degreesPerSecond * 1000);
                settle.start();
            }
        }
    }

    NumberAnimation {
        id: spin
        target: root
        property: "angle"
        duration: 360 / root.degreesPerSecond * 1000
        loops: Animation.Infinite
    }
    NumberAnimation {
        id: settle
        target: root
        property: "angle"
    }

    Canvas {
        id: arc
        anchors.fill: parent
        rotation: root.angle
        property color strokeColor: root.color
        onStrokeColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const w = Math.max(1.5, width * 0.12);
            ctx.lineWidth = w;
            ctx.lineCap = "round";
            ctx.strokeStyle = strokeColor;
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, (width - w) / 2, -Math.PI / 2, Math.PI);
            ctx.stroke();
        }
    }
}
