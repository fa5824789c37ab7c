// One horizontal slice of a people section's card: the frosted fill and rim of the card over the
// slice's width, rounded at the top of the first slice and the bottom of the last. The sections'
// rows are slices, so the page scrolls as one list and makes only the rows on screen.
//
//   PeopleCardSlice { width: parent.width; height: 66; roundsTop: true }
import QtQuick
import Velnor
import "../design"

Item {
    id: slice

    property bool roundsTop: false
    property bool roundsBottom: false
    readonly property real radius: 16
    readonly property color fill: Theme.current.frost(0.82)
    readonly property color rim: Theme.current.glassStroke()

    clip: true

    Rectangle {
        x: 0
        width: parent.width
        y: slice.roundsTop ? 0 : -slice.radius
        height: parent.height + (slice.roundsTop ? 0 : slice.radius) + (slice.roundsBottom ? 0 : slice.radius)
        radius: slice.radius
        color: slice.fill
        border.width: 1
        border.color: slice.rim
    }
}
