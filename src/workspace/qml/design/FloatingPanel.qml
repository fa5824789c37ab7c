// The floating panel that carries the detail column: content clipped to a 24-point rounded
// rectangle on the panel fill, with a soft shadow and a hairline outline that is left off along
// the leading 24 points, where the panel meets the column beside it.
//
//   FloatingPanel { anchors.fill: parent; themeIndex: workspace.backgroundIndex
//                   DetailColumnView { anchors.fill: parent } }
import QtQuick
import Velnor

Item {
    id: root

    property int themeIndex: Theme.defaultThemeIndex
    // A fill of the caller's in place of the panel fill.
    property color fillOverride: "transparent"
    property bool hasFillOverride: false
    default property alias content: holder.data
    readonly property real cornerRadius: 24
    // The content is clipped to the corners through an offscreen layer the panel's size; under
    // the software renderer, which draws no shaders, it is clipped to the panel's box instead.
    readonly property bool roundsContent: Theme.drawsShaders

    SoftShadow {
        anchors.fill: fill
        radius: root.cornerRadius
        blur: 18
        offsetY: 8
        color: Qt.rgba(Theme.detailPanelShadow.r, Theme.detailPanelShadow.g,
                       Theme.detailPanelShadow.b, Theme.detailPanelShadow.a * fill.color.a)
    }
    Rectangle {
        id: fill
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.hasFillOverride ? root.fillOverride : Theme.detailPanelFill
    }
    Item {
        id: holder
        anchors.fill: parent
        clip: !root.roundsContent
        // The content clipped to the rounded corners by a shader baked at build time.
        layer.enabled: root.roundsContent
        layer.effect: ShaderEffect {
            readonly property size itemSize: Qt.size(width, height)
            readonly property real radius: root.cornerRadius
            fragmentShader: "qrc:/shaders/rounded_clip.frag.qsb"
        }
    }
    Item {
        // The outline, masked off along the leading edge.
        anchors.fill: parent
        anchors.leftMargin: 24
        clip: true
        Rectangle {
            x: -24
            width: root.width
            height: root.height
            radius: root.cornerRadius
            color: "transparent"
            border.width: 1
            border.color: Theme.detailPanelStroke
        }
    }
}
