// The hit shape of a button drawn on a capsule (a circle when its box is square): only the
// capsule takes the pointer, not the corners of the box.
//
//   PlainButton { id: send; containmentMask: CapsuleHitShape { target: send } }
import QtQuick

QtObject {
    property Item target

    function contains(point: point): bool {
        if (!target)
            return false
        const w = target.width
        const h = target.height
        const r = Math.min(w, h) / 2
        // The nearest point of the capsule's spine, then the distance to it.
        const cx = Math.min(Math.max(point.x, r), w - r)
        const cy = Math.min(Math.max(point.y, r), h - r)
        const dx = point.x - cx
        const dy = point.y - cy
        return dx * dx + dy * dy <= r * r
    }
}
