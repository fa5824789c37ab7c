// A scripted message row (text, a structured body or a table): the author's avatar, the name line
// with the role or caption, and the bubble with the content, the worked-for line and the agent
// chip. A row without author is the bubble alone, flush left. Texts are shown as written.
//
//   DelegateChoice { roleValue: OnboardingKind.Text; OnboardingMessageRow { width: list.width } }
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    required property int kind  // an OnboardingKind.Row
    required property bool hasAuthor
    required property bool authorIsAgent
    required property string authorName
    required property string authorDetail
    required property string avatarStyle
    required property string workedFor
    required property string agentChip
    required property string text
    required property string lead
    required property var lines
    required property var linkLabels
    required property var linkValues
    required property string footnote
    required property string tableHeading
    required property var tableRows

    readonly property real bubbleLimit: Math.max(80, width - (hasAuthor ? 42 : 0))
    readonly property real contentLimit: bubbleLimit - 32

    implicitHeight: Math.max(hasAuthor ? 30 : 0, column.height)

    // Only the avatar the author has is made: rows are made as they scroll into view.
    Loader {
        id: avatar
        active: row.hasAuthor
        width: 30
        height: 30
        sourceComponent: row.authorIsAgent ? agentAvatar : memberAvatar
    }
    Component {
        id: agentAvatar
        ZaviAvatar { seed: row.authorName; size: 30 }
    }
    Component {
        id: memberAvatar
        MemberAvatar { name: row.authorName; avatarStyle: row.avatarStyle; size: 30 }
    }

    Column {
        id: column
        x: row.hasAuthor ? 42 : 0
        spacing: 7

        Row {
            visible: row.hasAuthor
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.authorName
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "semibold")
                color: Theme.primaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.authorDetail.length > 0
                text: row.authorDetail
                textFormat: Text.PlainText
                font: Theme.roundedFont(12, "regular")
                color: Theme.tertiaryText
            }
        }

        Item {
            id: bubble
            width: bubbleContent.width + 32
            height: bubbleContent.height + 26

            SoftShadow {
                anchors.fill: parent
                smooth: false
                radius: 15
                blur: 10
                offsetY: 3
                color: Theme.current.shadowInk(0.025)
            }
            Rectangle {
                anchors.fill: parent
                radius: 15
                color: Theme.current.frost(0.96)
            }

            Column {
                id: bubbleContent
                x: 16
                y: 13
                spacing: 10
                // As wide as the content needs, up to the room beside the avatar; a table keeps
                // its columns and may reach past it.
                width: Math.max(row.kind === OnboardingKind.Text
                                ? Math.min(messageText.implicitWidth, row.contentLimit)
                                : row.kind === OnboardingKind.Table && tableLoader.item
                                  ? tableLoader.item.width
                                  : row.kind === OnboardingKind.Structured && structuredLoader.item
                                    ? structuredLoader.item.width : 0,
                                worked.visible ? worked.width : 0,
                                chip.item ? chip.item.width : 0)

                SpacedLinesText {
                    id: messageText
                    visible: row.kind === OnboardingKind.Text
                    width: Math.min(implicitWidth, row.contentLimit)
                    text: row.text
                    textFormat: Text.PlainText
                    lineSpacing: 3.5
                    font: Theme.roundedFont(13.5, "regular")
                    color: Theme.primaryText
                }
                Loader {
                    id: structuredLoader
                    active: row.kind === OnboardingKind.Structured
                    visible: active
                    sourceComponent: StructuredBodyView {
                        availableWidth: row.contentLimit
                        lead: row.lead
                        lines: row.lines
                        linkLabels: row.linkLabels
                        linkValues: row.linkValues
                        footnote: row.footnote
                    }
                }
                Loader {
                    id: tableLoader
                    active: row.kind === OnboardingKind.Table
                    visible: active
                    sourceComponent: TableBlockView {
                        heading: row.tableHeading
                        rows: row.tableRows
                        availableWidth: row.contentLimit
                    }
                }
                // The worked-for line wraps and the chip's name is cut short within the room
                // beside the avatar.
                Text {
                    id: worked
                    visible: row.workedFor.length > 0
                    width: Math.min(implicitWidth, row.contentLimit)
                    wrapMode: Text.Wrap
                    text: row.workedFor
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(12, "regular")
                    color: Theme.tertiaryText
                }
                Loader {
                    id: chip
                    active: row.agentChip.length > 0
                    visible: active
                    sourceComponent: Rectangle {
                        width: chipRow.width + 16
                        height: 24
                        radius: 12
                        color: Theme.raisedControlFill
                        // The hairline, 1 wide, centred on the capsule's edge: half of it falls
                        // outside (a kit box, so the software renderer antialiases it across the
                        // edge too).
                        RoundedBox {
                            anchors.fill: parent
                            anchors.margins: -0.5
                            radius: parent.radius + 0.5
                            borderWidth: 1
                            borderColor: Theme.current.hairline(0.07)
                        }
                        Row {
                            id: chipRow
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 5
                            ZaviAvatar {
                                anchors.verticalCenter: parent.verticalCenter
                                seed: row.agentChip
                                size: 14
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, row.contentLimit - 16 - 14 - 5)
                                elide: Text.ElideRight
                                text: row.agentChip
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(11.5, "medium")
                                color: Theme.primaryText
                                opacity: 0.85
                            }
                        }
                    }
                }
            }
        }
    }
}
