import QtQuick
import Velnor
import "../design"

// The mark in front of a channel's name: the member's avatar when the channel's identity names
// that member, else an emoji or a symbol on a round plate. Decorative: the row speaks for it.
//
//   ChannelIdentityMark { kind: ChannelMark.Symbol; symbol: "lock.fill" }
Item {
    id: mark

    // A ChannelMark.Kind: Symbol, Hash, Emoji or Member.
    property int kind: ChannelMark.Hash
    property string glyph
    property string symbol
    property string memberName
    property bool memberIsAgent: false
    property string memberAvatarStyle: "neutral"
    property string memberAvatarURL
    property real size: 18

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: Theme.capsuleRadius(width)
        color: Theme.navigationSurface
        visible: mark.kind !== ChannelMark.Member
        border.width: Theme.increasedContrast ? 1 : 0
        border.color: Theme.primaryText
    }
    Text {
        anchors.fill: parent
        visible: mark.kind === ChannelMark.Emoji
        text: mark.glyph
        textFormat: Text.PlainText
        font: Theme.font("cardTitle")
        fontSizeMode: Text.Fit
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    Text {
        anchors.centerIn: parent
        visible: mark.kind === ChannelMark.Hash
        text: "#"
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: Theme.primaryText
    }
    Icon {
        anchors.centerIn: parent
        visible: mark.kind === ChannelMark.Symbol
        name: visible ? mark.symbol : ""
        size: mark.size * 0.56
        color: Theme.primaryText
    }
    Loader {
        anchors.fill: parent
        active: mark.kind === ChannelMark.Member
        sourceComponent: MemberAvatar {
            name: mark.memberName
            isAgent: mark.memberIsAgent
            avatarStyle: mark.memberAvatarStyle.length > 0 ? mark.memberAvatarStyle : "neutral"
            avatarURL: mark.memberAvatarURL
            size: mark.size
        }
    }
}
