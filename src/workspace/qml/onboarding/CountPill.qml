// A small frosted capsule holding a count with its faces or icons (the intro panel's people,
// agents and connectors).
//
//   CountPill { Text { text: "4 Human" } Repeater { ... } }
import QtQuick
import Velnor
import "../design"

Item {
    id: pill

    default property alias content: row.data

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28

    SoftShadow {
        anchors.fill: parent
        radius: Theme.capsuleRadius(height)
        blur: 6
        offsetY: 2
        color: Theme.current.shadowInk(0.04)
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.capsuleRadius(height)
        color: Theme.current.frost(0.9)
    }
    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
    }
}
