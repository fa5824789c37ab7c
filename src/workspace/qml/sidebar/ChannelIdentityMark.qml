import QtQuick
import Velnor
import "../design"

// The mark in front of a channel's name: the member's avatar when the channel's identity names
// that member, else an emoji or a symbol on a round plate, ringed in the accent while its row has
// the keyboard focus. One accessible element, named by its label; what it draws is not read.
//
//   ChannelIdentityMark { kind: ChannelMark.Symbol; symbol: "lock.fill"; label: "Private channel" }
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
    property string label
    property bool isKeyboardFocused: false

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: label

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
        Accessible.ignored: true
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
        Accessible.ignored: true
        font: Theme.font("label")
        color: Theme.primaryText
    }
    Icon {
        anchors.centerIn: parent
        visible: mark.kind === ChannelMark.Symbol
        name: visible ? mark.symbol : ""
        // At the label size, as the "#" beside it.
        size: 12
        color: Theme.primaryText
    }
    Loader {
        anchors.fill: parent
        active: mark.kind === ChannelMark.Member
        Accessible.ignored: true
        sourceComponent: MemberAvatar {
            name: mark.memberName
            isAgent: mark.memberIsAgent
            avatarStyle: mark.memberAvatarStyle.length > 0 ? mark.memberAvatarStyle : "neutral"
            avatarURL: mark.memberAvatarURL
            size: mark.size
        }
    }
    // The focus ring, 1 wide, centred on the plate's edge; a member's avatar has none.
    Rectangle {
        objectName: "markFocusRing"
        anchors.fill: parent
        anchors.margins: -0.5
        radius: Theme.capsuleRadius(width)
        color: "transparent"
        border.width: 1
        border.color: Theme.settingsAccent
        visible: mark.isKeyboardFocused && mark.kind !== ChannelMark.Member
    }
}
