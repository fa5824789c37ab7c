// A one-line label with the sunrise sweep that marks running work. A looping label sweeps every
// 2.45 s, shifted by its seed so neighbours do not sweep together; a single sweep runs once each
// time the label turns active. An inactive label and the software renderer draw the plain text
// only; whether motion is wanted at all is the caller's (the store's motion effects decide
// `active`).
//
//   ShimmerLabel { text: qsTr("Thinking"); seed: agent.name; active: agent.working }
import QtQuick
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
    readonly property bool animating: active
    // Always plain: text from data is never read as markup.
    readonly property alias textFormat: base.textFormat
    readonly property alias baselineOffsetOfText: base.baselineOffset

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
        running: root.animating && root.visible && Theme.drawsShaders
        onTriggered: root.tick()
    }

    // The sweep: the sunrise gradient seen through the text, by a shader baked at build time. It
    // exists only while the label animates, and not under the software renderer, which has no
    // shaders.
    Loader {
        anchors.fill: base
        active: root.animating && Theme.drawsShaders
        sourceComponent: Item {
            // The picture of the text is an item of the tree, hidden, not an object held by the
            // effect alone: a picture outside the tree takes its window from the effect, and one
            // made again for a second sweep left the text holding its window after that window
            // was closed (Qt 6.4), so a late deletion or resize of the text reached into it.
            // A texel for each pixel the text covers in the scaled frame: a picture of the
            // text's own size, shrunk, blurs it.
            ShaderEffectSource {
                id: picture
                anchors.fill: parent
                visible: false
                sourceItem: base
                hideSource: false
                textureSize: base.ScreenPixels.textureSize
            }
            ShaderEffect {
                anchors.fill: parent
                readonly property size itemSize: Qt.size(width, height)
                readonly property point start: Qt.point((root.phase * 2.4 - 1.7) * width,
                                                        0.38 * height)
                readonly property point end: Qt.point((root.phase * 2.4 + 0.7) * width,
                                                      0.62 * height)
                readonly property var source: picture
                readonly property var stops: Image {
                    source: DesignImages.strip(Theme.sunriseStops())
                    visible: false
                }
                fragmentShader: "qrc:/shaders/shimmer.frag.qsb"
            }
        }
    }
}
