// A structured body inside a message bubble: an optional lead, the lines as written (no bullet
// added), links with each agent's avatar, and an optional footnote. As wide as its widest piece
// needs, up to `availableWidth`, beyond which its texts wrap.
//
//   StructuredBodyView { availableWidth: room; lead: row.lead; lines: row.lines; ... }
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
    property real availableWidth: 400

    // The widest piece laid out on one line.
    readonly property real naturalWidth: {
        let widest = Math.max(leadText.visible ? leadText.implicitWidth : 0,
                              footnoteText.visible ? footnoteText.implicitWidth : 0)
        for (let i = 0; i < lineRepeater.count; ++i) {
            const line = lineRepeater.itemAt(i)
            if (line)
                widest = Math.max(widest, line.implicitWidth)
        }
        for (let j = 0; j < linkRepeater.count; ++j) {
            const link = linkRepeater.itemAt(j)
            if (link)
                widest = Math.max(widest, link.naturalWidth)
        }
        return Math.ceil(widest)
    }

    width: Math.min(availableWidth, naturalWidth)
    spacing: 8

    Text {
        id: leadText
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
            id: lineRepeater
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
            id: linkRepeater
            model: body.linkLabels
            // Label, avatar and agent, 6 apart and centred on each other; the two texts wrap in
            // their shares of the body's width.
            Item {
                id: link
                required property int index
                required property string modelData
                // Laid out on one line.
                readonly property real naturalWidth: Math.ceil(labelNeed.advanceWidth) + 6 + 14 + 6
                                                     + Math.ceil(valueNeed.advanceWidth)
                width: body.width
                height: Math.max(linkLabel.height, 14, linkValue.height)
                RowShares {
                    id: linkShares
                    ideals: [labelNeed.advanceWidth, valueNeed.advanceWidth]
                    room: link.width - 6 - 14 - 6
                }
                // What each text needs on one line, read apart from the texts whose widths follow.
                TextMetrics { id: labelNeed; font: linkLabel.font; text: linkLabel.text }
                TextMetrics { id: valueNeed; font: linkValue.font; text: linkValue.text }
                Text {
                    id: linkLabel
                    objectName: "structured-link-label"
                    anchors.verticalCenter: parent.verticalCenter
                    width: linkShares.widths[0]
                    text: link.modelData + " \u00B7"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.roundedFont(13, "regular")
                    color: Theme.secondaryText
                }
                ZaviAvatar {
                    id: linkAvatar
                    x: linkLabel.width + 6
                    anchors.verticalCenter: parent.verticalCenter
                    seed: body.linkValues[link.index] || ""
                    size: 14
                }
                Text {
                    id: linkValue
                    objectName: "structured-link-value"
                    x: linkAvatar.x + 14 + 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: linkShares.widths[1]
                    text: body.linkValues[link.index] || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.roundedFont(13, "semibold")
                    color: Theme.primaryText
                }
            }
        }
    }
    SpacedLinesText {
        id: footnoteText
        visible: body.footnote.length > 0
        width: body.width
        topPadding: 2
        text: body.footnote
        textFormat: Text.PlainText
        lineSpacing: 3
        font: Theme.roundedFont(13, "regular")
        color: Theme.primaryText
        opacity: 0.85
    }
}
