// A generated agent avatar: a gradient-painted circle in one of six families (silk, flare, jade,
// bloom, void, nova) and one of forty palettes, chosen from the seed (an agent's name) and the
// same on every machine. Decorative; blurred shapes are drawn as soft radial falloffs.
//
//   ZaviAvatar { seed: agent.name; size: 40 }
import QtQuick
import Velnor

Canvas {
    id: root

    property string seed
    property real size: 40
    readonly property var avatar: Theme.zaviAvatar(seed)
    // True once the avatar has been painted (a canvas paints after it is first shown).
    property bool drawn: false

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    antialiasing: true
    Accessible.ignored: true

    onPainted: drawn = true
    onAvatarChanged: requestPaint()
    onSizeChanged: requestPaint()

    function rgba(c, a) {
        return Qt.rgba(c.r, c.g, c.b, c.a * a);
    }
    function radial(ctx, cx, cy, r0, r1, stops) {
        const g = ctx.createRadialGradient(cx * size, cy * size, r0 * size, cx * size, cy * size,
                                           r1 * size);
        for (let i = 0; i < stops.length; ++i)
            g.addColorStop(stops[i][0], stops[i][1]);
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, size, size);
    }
    function vertical(ctx, stops) {
        const g = ctx.createLinearGradient(0, 0, 0, size);
        for (let i = 0; i < stops.length; ++i)
            g.addColorStop(stops[i][0], stops[i][1]);
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, size, size);
    }
    // A filled ellipse whose edge fades out over `blur`, centred at (cx, cy) in points.
    function softEllipse(ctx, cx, cy, w, h, degrees, colour, blur) {
        ctx.save();
        ctx.translate(cx, cy);
        ctx.rotate(degrees * Math.PI / 180);
        const rx = w / 2 + blur;
        ctx.scale(1, (h / 2 + blur) / rx);
        const g = ctx.createRadialGradient(0, 0, 0, 0, 0, rx);
        const inner = Math.max(0, (w / 2 - blur) / rx);
        g.addColorStop(0, colour);
        g.addColorStop(inner, colour);
        g.addColorStop(1, rgba(colour, 0));
        ctx.fillStyle = g;
        ctx.beginPath();
        ctx.arc(0, 0, rx, 0, 2 * Math.PI);
        ctx.fill();
        ctx.restore();
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const a = avatar;
        const white = Qt.rgba(1, 1, 1, 1);
        const clear = Qt.rgba(1, 1, 1, 0);
        ctx.save();
        ctx.beginPath();
        ctx.arc(size / 2, size / 2, size / 2, 0, 2 * Math.PI);
        ctx.clip();
        switch (a.family) {
        case "silk":
            radial(ctx, 0.5, 0.38, 0, 0.66, [[0, Qt.rgba(1.0, 0.99, 0.97, 1)], [0.55, a.pale],
                                             [1, rgba(a.mid, 0.75)]]);
            break;
        case "flare":
            ctx.fillStyle = a.pale;
            ctx.fillRect(0, 0, size, size);
            radial(ctx, 0.5, 0.4, 0, 0.62, [[0, a.mid], [0.45, rgba(a.mid, 0.55)],
                                            [1, rgba(a.pale, 0)]]);
            radial(ctx, 0.5, 0.34, 0, 0.3, [[0, rgba(white, 0.65)], [1, clear]]);
            break;
        case "jade":
            vertical(ctx, [[0.02, a.deep], [0.42, a.mid], [0.92, a.pale]]);
            break;
        case "bloom":
            ctx.fillStyle = a.pale;
            ctx.fillRect(0, 0, size, size);
            softEllipse(ctx, size * 0.38, size * 0.37, size * 0.68, size * 0.44, -34,
                        rgba(a.deep, 0.9), size * 0.075);
            softEllipse(ctx, size * 0.7, size * 0.7, size * 0.5, size * 0.34, -30,
                        rgba(a.accent, 0.8), size * 0.085);
            softEllipse(ctx, size * 0.55, size * 0.55, size * 0.4, size * 0.3, 20,
                        rgba(a.mid, 0.5), size * 0.1);
            break;
        case "void":
            vertical(ctx, [[0, a.deep], [0.55, rgba(a.deep, 0.92)], [1, rgba(a.mid, 0.9)]]);
            softEllipse(ctx, size / 2, size / 2, size * 0.62, size * 0.3, 0, rgba(white, 0.5),
                        size * 0.11);
            softEllipse(ctx, size / 2, size / 2, size * 0.5, size * 0.17, 0, rgba(white, 0.92),
                        size * 0.055);
            break;
        default: // nova
            vertical(ctx, [[0, a.deep], [0.55, a.mid], [1, a.pale]]);
            radial(ctx, 0.5, 0.66, 0, 0.44, [[0, rgba(white, 0.85)], [1, rgba(white, 0)]]);
            break;
        }
        if (a.gloss)
            radial(ctx, 0.42, 0.16, 0, 0.4, [[0, rgba(white, 0.28)], [1, clear]]);
        radial(ctx, 0.5, 0.4, 0.32, 0.56, [[0, Qt.rgba(0, 0, 0, 0)],
                                           [1, Qt.rgba(0, 0, 0, a.rimOpacity)]]);
        ctx.restore();
    }
}
