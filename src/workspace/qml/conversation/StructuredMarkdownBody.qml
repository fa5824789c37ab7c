// The body of an agent's structured answer: one block per line (title, section, bullet,
// numbered point, paragraph) with its own font, marker and spacing. The blocks are a list model
// over the text, so while an answer streams in only its last block changes and the items of the
// finished ones stay; bold runs arrive as styled text built over escaped text.
//
//   StructuredMarkdownBody { text: row.text; width: 600 }
import QtQuick
import Velnor

Column {
    id: root

    // The answer's text, in the small Markdown subset of a structured answer.
    required property string text
    readonly property int blockCount: blockList.count

    spacing: 8

    Repeater {
        model: StructuredBlockListModel {
            id: blockList
            text: root.text
        }
        delegate: Item {
            id: block
            required property int kind  // a StructuredBlockListModel.BlockKind
            required property string kindName
            required property string marker
            required property string text
            required property string styledText
            required property int extraTopPadding
            readonly property bool isHeading: kind === StructuredBlockListModel.Title
                                              || kind === StructuredBlockListModel.Section

            width: root.width
            height: extraTopPadding + (isHeading ? heading.height : line.height)

            Text {
                id: heading
                objectName: block.isHeading ? "block-" + block.kindName : ""
                visible: block.isHeading
                y: block.extraTopPadding
                width: parent.width
                text: block.isHeading ? block.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.roundedFont(block.kind === StructuredBlockListModel.Title ? 17 : 15, "bold")
                color: Theme.primaryText
            }

            Row {
                id: line
                visible: !block.isHeading
                y: block.extraTopPadding
                width: parent.width
                spacing: block.kind === StructuredBlockListModel.Bullet ? 9 : block.kind === StructuredBlockListModel.Numbered ? 7 : 0

                Item {
                    visible: block.kind === StructuredBlockListModel.Bullet
                    width: 4
                    height: 11
                    Rectangle {
                        y: 7
                        width: 4
                        height: 4
                        radius: 2
                        color: Theme.tertiaryText
                    }
                }
                Text {
                    visible: block.kind === StructuredBlockListModel.Numbered
                    width: 16
                    text: block.kind === StructuredBlockListModel.Numbered ? block.marker + "." : ""
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(14, "regular")
                    color: Theme.secondaryText
                }
                Text {
                    objectName: block.isHeading ? "" : "block-" + block.kindName
                    width: line.width - (block.kind === StructuredBlockListModel.Bullet ? 13
                                         : block.kind === StructuredBlockListModel.Numbered ? 23 : 0)
                    text: block.isHeading ? "" : block.styledText
                    // Styled runs built by the view model over escaped text: only bold.
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    lineHeight: 1.2
                    font: Theme.roundedFont(14, "regular")
                    color: Theme.primaryText
                    opacity: 0.92
                }
            }
        }
    }
}
