// The soft shadow of a rounded rectangle the size of this item, drawn from one picture made
// ahead of time and stretched (a nine-slice image), so no blur runs on the GPU. Put it under the
// shape it belongs to, filling the same box. `blur` is how far the shadow spreads on every side.
//
//   SoftShadow { anchors.fill: card; radius: 12; blur: 14; offsetY: 5
//                color: Qt.rgba(0, 0, 0, 0.1) }
import QtQuick
import Velnor

Item {
    id: root

    property real radius: 0
    property real blur: 8
    property real offsetX: 0
    property real offsetY: 0
    property color color: Qt.rgba(0, 0, 0, 0.2)

    readonly property int spread: Math.max(0, Math.ceil(blur))
    // Drawn only once shown: a hidden panel, or one still being laid out at passing sizes, asks
    // for no picture.
    readonly property var slices: visible ? DesignImages.shadow(width, height, radius, blur, color)
                                          : ({ source: "", left: 0, top: 0 })

    Accessible.ignored: true

    BorderImage {
        x: root.offsetX - root.spread
        y: root.offsetY - root.spread
        width: root.width + 2 * root.spread
        height: root.height + 2 * root.spread
        source: root.slices.source
        border.left: root.slices.left
        border.right: root.slices.left
        border.top: root.slices.top
        border.bottom: root.slices.top
        smooth: root.smooth
    }
}
