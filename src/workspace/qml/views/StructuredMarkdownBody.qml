// The body of an agent's structured answer: one block per line (title, section, bullet,
// numbered point, paragraph) with its own font, marker and spacing. The blocks come parsed from
// the view model; bold runs arrive as styled text built over escaped text.
//
//   StructuredMarkdownBody { blocks: row.blocks; width: 600 }
import QtQuick
import Velnor

Column {
    id: root

    // kind, marker, text, styledText, extraTopPadding per block.
    required property var blocks

    spacing: 8

    Repeater {
        model: root.blocks
        delegate: Item {
            id: block
            required property var modelData
            readonly property string kind: modelData.kind
            readonly property bool isHeading: kind === "title" || kind === "section"

            width: root.width
            height: modelData.extraTopPadding + (isHeading ? heading.height : line.height)

            Text {
                id: heading
                objectName: block.isHeading ? "block-" + block.kind : ""
                visible: block.isHeading
                y: block.modelData.extraTopPadding
                width: parent.width
                text: block.isHeading ? block.modelData.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.roundedFont(block.kind === "title" ? 17 : 15, "bold")
                color: Theme.primaryText
            }

            Row {
                id: line
                visible: !block.isHeading
                y: block.modelData.extraTopPadding
                width: parent.width
                spacing: block.kind === "bullet" ? 9 : block.kind === "numbered" ? 7 : 0

                Item {
                    visible: block.kind === "bullet"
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
                    visible: block.kind === "numbered"
                    width: 16
                    text: block.kind === "numbered" ? block.modelData.marker + "." : ""
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(14, "regular")
                    color: Theme.secondaryText
                }
                Text {
                    objectName: block.isHeading ? "" : "block-" + block.kind
                    width: line.width - (block.kind === "bullet" ? 13
                                         : block.kind === "numbered" ? 23 : 0)
                    text: block.isHeading ? "" : block.modelData.styledText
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
