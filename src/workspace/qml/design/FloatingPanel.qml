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
    default property alias content: page.data
    readonly property real cornerRadius: 24
    // The content is clipped to the corners through an offscreen layer; under the software
    // renderer, which draws no shaders, it is clipped to the panel's box instead.
    readonly property bool roundsContent: Theme.drawsShaders
    ScreenPixels.aligned: roundsContent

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
    // The content clipped to the rounded corners by a shader baked at build time, through a layer
    // in the whole pixels that cover the panel on screen, one texel to each: the canvas around it
    // is scaled to the window, and a layer of the panel's own size, shrunk and sampled nearest,
    // lost whole rows and columns of its text.
    Item {
        id: holder

        readonly property ScreenPixels pixels: root.roundsContent ? root.ScreenPixels : null

        x: pixels ? -pixels.offset.x : 0
        y: pixels ? -pixels.offset.y : 0
        width: pixels ? pixels.coveringSize.width : root.width
        height: pixels ? pixels.coveringSize.height : root.height
        clip: !root.roundsContent
        layer.enabled: root.roundsContent
        layer.textureSize: pixels ? pixels.textureSize : Qt.size(0, 0)
        layer.effect: ShaderEffect {
            readonly property size itemSize: Qt.size(width, height)
            readonly property rect clipRect: Qt.rect(page.x, page.y, root.width, root.height)
            readonly property real radius: root.cornerRadius
            fragmentShader: "qrc:/shaders/rounded_clip.frag.qsb"
        }

        Item {
            id: page

            objectName: "floating-panel-content"
            x: -holder.x
            y: -holder.y
            width: root.width
            height: root.height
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
