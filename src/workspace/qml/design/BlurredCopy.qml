// A blurred picture of another item, drawn in its place while that item itself is not drawn: give
// it the item's size, position and scale. The item stays live under it (a streamed answer goes on
// changing the picture). With shaders the blur is a two-pass Gaussian whose deviation is `radius`
// item points. The software renderer runs no shader: there the item is drawn as it is under a
// frost that softens it. Make it only while something is blurred: with shaders it keeps
// offscreen pictures of the item.
//
//   BlurredCopy { width: row.width; height: row.height; source: row; radius: 9 }
import QtQuick
import Velnor

Item {
    id: root

    property Item source: null
    property real radius: 0
    readonly property bool shaded: Theme.drawsShaders

    Loader {
        anchors.fill: parent
        active: root.shaded
        sourceComponent: Item {
            ShaderEffectSource {
                id: picture

                anchors.fill: parent
                sourceItem: root.source
                hideSource: true
                visible: false
            }
            ShaderEffect {
                id: across

                anchors.fill: parent
                readonly property var source: picture
                readonly property vector2d direction: Qt.vector2d(1 / Math.max(1, width), 0)
                readonly property real deviation: root.radius
                fragmentShader: "qrc:/shaders/gaussian_pass.frag.qsb"
            }
            ShaderEffectSource {
                id: acrossPicture

                anchors.fill: parent
                sourceItem: across
                hideSource: true
                visible: false
            }
            ShaderEffect {
                anchors.fill: parent
                readonly property var source: acrossPicture
                readonly property vector2d direction: Qt.vector2d(0, 1 / Math.max(1, height))
                readonly property real deviation: root.radius
                fragmentShader: "qrc:/shaders/gaussian_pass.frag.qsb"
            }
        }
    }

    // The software renderer cannot blur, and its offscreen pictures are no help: one taken at
    // another size than its item's is drawn only in part. There the item stays drawn and a frost
    // of the panel colour over it takes most of its contrast away.
    Rectangle {
        objectName: "blurred-copy-frost"
        anchors.fill: parent
        visible: !root.shaded
        color: Theme.detailPanelFill
        opacity: Math.min(1, root.radius / 9) * 0.6
    }
}
