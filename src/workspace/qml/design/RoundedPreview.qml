// A picture read in the background, filling its box (cropped, aspect kept) and cut to a rounded
// rectangle of `radius`. With shaders the Image's own corners are cut by the rounded-clip layer;
// the software renderer has none, so there the picture is painted through a rounded clip path.
// `status`, `implicitWidth` and `implicitHeight` are the Image's.
//
//   RoundedPreview { anchors.fill: parent; source: url; sourceSize: Qt.size(76, 76); radius: 11 }
import QtQuick
import Velnor

Item {
    id: preview

    property url source
    property size sourceSize
    property real radius
    readonly property int status: Theme.drawsShaders ? shaded.status : painted.status

    implicitWidth: Theme.drawsShaders ? shaded.implicitWidth : painted.implicitWidth
    implicitHeight: Theme.drawsShaders ? shaded.implicitHeight : painted.implicitHeight

    Image {
        id: shaded
        anchors.fill: parent
        visible: Theme.drawsShaders
        asynchronous: true
        cache: false
        sourceSize: preview.sourceSize
        fillMode: Image.PreserveAspectCrop
        source: Theme.drawsShaders ? preview.source : ""
        // The layer also crops what overflows the box. It has a texel for each pixel the box
        // covers on screen, sampled smoothly: one of the box's own size would be shrunk with the
        // scaled frame around it.
        layer.enabled: visible && status === Image.Ready
        layer.textureSize: layer.enabled ? shaded.ScreenPixels.textureSize : Qt.size(0, 0)
        layer.smooth: true
        layer.effect: ShaderEffect {
            readonly property size itemSize: Qt.size(width, height)
            readonly property rect clipRect: Qt.rect(0, 0, width, height)
            readonly property real radius: preview.radius
            fragmentShader: "qrc:/shaders/rounded_clip.frag.qsb"
        }
    }
    RoundedPicture {
        id: painted
        anchors.fill: parent
        visible: !Theme.drawsShaders
        sourceSize: preview.sourceSize
        source: Theme.drawsShaders ? "" : preview.source
        radius: preview.radius
    }
}
