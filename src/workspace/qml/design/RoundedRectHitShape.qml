// The hit shape of a button drawn on a rounded rectangle: only the rectangle with its rounded
// corners takes the pointer, not the corners of the box outside the rounding.
//
//   HoverScaleButton { id: card; containmentMask: RoundedRectHitShape { target: card; radius: 18 } }
import QtQuick

QtObject {
    property Item target
    property real radius: 0

    function contains(point: point): bool {
        if (!target)
            return false
        const w = target.width
        const h = target.height
        if (point.x < 0 || point.y < 0 || point.x > w || point.y > h)
            return false
        const r = Math.min(radius, w / 2, h / 2)
        // Inside the box; outside the rounding only near a corner, by the distance to the centre
        // of that corner's arc.
        const cx = Math.min(Math.max(point.x, r), w - r)
        const cy = Math.min(Math.max(point.y, r), h - r)
        const dx = point.x - cx
        const dy = point.y - cy
        return dx * dx + dy * dy <= r * r
    }
}
