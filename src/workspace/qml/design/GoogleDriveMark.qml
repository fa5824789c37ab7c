// The Google Drive mark of the authorisation cards: the "google-drive" picture of the
// application's resources scaled to fit, or, when there is none or it does not decode, the drive
// symbol in the secondary colour. Labelled for assistive technology either way.
//
//   GoogleDriveMark { size: 20 }
import QtQuick
import Velnor

Item {
    id: root

    property real size: 20
    readonly property bool showsLogo: logo.status === Image.Ready

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Google Drive")

    Image {
        id: logo
        objectName: "google-drive-logo"
        anchors.fill: parent
        source: DesignImages.resource("google-drive", "png")
        sourceSize: Qt.size(Math.ceil(root.size * 3), Math.ceil(root.size * 3))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: root.showsLogo
    }
    Icon {
        objectName: "google-drive-fallback"
        anchors.fill: parent
        visible: !root.showsLogo
        name: "externaldrive.fill"
        size: root.size
        color: Theme.secondaryText
    }
}
