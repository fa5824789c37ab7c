// A request that opens a piece of agent work: its own text, in a centred card.
//
//   DelegateChoice { roleValue: ConversationViewModel.Prompt; PromptRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string text

    bodyHeight: promptCard.height

    // A card that floats alone in the conversation: the blurred shadow, not the list card's.
    SoftGlassCard {
        id: promptCard
        objectName: "prompt-card"
        radius: 21
        fillOpacity: 0.76
        shadowOpacity: 0.018
        x: (parent.width - width) / 2 - 12
        width: Math.min(697, parent.width)
        height: Math.max(promptText.implicitHeight, 72)
        Text {
            id: promptText
            // Line spacing 3: each line is the face's own height and 3 points.
            FontMetrics {
                id: promptTextMetrics
                font: promptText.font
            }
            objectName: "message-body"
            x: 19
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 38
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: row.bodyFamily
            font.pixelSize: 14
            lineHeightMode: Text.FixedHeight
            lineHeight: promptTextMetrics.lineSpacing + 3
            color: Theme.primaryText
        }
    }
}
