// How texts side by side share the room of their line, as a stack shares it: the one that needs
// least is settled first, and each gets what it needs or, needing more, an even part of what is
// left; a text given less than it needs wraps.
//
//   RowShares { id: shares; ideals: [label.implicitWidth, value.implicitWidth]; room: width - 5 }
//   Text { width: shares.widths[0]; wrapMode: Text.Wrap }
import QtQuick

QtObject {
    property var ideals: []
    property real room: 0

    readonly property var widths: {
        const count = ideals.length
        const order = []
        for (let i = 0; i < count; ++i)
            order.push(i)
        order.sort((a, b) => ideals[a] - ideals[b])
        const out = new Array(count).fill(0)
        let left = Math.max(0, room)
        let unsettled = count
        for (const i of order) {
            const share = Math.min(Math.ceil(ideals[i]), left / unsettled)
            out[i] = share
            left -= share
            unsettled -= 1
        }
        return out
    }
}
