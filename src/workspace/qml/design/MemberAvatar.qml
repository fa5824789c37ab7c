// A workspace member's avatar, the one way every view draws a member: the member's own picture
// (the generated avatar seeded with the name until it arrives, or when it cannot be had), a pixel
// sprite (a few named agents), the generated avatar (every other agent), the orb of a person's
// style, the persona's avatar, or the signed-in user's badge.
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
    // A picture of the member, named by the member's name (never by the style it is drawn in).
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Component {
        id: generated
        ZaviAvatar { seed: root.identity.kind === "orb" ? root.identity.seed : root.name; size: root.size }
    }
    Component {
        id: sprite
        PixelSprite { seed: root.identity.seed; size: root.size }
    }
    Component {
        id: styleOrb
        AgentOrb { colors: root.identity.orbColors; size: root.size }
    }
    Component {
        id: persona
        // The avatar is the one graphic heard (or, ignored, none is).
        TekuAvatar { size: root.size; Accessible.ignored: true }
    }
    Component {
        id: currentUser
        Item {
            id: badgeItem
            readonly property var badge: Theme.currentUserBadge()
            width: root.size
            height: root.size
            // The gradient runs from the frame's top-leading corner to its bottom-trailing one, so
            // the circle's rim shows colours between the two, not the end colours themselves.
            Canvas {
                anchors.fill: parent
                antialiasing: true
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    const g = ctx.createLinearGradient(0, 0, width, height);
                    g.addColorStop(0, badgeItem.badge.top);
                    g.addColorStop(1, badgeItem.badge.bottom);
                    ctx.beginPath();
                    ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI);
                    ctx.fillStyle = g;
                    ctx.fill();
                }
            }
            Icon {
                anchors.centerIn: parent
                name: "person.fill"
                size: root.size * badgeItem.badge.symbolScale
                color: Qt.rgba(1, 1, 1, badgeItem.badge.symbolOpacity)
            }
            Rectangle {
                anchors.fill: parent
                radius: Theme.capsuleRadius(width)
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, badgeItem.badge.rimOpacity)
            }
        }
    }
    Component {
        id: remote
        RemoteAvatar {
            address: root.identity.url
            size: root.size
            placeholder: generated
        }
    }

    Loader {
        anchors.centerIn: parent
        sourceComponent: {
            switch (root.identity.kind) {
            case "remote": return remote;
            case "pixelSprite": return sprite;
            case "humanStyle": return styleOrb;
            case "teku": return persona;
            case "currentUser": return currentUser;
            default: return generated;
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
