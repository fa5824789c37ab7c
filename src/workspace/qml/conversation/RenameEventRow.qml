// "Renamed this channel to" and the new name on a small pill, centred, by whoever renamed it.
//
//   DelegateChoice { roleValue: ConversationViewModel.RenameEvent; RenameEventRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string authorName
    required property string avatarStyle
    required property string avatarURL
    required property bool authorIsAgent
    required property string text

    bodyHeight: 26

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 9
        MemberAvatar {
            name: row.authorName.length > 0 ? row.authorName : "velnor"
            isAgent: row.authorName.length === 0 || row.authorIsAgent
            avatarStyle: row.avatarStyle.length > 0 ? row.avatarStyle : "neutral"
            avatarURL: row.avatarURL
            size: 26
            // Without an author the mark is the product's generated one, drawn only.
            Accessible.ignored: row.authorName.length === 0
        }
        Text {
            objectName: "rename-text"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Renamed this channel to")
            textFormat: Text.PlainText
            // Heard as the text it is (Qt 6.4 exposes a Text only when given a role).
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: row.bodyFamily
            font.pixelSize: 14
            color: Theme.primaryText
            opacity: 0.88
        }
        // The new name, verbatim, on a small white plate with a hairline rim.
        Rectangle {
            objectName: "rename-pill"
            anchors.verticalCenter: parent.verticalCenter
            width: newName.implicitWidth + 18
            height: 26
            radius: 8
            color: "white"
            border.width: 1
            border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.133) : Qt.rgba(0, 0, 0, 0.07)
            Text {
                id: newName
                objectName: "rename-name"
                anchors.centerIn: parent
                text: row.text
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.family: "monospace"
                font.pixelSize: 13
                color: Theme.primaryText
                opacity: 0.86
            }
        }
    }
}
