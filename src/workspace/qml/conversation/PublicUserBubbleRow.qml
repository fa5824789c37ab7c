// The signed-in person's message in a public channel: the compact accent bubble on the right,
// and its delivery line under it.
//
//   DelegateChoice { roleValue: ConversationViewModel.PublicUserBubble; PublicUserBubbleRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string text
    required property int delivery
    required property string deliveryText
    required property bool hasMentions
    required property string styledText
    // Without mention records, a text that opens with a handle shows it as a chip.
    required property string leadingHandleText

    bodyHeight: bubble.height + (publicDelivery.visible ? publicDelivery.height + 4 : 0)

    Rectangle {
        id: bubble
        anchors.right: parent.right
        width: Math.min(470, bubbleText.implicitWidth + 34, row.columnWidth - 60)
        height: bubbleText.implicitHeight + 26
        radius: 19
        color: Theme.tiffanyBlueFill
        Text {
            id: bubbleText
            // Line spacing 4: each line is the face's own height and 4 points.
            FontMetrics {
                id: bubbleTextMetrics
                font: bubbleText.font
            }
            objectName: "message-body"
            x: 17
            y: 13
            width: parent.width - 34
            // Mentions as chips (medium weight, accent ink on the accent fill), rich text over
            // escaped text; else the opening handle's chip; else plain.
            text: row.hasMentions
                  ? row.styledText.replace(/<ink>/g, Theme.tiffanyBlueForeground)
                                  .replace(/<fill>/g, Theme.tiffanyBlueFill)
                  : row.leadingHandleText.length > 0 ? row.leadingHandleText : row.text
            textFormat: row.hasMentions || row.leadingHandleText.length > 0 ? Text.RichText
                                                                            : Text.PlainText
            wrapMode: Text.Wrap
            font.family: row.bodyFamily
            font.pixelSize: 14
            lineHeightMode: Text.FixedHeight
            lineHeight: bubbleTextMetrics.lineSpacing + 4
            // Rich text keeps its last line at the face's natural height where plain text gives
            // it the whole line height: the rest is made up under it.
            Text {
                id: bubbleRichLine
                visible: false
                // Laid out to a width, as the body is: only then is the last line short.
                width: 100
                wrapMode: Text.Wrap
                text: "x"
                textFormat: Text.RichText
                font: bubbleText.font
                lineHeightMode: Text.FixedHeight
                lineHeight: bubbleText.lineHeight
            }
            bottomPadding: textFormat === Text.RichText
                           ? Math.max(0, lineHeight - bubbleRichLine.height) : 0
            color: Theme.tiffanyBlueForeground
        }
    }
    Text {
        id: publicDelivery
        anchors.right: parent.right
        anchors.top: bubble.bottom
        anchors.topMargin: 4
        visible: row.deliveryText.length > 0
        text: row.deliveryText
        textFormat: Text.PlainText
        font: Theme.roundedFont(12, "medium")
        color: row.delivery === ConversationViewModel.Failed ? Theme.dangerText : Theme.tertiaryText
    }
}
