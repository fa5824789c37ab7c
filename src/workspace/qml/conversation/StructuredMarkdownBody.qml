// The body of an agent's structured answer: one block per line (title, section, bullet,
// numbered point, paragraph) with its own font, marker and spacing. The blocks are a list model
// over the text, so while an answer streams in only its last block changes and the items of the
// finished ones stay; bold runs arrive as markup built over escaped text. Each kind of
// block has a delegate of its own, so a paragraph, the most common, is one Text item.
//
//   StructuredMarkdownBody { text: row.text; width: 600 }
import QtQuick
import Qt.labs.qmlmodels
import Velnor

Column {
    id: root

    // The answer's text, in the small Markdown subset of a structured answer.
    required property string text
    readonly property int blockCount: blockList.count

    spacing: 8

    // A title or section: its own words in the heading font, never markup.
    component HeadingBlock: Text {
        required property int kind  // a StructuredBlockListModel.BlockKind
        required property string kindName
        required text
        required property int extraTopPadding
        objectName: "block-" + kindName
        width: root.width
        topPadding: extraTopPadding
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.roundedFont(kind === StructuredBlockListModel.Title ? 17 : 15, "bold")
        color: Theme.primaryText
    }
    // The words of a line: runs built by the view model over escaped text, only semibold ones.
    // Rich text, because styled text draws a span's font weight as regular.
    // Line spacing 3: each line is the face's own height and 3 points. A rich text line of a
    // fixed height stands its baseline four fifths down it (less the face's leading), lower than
    // the face's ascent would: `firstLineDrop` is by how much, for what stands beside the first
    // line (the item's baselineOffset does not know it).
    component LineText: Text {
        id: lineText
        readonly property real firstLineDrop: lineHeight * 4 / 5 - Math.max(lineMetrics.leading, 0)
                                              - lineMetrics.ascent
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: lineMetrics.lineSpacing + 3
        font: Theme.roundedFont(14, "regular")
        color: Theme.primaryText
        opacity: 0.92
        FontMetrics {
            id: lineMetrics
            font: lineText.font
        }
    }

    Repeater {
        model: StructuredBlockListModel {
            id: blockList
            text: root.text
        }
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: StructuredBlockListModel.Title
                HeadingBlock {}
            }
            DelegateChoice {
                roleValue: StructuredBlockListModel.Section
                HeadingBlock {}
            }
            DelegateChoice {
                roleValue: StructuredBlockListModel.Bullet
                Row {
                    id: bullet
                    required property string kindName
                    required property string styledText
                    required property int extraTopPadding
                    width: root.width
                    topPadding: extraTopPadding
                    spacing: 9
                    // 7 points down the text's first line, as that line stands.
                    Item {
                        width: 4
                        height: dot.y + dot.height
                        Rectangle {
                            id: dot
                            objectName: "bullet-dot"
                            y: 7 + bulletText.firstLineDrop
                            width: 4
                            height: 4
                            radius: 2
                            color: Theme.tertiaryText
                        }
                    }
                    LineText {
                        id: bulletText
                        objectName: "block-" + bullet.kindName
                        width: bullet.width - 13
                        text: bullet.styledText
                    }
                }
            }
            DelegateChoice {
                roleValue: StructuredBlockListModel.Numbered
                Row {
                    id: numbered
                    required property string kindName
                    required property string marker
                    required property string styledText
                    required property int extraTopPadding
                    width: root.width
                    topPadding: extraTopPadding
                    spacing: 7
                    // On the first baseline of the point's text.
                    Item {
                        width: 16
                        height: markerText.y + markerText.height
                        Text {
                            id: markerText
                            objectName: "numbered-marker"
                            width: 16
                            y: numberedText.firstLineDrop
                            text: numbered.marker + "."
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(14, "regular")
                            color: Theme.secondaryText
                        }
                    }
                    LineText {
                        id: numberedText
                        objectName: "block-" + numbered.kindName
                        width: numbered.width - 23
                        text: numbered.styledText
                    }
                }
            }
            // A paragraph, and any kind this body does not know yet.
            DelegateChoice {
                LineText {
                    required property string kindName
                    required property string styledText
                    required property int extraTopPadding
                    objectName: "block-" + kindName
                    width: root.width
                    topPadding: extraTopPadding
                    text: styledText
                }
            }
        }
    }
}
