// The rounded foot of a section's card, then the gap before whatever follows.
import QtQuick

Item {
    id: end

    property real gap: 0

    height: 10 + gap

    PeopleCardSlice {
        width: parent.width
        height: 10
        roundsBottom: true
    }
}
