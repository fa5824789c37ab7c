// A member's own picture, cropped into a circle, with the caller's placeholder until the picture
// is there or when it cannot be had. Only https addresses are fetched (within a size and time
// cap, by the application's avatar loader) and the picture is decoded at display size; a
// "portrait:" address or any other scheme keeps the placeholder and loads nothing. The picture's
// arrival (and its going) eases out over 0.18 s, the placeholder fading as the picture comes.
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
    readonly property int phaseMs: 180
    readonly property var phaseCurve: [0, 0, 0.58, 1, 1, 1]

    implicitWidth: size
    implicitHeight: size

    RemoteAvatarImage {
        id: picture
        anchors.fill: parent
        address: root.address
        opacity: ready ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: root.phaseMs; easing.type: Easing.Bezier
                              easing.bezierCurve: root.phaseCurve }
        }
    }
    // The caller's placeholder at the size it gives itself, centred: neither framed nor resized.
    Loader {
        objectName: "remote-avatar-placeholder"
        anchors.centerIn: parent
        active: opacity > 0
        opacity: picture.ready ? 0 : 1
        sourceComponent: root.placeholder
        Behavior on opacity {
            NumberAnimation { duration: root.phaseMs; easing.type: Easing.Bezier
                              easing.bezierCurve: root.phaseCurve }
        }
    }
}
