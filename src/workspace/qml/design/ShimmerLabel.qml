// A one-line label with the sunrise sweep that marks running work. A looping label sweeps every
// 2.45 s, shifted by its seed so neighbours do not sweep together; a single sweep runs once each
// time the label turns active. Reduced motion and an inactive label draw the plain text only.
//
//   ShimmerLabel { text: qsTr("Thinking"); seed: agent.name; active: agent.working }
import QtQuick
import Qt5Compat.GraphicalEffects
import Velnor

Item {
    id: root

    property string text
    property font font: Theme.font("body")
    property color baseColor: Theme.secondaryText
    property string seed
    property string easing: "smooth"
    property bool loops: true
    property bool active: false
    property double sweepStartedAt: -1
    property real phase: 1
    readonly property bool animating: active && !Theme.reduceMotion

    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight

    function tick() {
        phase = Theme.shimmerPhase(easing, loops, seed, Date.now(), sweepStartedAt);
    }
    function restartSweep() {
        sweepStartedAt = active && !loops ? Date.now() : -1;
        tick();
    }
    onActiveChanged: restartSweep()
    Component.onCompleted: restartSweep()

    Text {
        id: base
        anchors.fill: parent
        text: root.text
        font: root.font
        color: root.baseColor
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Timer {
        interval: 33
        repeat: true
        running: root.animating && root.visible
        onTriggered: root.tick()
    }

    LinearGradient {
        id: sweep
        anchors.fill: base
        visible: false
        start: Qt.point((root.phase * 2.4 - 1.7) * width, 0.38 * height)
        end: Qt.point((root.phase * 2.4 + 0.7) * width, 0.62 * height)
        gradient: Gradient {
            id: sunrise
        }
        Component.onCompleted: {
            const stops = Theme.sunriseStops();
            const made = [];
            for (let i = 0; i < stops.length; ++i)
                made.push(stopComponent.createObject(sunrise, {
                    "position": stops[i].position,
                    "color": stops[i].color
                }));
            sunrise.stops = made;
        }
    }
    Component {
        id: stopComponent
        GradientStop {}
    }
    OpacityMask {
        anchors.fill: base
        visible: root.animating
        source: sweep
        maskSource: base
    }
}
