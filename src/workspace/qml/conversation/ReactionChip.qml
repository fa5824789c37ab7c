// One reaction under a message: the emoji, then who reacted, on a white capsule (in both
// appearances) with a hairline rim and a small shadow. It answers no click. A screen reader
// hears its two texts, each as the text it is (Qt 6.4 exposes a Text only when given a role).
//
//   ReactionChip { emoji: "👍"; names: "Ada and Lin" }
import QtQuick
import Velnor
import "../design"

Item {
    id: chip

    property string emoji
    property string names

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 27
    width: implicitWidth
    height: implicitHeight

    SoftShadow {
        anchors.fill: parent
        radius: Theme.capsuleRadius(chip.height)
        blur: 4
        offsetY: 1
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.2 : 0.05)
    }
    Rectangle {
        objectName: "reaction-capsule"
        anchors.fill: parent
        radius: Theme.capsuleRadius(chip.height)
        color: "white"
        border.width: 1
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.114) : Qt.rgba(0, 0, 0, 0.06)
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Text {
            objectName: "reaction-emoji"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.emoji
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // An emoji no font of the machine has: the box, without the fallback search.
            font: Theme.fontForText(Theme.systemFont(13, "regular"), chip.emoji)
            color: Theme.primaryText
        }
        Text {
            objectName: "reaction-names"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.names
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }
    }
}
