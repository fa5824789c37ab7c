// A rounded square crossed by a rising slash, drawn on a 24-unit grid: the skills button's glyph.
//
//   SlashSquareIcon { color: palette.glyph }
import QtQuick

Canvas {
    id: root

    property color color: "black"
    property real lineWidth: 1.3

    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    onColorChanged: requestPaint()
    onLineWidthChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const s = width / 24
        const L = root.lineWidth
        ctx.reset()
        ctx.strokeStyle = root.color
        ctx.lineWidth = L
        // The square, 3 units in from every side, its stroke kept inside.
        const x = 3 * s + L / 2, y = 3 * s + L / 2, w = 18 * s - L, h = 18 * s - L
        const r = 0.6 * s
        ctx.lineCap = "butt"
        ctx.lineJoin = "round"
        ctx.miterLimit = 10
        ctx.beginPath()
        ctx.moveTo(x + r, y)
        ctx.arcTo(x + w, y, x + w, y + h, r)
        ctx.arcTo(x + w, y + h, x, y + h, r)
        ctx.arcTo(x, y + h, x, y, r)
        ctx.arcTo(x, y, x + w, y, r)
        ctx.closePath()
        ctx.stroke()
        // The slash, rising to the right.
        ctx.lineCap = "round"
        ctx.lineJoin = "miter"
        ctx.beginPath()
        ctx.moveTo(10 * s, 16 * s)
        ctx.lineTo(14 * s, 8 * s)
        ctx.stroke()
    }
}
