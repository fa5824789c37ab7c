// A structured body inside a message bubble: an optional lead, the lines as written (no bullet
// added), links with each agent's avatar, and an optional footnote.
//
//   StructuredBodyView { width: bubbleWidth; lead: row.lead; lines: row.lines; ... }
import QtQuick
import Velnor
import "../design"

Column {
    id: body

    required property string lead
    required property var lines
    required property var linkLabels
    required property var linkValues
    required property string footnote

    spacing: 8

    Text {
        visible: body.lead.length > 0
        width: body.width
        text: body.lead
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.roundedFont(13.5, "regular")
        color: Theme.primaryText
    }
    Column {
        width: body.width
        spacing: 5
        Repeater {
            model: body.lines
            Text {
                required property string modelData
                objectName: "structured-line"
                width: body.width
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.roundedFont(13, "regular")
                color: Theme.primaryText
                opacity: 0.9
            }
        }
    }
    Column {
        visible: body.linkLabels.length > 0
        width: body.width
        spacing: 5
        Repeater {
            model: body.linkLabels
            Row {
                required property int index
                required property string modelData
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData + " \u00B7"
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(13, "regular")
                    color: Theme.secondaryText
                }
                ZaviAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    seed: body.linkValues[parent.index] || ""
                    size: 14
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: body.linkValues[parent.index] || ""
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(13, "semibold")
                    color: Theme.primaryText
                }
            }
        }
    }
    Text {
        visible: body.footnote.length > 0
        width: body.width
        topPadding: 2
        text: body.footnote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(fontInfo.pixelSize * 1.2 + 3)
        font: Theme.roundedFont(13, "regular")
        color: Theme.primaryText
        opacity: 0.85
    }
}
