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
        border.width: 1
        border.color: card.viewModel.cardStroke
    }

    Column {
        id: content
        x: 18
        y: 15
        width: card.width - 36
        spacing: 9

        Item {
            width: parent.width
            height: 22
            Rectangle {
                id: tile
                width: 22
                height: 22
                radius: 6
                color: "transparent"
                border.width: 1
                border.color: card.viewModel.cardStroke
                Icon {
                    anchors.centerIn: parent
                    name: card.kickerSymbol
                    size: 11
                    color: card.viewModel.cardKicker
                }
            }
            Text {
                objectName: "card-kicker"
                anchors.left: tile.right
                anchors.leftMargin: 8
                anchors.right: stamp.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.kicker
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.roundedFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
                color: card.viewModel.cardKicker
            }
            Text {
                id: stamp
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.timestamp.length > 0
                width: visible ? implicitWidth : 0
                text: card.timestamp
                textFormat: Text.PlainText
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
                Row {
                    required property int index
                    required property string modelData
                    spacing: 5
                    Text {
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(12.5, "semibold")
                        color: card.viewModel.cardInk
                    }
                    Text {
                        width: Math.max(0, content.width - x)
                        text: card.headerValues[parent.index] || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.roundedFont(12.5, "regular")
                        color: card.viewModel.cardInk
                        opacity: 0.85
                    }
                }
            }
        }
        Text {
            objectName: "card-body"
            width: parent.width
            text: card.body
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontInfo.pixelSize * 1.2 + 3.5)
            font: Theme.roundedFont(13, "regular")
            color: card.viewModel.cardInk
            opacity: 0.92
        }
        Row {
            visible: card.metaLabels.length > 0
            topPadding: 3
            spacing: 28
            Repeater {
                model: card.metaLabels
                Column {
                    required property int index
                    required property string modelData
                    spacing: 3
                    Text {
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font.family: Theme.roundedFamily
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.7
                        color: card.viewModel.cardMutedInk
                    }
                    Text {
                        text: card.metaValues[parent.index] || ""
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(12.5, "regular")
                        color: card.viewModel.cardInk
                    }
                }
            }
        }
        Item {
            visible: card.tag.length > 0
            width: tagText.implicitWidth + 16
            height: 24
            Rectangle {
                objectName: "source-card-tag"
                y: 2
                width: parent.width
                height: 22
                radius: 6
                // A frosted chip of the appearance, on the card's own surface.
                color: Theme.current.frost(0.7)
                border.width: 1
                border.color: card.viewModel.cardStroke
                Text {
                    id: tagText
                    objectName: "source-card-tag-text"
                    anchors.centerIn: parent
                    text: card.tag
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(11, "regular")
                    color: Theme.secondaryText
                }
            }
        }
    }
}
