// The built-in persona's avatar: the generated avatar every member seeded "Teku" gets.
//
//   TekuAvatar { size: 28 }
import QtQuick
import Velnor

Item {
    id: root

    property real size: 28

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Teku")

    ZaviAvatar {
        anchors.centerIn: parent
        seed: "Teku"
        size: root.size
    }
}
