// The signed-in person's own message, on the right in the accent bubble, with its author line,
// attachments and how far its delivery got ("Try again" after a failure).
//
//   DelegateChoice { roleValue: ConversationViewModel.UserMessage; UserMessageRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string authorName
    required property string authorRole
    required property string avatarStyle
    required property string avatarURL
    required property string text
    required property string timeText
    required property string timeAccessibleText
    required property int delivery
    required property string deliveryText
    required property var attachmentNames
    required property var attachments
    required property bool hasMentions
    required property string styledText

    bodyHeight: Math.max(userColumn.height, 30)

    Column {
        id: userColumn
        anchors.right: userAvatar.left
        anchors.rightMargin: 10
        // At most 563, leaving the avatar with its 10 points and, on the left, 60 points and
        // the same 10 points again.
        width: Math.min(563, row.columnWidth - 110)
        spacing: 9
        Row {
            anchors.right: parent.right
            height: 22
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.authorName
                textFormat: Text.PlainText
                font: Theme.roundedFont(15, "semibold")
                color: Theme.primaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.authorRole
                textFormat: Text.PlainText
                font: Theme.roundedFont(14, "regular")
                color: Theme.secondaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.timeText
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "regular")
                color: Theme.tertiaryText
                Accessible.name: row.timeAccessibleText
            }
        }
        // The text and the attachments together in the accent bubble, which fills the column
        // whatever the text's length, the text at its leading edge.
        Rectangle {
            objectName: "user-bubble"
            width: parent.width
            height: bubbleContent.implicitHeight + 24
            radius: 19
            color: Theme.tiffanyBlueFill
            Column {
                id: bubbleContent
                x: 16
                y: 12
                spacing: 8
                Text {
                    id: userText
                    // Line spacing 3: each line is the face's own height and 3 points.
                    FontMetrics {
                        id: userTextMetrics
                        font: userText.font
                    }
                    objectName: "message-body"
                    visible: row.text.length > 0
                    width: Math.min(implicitWidth, userColumn.width - 32)
                    // Mentions as chips (medium weight, accent ink on the accent fill), rich
                    // text over escaped text; else plain.
                    text: row.hasMentions
                          ? row.styledText.replace(/<ink>/g, Theme.tiffanyBlueForeground)
                                          .replace(/<fill>/g, Theme.tiffanyBlueFill)
                          : row.text
                    textFormat: row.hasMentions ? Text.RichText : Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: row.bodyFamily
                    font.pixelSize: 14
                    lineHeightMode: Text.FixedHeight
                    lineHeight: userTextMetrics.lineSpacing + 3
                    // Rich text keeps its last line at the face's natural height where plain
                    // text gives it the whole line height: the rest is made up under it, so a
                    // message with a mention is as tall as the same lines without.
                    Text {
                        id: userRichLine
                        visible: false
                        // Laid out to a width, as the body is: only then is the last line short.
                        width: 100
                        wrapMode: Text.Wrap
                        text: "x"
                        textFormat: Text.RichText
                        font: userText.font
                        lineHeightMode: Text.FixedHeight
                        lineHeight: userText.lineHeight
                    }
                    bottomPadding: textFormat === Text.RichText
                                   ? Math.max(0, lineHeight - userRichLine.height) : 0
                    color: Theme.tiffanyBlueForeground
                }
                AttachmentList {
                    objectName: "user-attachments"
                    visible: row.attachmentNames.length > 0
                    // The bubble's whole inner width: a file's chip fills it, the list keeps an
                    // image preview to its own width.
                    width: userColumn.width - 32
                    attachments: row.attachmentNames.length > 0 ? row.attachments : []
                }
            }
        }
        Row {
            objectName: "delivery"
            anchors.right: parent.right
            visible: row.deliveryText.length > 0
            spacing: 8
            Text {
                text: row.deliveryText
                textFormat: Text.PlainText
                font: Theme.roundedFont(12, "medium")
                color: row.delivery === ConversationViewModel.Failed ? Theme.dangerText
                                                                     : Theme.tertiaryText
            }
            Text {
                visible: row.delivery === ConversationViewModel.Failed
                text: qsTr("Try again")
                textFormat: Text.PlainText
                font: Theme.roundedFont(12, "semibold")
                color: Theme.primaryText
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Send again")
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.conversation.retryDelivery(row.messageId)
                }
            }
        }
    }
    MemberAvatar {
        id: userAvatar
        anchors.right: parent.right
        name: row.authorName
        isAgent: false
        avatarStyle: row.avatarStyle
        avatarURL: row.avatarURL
        size: 30
    }
}
