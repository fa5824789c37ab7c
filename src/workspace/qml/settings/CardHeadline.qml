// A card's row of a title and caption with an optional trailing control (a capsule button, a
// switch), as the invite, browse, sign-out and memory cards lay them out.
//
//   CardHeadline { width: parent.width; title: qsTr("Invite teammates"); caption: qsTr("...")
//                  CapsuleButton { text: "Invite people" } }
import QtQuick
import Velnor
import "../design"

Item {
    id: headline

    property string title
    property string caption
    // The least room between the texts and the control: the platform's spacing (8) on each side
    // of a spacer of the default 8 unless a card asks for more.
    property real gap: 24
    default property alias trailing: trailingHolder.data

    implicitHeight: Math.max(texts.implicitHeight, trailingHolder.childrenRect.height)

    Column {
        id: texts
        objectName: "settings-headline-texts"
        anchors.left: parent.left
        anchors.right: trailingHolder.left
        anchors.rightMargin: headline.gap
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            text: headline.title
            textFormat: Text.PlainText
            font: Theme.font("sectionTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        Text {
            width: parent.width
            visible: text.length > 0
            wrapMode: Text.Wrap
            text: headline.caption
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
    }
    Item {
        id: trailingHolder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
