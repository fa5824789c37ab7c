// A gradient orb in one of five styles (velnor, research, delivery, quality, risk): the lightest
// colour as a highlight up and to the left, fading to the darkest at the rim. Decoration only;
// the element it sits in carries the label.
//
//   AgentOrb { style: "research"; size: 28 }
//   AgentOrb { colors: Theme.agentOrbColors("risk"); size: 28 }
import QtQuick
import Velnor

Item {
    id: root

    property string style: "research"
    property real size: 28
    // Rim, middle, highlight; from the style unless given.
    property var colors: Theme.agentOrbColors(style)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    Rectangle {
        id: disc

        anchors.fill: parent
        radius: Theme.capsuleRadius(width)
        clip: true
        color: "transparent"
        // One group, so opacity and blending apply to the orb as a whole; with a texel for each
        // pixel it covers in the scaled frame, sampled smoothly.
        layer.enabled: root.opacity < 1
        layer.textureSize: layer.enabled ? disc.ScreenPixels.textureSize : Qt.size(0, 0)
        layer.smooth: true

        Canvas {
            id: paint
            anchors.fill: parent
            antialiasing: true
            onWidthChanged: requestPaint()
            Connections {
                target: root
                function onColorsChanged() { paint.requestPaint(); }
            }
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const s = width;
                const g = ctx.createRadialGradient(0.32 * s, 0.28 * s, 0, 0.32 * s, 0.28 * s,
                                                   0.78 * s);
                g.addColorStop(0, root.colors[2]);
                g.addColorStop(0.52, root.colors[1]);
                g.addColorStop(1, root.colors[0]);
                ctx.beginPath();
                ctx.arc(s / 2, s / 2, s / 2, 0, 2 * Math.PI);
                ctx.fillStyle = g;
                ctx.fill();
            }
        }
    }
}
