// A workspace member's avatar, chosen by the member's identity: their own picture, a pixel
// sprite (for a few named agents), a generated orb (every other agent), or an initials monogram
// (people, the persona and the signed-in user, whose pictures this build does not ship).
//
//   MemberAvatar { name: member.name; isAgent: member.isAgent; avatarStyle: member.avatarStyle
//                  avatarURL: member.avatarURL; size: 28 }
import QtQuick
import Velnor

Item {
    id: root

    property string name
    property bool isAgent: false
    property string avatarStyle: "neutral"
    property string avatarURL
    property real size: 28
    property bool working: false
    readonly property var identity: Theme.memberAvatar(name, isAgent, avatarStyle, avatarURL)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Component {
        id: monogram
        InitialsAvatar { name: root.name; size: root.size }
    }
    Component {
        id: orb
        ZaviAvatar { seed: root.identity.seed; size: root.size }
    }
    Component {
        id: sprite
        PixelSprite { seed: root.identity.seed; size: root.size }
    }
    Component {
        id: remote
        RemoteAvatar {
            address: root.identity.url
            size: root.size
            placeholder: root.isAgent ? orbFromName : monogram
        }
    }
    Component {
        id: orbFromName
        ZaviAvatar { seed: root.name; size: root.size }
    }

    Loader {
        anchors.centerIn: parent
        sourceComponent: {
            switch (root.identity.kind) {
            case "remote": return remote;
            case "orb": return orb;
            case "pixelSprite": return sprite;
            default: return monogram;
            }
        }
    }
    // Made while the member works: its colour wheel is drawn for it, and most avatars never do.
    Loader {
        anchors.centerIn: parent
        active: root.working
        sourceComponent: Component {
            WorkingRing { size: root.size * 1.12 }
        }
    }
}
