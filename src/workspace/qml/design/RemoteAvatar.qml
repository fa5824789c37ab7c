// A member's own picture, cropped into a circle, with the caller's placeholder until the picture
// is there or when it cannot be had. Only https addresses are fetched (within a size and time
// cap, by the application's avatar loader) and the picture is decoded at display size; a
// "portrait:" address or any other scheme keeps the placeholder and loads nothing.
//
//   RemoteAvatar { address: member.avatarURL; size: 32
//                  placeholder: InitialsAvatar { name: member.name; size: 32 } }
import QtQuick
import Velnor

Item {
    id: root

    property string address
    property real size: 32
    property Component placeholder
    readonly property bool showsPicture: picture.ready

    implicitWidth: size
    implicitHeight: size

    RemoteAvatarImage {
        id: picture
        anchors.fill: parent
        address: root.address
        visible: ready
    }
    Loader {
        anchors.fill: parent
        active: !picture.ready
        sourceComponent: root.placeholder
    }
}
