// The Google Drive mark of the authorisation cards. This build ships no picture of the brand
// mark, so it draws the drive symbol in the secondary colour, labelled for assistive technology.
//
//   GoogleDriveMark { size: 20 }
import QtQuick
import Velnor

Item {
    id: root

    property real size: 20

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Google Drive")

    Icon {
        anchors.fill: parent
        name: "externaldrive.fill"
        size: root.size
        color: Theme.secondaryText
    }
}
