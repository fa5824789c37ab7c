// A frosted card for smaller surfaces: a rounded fill of white (light) or the dark panel colour
// (dark) at `fillOpacity`, a hairline rim and a soft black shadow.
//
//   SoftGlassCard { radius: 12; fillOpacity: 0.7; shadowOpacity: 0.1
//                   Text { anchors.centerIn: parent; text: qsTr("Saved") } }
import QtQuick
import Qt5Compat.GraphicalEffects
import Velnor

Item {
    id: root

    property real radius: 12
    property real fillOpacity: 0.7
    property real shadowOpacity: 0.1
    default property alias content: holder.data

    Rectangle {
        id: card
        anchors.fill: parent
        radius: root.radius
        color: Theme.frost(root.fillOpacity)
        border.width: 1
        border.color: Theme.glassStroke()
        visible: false
    }
    DropShadow {
        anchors.fill: card
        source: card
        color: Qt.rgba(0, 0, 0, root.shadowOpacity)
        radius: 14
        samples: 29
        verticalOffset: 5
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
