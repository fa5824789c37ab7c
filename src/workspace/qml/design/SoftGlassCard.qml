// A frosted card for smaller surfaces: a rounded fill of white (light) or the dark panel colour
// (dark) at `fillOpacity`, a hairline rim and a soft black shadow.
//
//   SoftGlassCard { radius: 12; fillOpacity: 0.7; shadowOpacity: 0.1
//                   Text { anchors.centerIn: parent; text: qsTr("Saved") } }
import QtQuick
import Velnor

Item {
    id: root

    property real radius: 12
    property real fillOpacity: 0.7
    property real shadowOpacity: 0.1
    default property alias content: holder.data

    // The card casts its shadow through its own translucency: a fill at 0.7 casts 0.7 of it.
    SoftShadow {
        anchors.fill: card
        radius: root.radius
        blur: 14
        offsetY: 5
        color: Qt.rgba(0, 0, 0, root.shadowOpacity * card.color.a)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: root.radius
        color: Theme.current.frost(root.fillOpacity)
        border.width: 1
        border.color: Theme.current.glassStroke()
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
