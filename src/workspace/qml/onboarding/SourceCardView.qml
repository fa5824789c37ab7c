// A scripted source card, full width and bare: kicker row with its symbol tile and timestamp,
// title, provenance, header lines, body, meta columns (labels in capitals) and a tag. The card
// keeps its light surface in both appearances, so its texts take the fixed dark inks that read on
// it; the tag is a frosted chip of the appearance, with the appearance's secondary text.
//
//   DelegateChoice { roleValue: OnboardingKind.SourceCard; SourceCardView { width: list.width; viewModel: vm } }
import QtQuick
import Velnor
import "../design"

Item {
    id: card

    required property OnboardingViewModel viewModel
    required property string kicker
    required property string kickerSymbol
    required property string timestamp
    required property string title
    required property string provenance
    required property var headerLabels
    required property var headerValues
    required property string body
    required property var metaLabels
    required property var metaValues
    required property string tag

    implicitHeight: content.height + 30

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: card.viewModel.cardFill
        // The card's outline, as the tile's and the tag's, is 1 wide and centred on the shape's
        // edge: half of it falls outside (a kit box, so the software renderer antialiases it
        // across the edge too).
        RoundedBox {
            anchors.fill: parent
            anchors.margins: -0.5
            radius: parent.radius + 0.5
            borderWidth: 1
            borderColor: card.viewModel.cardStroke
        }
    }

    Column {
        id: content
        x: 18
        y: 15
        width: card.width - 36
        spacing: 9

        // Tile, kicker, a spacer of at least 8 and the timestamp, 8 apart; the kicker and the
        // timestamp wrap when they share too little room, and the row grows with them.
        Item {
            id: kickerRow
            width: parent.width
            height: Math.max(22, kickerText.height, stamp.visible ? stamp.height : 0)
            RowShares {
                id: kickerShares
                ideals: [kickerNeed.advanceWidth, stamp.visible ? stampNeed.advanceWidth : 0]
                room: kickerRow.width - 22 - 8 - 8 - 8 - (stamp.visible ? 8 : 0)
            }
            // What each text needs on one line, read apart from the texts whose widths follow.
            TextMetrics { id: kickerNeed; font: kickerText.font; text: kickerText.text }
            TextMetrics { id: stampNeed; font: stamp.font; text: stamp.text }
            Rectangle {
                id: tile
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 6
                color: "transparent"
                // Outlined, not filled.
                RoundedBox {
                    anchors.fill: parent
                    anchors.margins: -0.5
                    radius: parent.radius + 0.5
                    borderWidth: 1
                    borderColor: card.viewModel.cardStroke
                }
                Icon {
                    anchors.centerIn: parent
                    name: card.kickerSymbol
                    size: 11
                    color: card.viewModel.cardKicker
                }
            }
            Text {
                id: kickerText
                objectName: "card-kicker"
                x: tile.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: kickerShares.widths[0]
                text: card.kicker
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.roundedFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
                color: card.viewModel.cardKicker
            }
            Text {
                id: stamp
                objectName: "card-timestamp"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.timestamp.length > 0
                width: visible ? kickerShares.widths[1] : 0
                text: card.timestamp
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.roundedFont(11.5, "regular")
                color: card.viewModel.cardMutedInk
            }
        }
        Text {
            objectName: "card-title"
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.roundedFont(13.5, "semibold")
            color: card.viewModel.cardInk
        }
        Text {
            visible: card.provenance.length > 0
            width: parent.width
            text: card.provenance
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.roundedFont(12, "regular")
            color: card.viewModel.cardSecondaryInk
        }
        Column {
            visible: card.headerLabels.length > 0
            width: parent.width
            topPadding: 1
            spacing: 3
            Repeater {
                model: card.headerLabels
                // Label and value side by side on their first line, each wrapping in its share.
                Item {
                    id: headerLine
                    required property int index
                    required property string modelData
                    width: content.width
                    height: Math.max(headerLabel.height, headerValue.height)
                    RowShares {
                        id: headerShares
                        ideals: [labelNeed.advanceWidth, valueNeed.advanceWidth]
                        room: headerLine.width - 5
                    }
                    TextMetrics { id: labelNeed; font: headerLabel.font; text: headerLabel.text }
                    TextMetrics { id: valueNeed; font: headerValue.font; text: headerValue.text }
                    Text {
                        id: headerLabel
                        objectName: "card-header-label"
                        width: headerShares.widths[0]
                        text: headerLine.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.roundedFont(12.5, "semibold")
                        color: card.viewModel.cardInk
                    }
                    Text {
                        id: headerValue
                        objectName: "card-header-value"
                        x: headerLabel.width + 5
                        width: headerShares.widths[1]
                        text: card.headerValues[headerLine.index] || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.roundedFont(12.5, "regular")
                        color: card.viewModel.cardInk
                        opacity: 0.85
                    }
                }
            }
        }
        SpacedLinesText {
            objectName: "card-body"
            width: parent.width
            text: card.body
            textFormat: Text.PlainText
            lineSpacing: 3.5
            font: Theme.roundedFont(13, "regular")
            color: card.viewModel.cardInk
            opacity: 0.92
        }
        // The meta columns, 28 apart, share the card's width; their texts wrap in their share.
        Row {
            id: metaRow
            visible: card.metaLabels.length > 0
            topPadding: 3
            spacing: 28
            RowShares {
                id: metaShares
                ideals: {
                    const needs = []
                    for (let i = 0; i < metaColumns.count; ++i) {
                        const column = metaColumns.itemAt(i)
                        needs.push(column ? column.ideal : 0)
                    }
                    return needs
                }
                room: content.width - 28 * Math.max(0, metaColumns.count - 1)
            }
            Repeater {
                id: metaColumns
                model: card.metaLabels
                Column {
                    id: metaColumn
                    required property int index
                    required property string modelData
                    readonly property real ideal: Math.max(metaLabelNeed.advanceWidth,
                                                           metaValueNeed.advanceWidth)
                    TextMetrics { id: metaLabelNeed; font: metaLabel.font; text: metaLabel.text }
                    TextMetrics { id: metaValueNeed; font: metaValue.font; text: metaValue.text }
                    width: metaShares.widths[index] || 0
                    spacing: 3
                    Text {
                        id: metaLabel
                        objectName: "card-meta-label"
                        width: parent.width
                        text: metaColumn.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: {
                            const face = Theme.roundedFont(9.5, "semibold")
                            face.letterSpacing = 0.7
                            return face
                        }
                        color: card.viewModel.cardMutedInk
                    }
                    Text {
                        id: metaValue
                        objectName: "card-meta-value"
                        width: parent.width
                        text: card.metaValues[metaColumn.index] || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.roundedFont(12.5, "regular")
                        color: card.viewModel.cardInk
                    }
                }
            }
        }
        Item {
            visible: card.tag.length > 0
            // One line fits its 22 points: a tag wider than the card is cut short.
            width: Math.min(tagText.implicitWidth + 16, content.width)
            height: 24
            Rectangle {
                objectName: "source-card-tag"
                y: 2
                width: parent.width
                height: 22
                radius: 6
                // A frosted chip of the appearance, on the card's own surface.
                color: Theme.current.frost(0.7)
                RoundedBox {
                    anchors.fill: parent
                    anchors.margins: -0.5
                    radius: parent.radius + 0.5
                    borderWidth: 1
                    borderColor: card.viewModel.cardStroke
                }
                Text {
                    id: tagText
                    objectName: "source-card-tag-text"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 16)
                    text: card.tag
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.roundedFont(11, "regular")
                    color: Theme.secondaryText
                }
            }
        }
    }
}
