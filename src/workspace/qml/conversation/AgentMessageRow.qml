// An agent's (or another person's) message: avatar, author line and a card that fills as the
// answer streams in, with the waiting dots, the tool in use, the time worked and attachments.
// An answer that did not end whole says so under its card: "Stopped.", or cut off with its
// "Try again".
// StructuredAgentMessageRow is the same row drawing a structured answer.
//
//   DelegateChoice { roleValue: ConversationViewModel.AgentMessage; AgentMessageRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string authorName
    required property string authorRole
    required property string avatarStyle
    required property string avatarURL
    required property bool authorIsAgent
    required property bool hasAuthor
    required property bool isCoordinator
    required property string text
    required property string timeText
    required property string timeAccessibleText
    required property int runState
    required property string toolName
    required property bool showsText
    required property bool showsWorkingRing
    required property string workedDuration
    required property var attachmentNames
    required property var attachments
    required property int answerEnd
    required property string answerEndText
    required property string answerEndAccessibleText
    required property bool canRetryAnswer
    required property string cutAtLimitText
    required property int cardMinimumHeight
    // A structured answer: its blocks in place of plain text, on the wider card.
    property bool structured: false
    readonly property bool wide: isCoordinator || structured
    readonly property bool opensProfile: hasAuthor && authorIsAgent && conversation !== null

    function openProfile() {
        if (conversation !== null)
            conversation.openAuthorProfile(messageId)
    }

    bodyHeight: agentRow.height

    // A change of the tool in use (one starts, another follows, the last ends) moves the card
    // with the status line's ease-in-out; text streaming in moves it at once.
    readonly property string currentTool: !structured && runState === ConversationViewModel.UsingTool
                                          ? toolName : ""
    property bool toolChanging: false
    onCurrentToolChanged: {
        toolChanging = true
        toolChangeEnd.restart()
    }
    Timer {
        id: toolChangeEnd
        interval: Theme.stateCrossfadeMs
        onTriggered: row.toolChanging = false
    }

    Row {
        id: agentRow
        x: 4
        spacing: 10
        // An agent's avatar and name open its profile card.
        AgentProfileTarget {
            objectName: "author-avatar-target"
            width: 30
            height: 30
            name: row.authorName
            isAgent: row.opensProfile
            onActivated: row.openProfile()
            MemberAvatar {
                objectName: "author-avatar"
                visible: row.hasAuthor
                anchors.centerIn: parent
                name: row.authorName
                isAgent: row.authorIsAgent
                avatarStyle: row.avatarStyle
                avatarURL: row.avatarURL
                size: 30
            }
            // A message without an author.
            Loader {
                anchors.centerIn: parent
                active: !row.hasAuthor
                sourceComponent: Component {
                    AgentOrb {
                        objectName: "author-orb"
                        style: "research"
                        size: 30
                    }
                }
            }
            // While the store has the answer in flight: 2 points beyond the avatar all round,
            // fading in and out. Made only while shown or fading.
            Loader {
                id: workingRing
                objectName: "author-working-ring"
                anchors.centerIn: parent
                opacity: row.showsWorkingRing ? 1 : 0
                active: row.showsWorkingRing || opacity > 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: Theme.runTerminalSettleMs
                        easing.type: Easing.OutCubic
                    }
                }
                sourceComponent: Component {
                    WorkingRing { size: 34 }
                }
            }
        }
        Column {
            width: Math.min(row.wide ? 676 : 563, row.columnWidth - 44)
            spacing: 9
            Row {
                height: 22
                spacing: 8
                AgentProfileTarget {
                    objectName: "author-name-target"
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.authorName
                    isAgent: row.opensProfile
                    onActivated: row.openProfile()
                    Text {
                        text: row.authorName
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(15, "semibold")
                        color: Theme.primaryText
                    }
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.wide ? "wand.and.stars" : "shippingbox"
                    size: 11
                    color: row.wide ? Theme.coordinatorMark : Theme.specialistMark
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.authorRole
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(14, "regular")
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "message-time"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.timeText
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(13, "regular")
                    color: Theme.tertiaryText
                    Accessible.name: row.timeAccessibleText
                }
            }
            Card {
                id: messageCard
                objectName: "message-card"
                width: parent.width
                // A structured answer's card has values of its own and no minimum height; a
                // plain card is at least its minimum, with the worked-for line at its bottom.
                readonly property real bottomPadding: row.structured ? 16 : row.isCoordinator ? 19 : 7
                height: Math.max(cardContent.y + cardContent.implicitHeight
                                 + cardFooter.implicitHeight + bottomPadding,
                                 row.structured ? 0 : row.cardMinimumHeight)
                fillOpacity: row.structured ? 0.78 : 0.76
                shadowOpacity: row.structured ? 0.02 : 0.018
                Behavior on height {
                    enabled: row.toolChanging
                    NumberAnimation {
                        duration: Theme.stateCrossfadeMs
                        easing.type: Easing.InOutQuad
                    }
                }
                Column {
                    id: cardContent
                    x: row.structured ? 18 : row.isCoordinator ? 17 : 16
                    y: row.structured ? 16 : row.isCoordinator ? 15 : 10
                    width: parent.width - 2 * x
                    spacing: 0
                    // Made for a structured answer only: most rows are plain text.
                    Loader {
                        active: row.structured
                        visible: active
                        width: parent.width
                        sourceComponent: Component {
                            StructuredMarkdownBody {
                                objectName: "message-body"
                                text: row.text
                            }
                        }
                    }
                    // The text as one Text item would show it, in settled pieces and an open
                    // tail: a streamed answer lays out only its tail again.
                    // 4 points clear of the card's trailing edge, the coordinator's none.
                    Column {
                        objectName: "message-body"
                        // The row's own text, not a copy: a streamed answer's grows at each
                        // delta, and every copy in a property of its own is one more string
                        // for the engine's collector.
                        property alias text: row.text
                        visible: row.showsText && !row.structured
                        width: parent.width - (row.isCoordinator ? 0 : 4)

                        // Line spacing 3: each line is the face's own height and 3 points.
                        FontMetrics {
                            id: bodyMetrics
                            font: openText.font
                        }
                        SettledTextModel {
                            id: settledText
                            text: row.structured ? "" : row.text
                            font: openText.font
                            width: openText.width
                        }
                        Repeater {
                            model: settledText
                            delegate: Text {
                                required property string piece
                                objectName: "settled-text"
                                width: openText.width
                                text: piece
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: openText.font
                                lineHeightMode: Text.FixedHeight
                                lineHeight: bodyMetrics.lineSpacing + 3
                                color: Theme.primaryText
                                opacity: 0.92
                            }
                        }
                        Text {
                            id: openText
                            width: parent.width
                            text: settledText.tail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: row.bodyFamily
                            font.pixelSize: 14
                            lineHeightMode: Text.FixedHeight
                            lineHeight: bodyMetrics.lineSpacing + 3
                            color: Theme.primaryText
                            opacity: 0.92
                        }
                    }
                    // Made only while the agent is waiting: most rows never are. A structured
                    // answer is shown whole as soon as it exists, with no run lines.
                    Loader {
                        active: !row.structured && row.runState === ConversationViewModel.Waiting
                        visible: active
                        sourceComponent: Component {
                            Row {
                                id: dots
                                objectName: "waiting-indicator"
                                height: 16
                                spacing: 5
                                Accessible.role: Accessible.StaticText
                                Accessible.name: qsTr("Waiting for the agent")
                                // The dots pulse while the store's motion switch is on and
                                // the desktop does not ask for reduced motion; at rest 0.45.
                                readonly property bool animating:
                                    (row.conversation ? row.conversation.motionEffectsActive : true)
                                    && !Theme.reduceMotion
                                // Each frame of the animation clock reads the frame's date,
                                // held to the 1/30 s it falls in; the opacities come from that
                                // date alone, so every indicator pulses in step, none keeps a
                                // phase of its own, and one shown again takes up the clock's.
                                property real frameDate: Theme.waitingDotFrameDate()
                                property real frames: 0
                                NumberAnimation on frames {
                                    from: 0
                                    to: 1
                                    duration: 1000
                                    loops: Animation.Infinite
                                    running: dots.animating && dots.visible
                                }
                                onFramesChanged: {
                                    const date = Theme.waitingDotFrameDate()
                                    if (date !== dots.frameDate)
                                        dots.frameDate = date
                                }
                                onAnimatingChanged: dots.frameDate = Theme.waitingDotFrameDate()
                                Repeater {
                                    model: 3
                                    delegate: Rectangle {
                                        required property int index
                                        objectName: "waiting-dot"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 5
                                        height: 5
                                        radius: 2.5
                                        color: Theme.tertiaryText
                                        opacity: dots.animating
                                                 ? Theme.waitingDotOpacity(dots.frameDate, index) : 0.45
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                    // Made while a tool runs.
                    Loader {
                        active: !row.structured && row.runState === ConversationViewModel.UsingTool
                        visible: active
                        sourceComponent: Component {
                            Row {
                                id: toolStatus
                                objectName: "tool-status"
                                topPadding: row.showsText ? 8 : 0
                                spacing: 6
                                // It comes in with the card's move.
                                NumberAnimation on opacity {
                                    from: 0
                                    to: 1
                                    duration: Theme.stateCrossfadeMs
                                    easing.type: Easing.InOutQuad
                                }
                                // Heard as one element by this name; its texts are not heard.
                                Accessible.role: Accessible.StaticText
                                Accessible.name: qsTr("Using %1").arg(row.toolName)
                                // The parts are centred on the line below the top padding.
                                Icon {
                                    id: toolSymbol
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.verticalCenterOffset: parent.topPadding / 2
                                    name: "wrench.and.screwdriver"
                                    size: 10
                                    color: Theme.tertiaryText
                                }
                                Text {
                                    id: usingLabel
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.verticalCenterOffset: parent.topPadding / 2
                                    text: qsTr("Using")
                                    textFormat: Text.PlainText
                                    font: Theme.roundedFont(13, "regular")
                                    color: Theme.tertiaryText
                                    Accessible.ignored: true
                                }
                                Text {
                                    objectName: "tool-name"
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.verticalCenterOffset: parent.topPadding / 2
                                    text: row.toolName
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    // The rest of the line, after the symbol and "Using".
                                    width: Math.min(implicitWidth, Math.max(0, cardContent.width
                                        - toolSymbol.width - usingLabel.width
                                        - 2 * toolStatus.spacing))
                                    font: Theme.roundedFont(13, "medium")
                                    color: Theme.secondaryText
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                    // The answer was longer than a message holds.
                    Text {
                        objectName: "cut-at-limit-notice"
                        visible: row.cutAtLimitText.length > 0
                        width: parent.width
                        topPadding: 8
                        text: row.cutAtLimitText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.roundedFont(13, "regular")
                        color: Theme.tertiaryText
                    }
                }
                // The worked-for line and the attachments, at the card's bottom: at least 8
                // points under what the run shows.
                Column {
                    id: cardFooter
                    x: cardContent.x
                    y: messageCard.height - messageCard.bottomPadding - implicitHeight
                    width: cardContent.width
                    topPadding: row.structured ? 0 : 8
                    Text {
                        objectName: "worked-duration"
                        visible: row.workedDuration.length > 0
                        topPadding: row.structured ? 12 : 0
                        text: row.workedDuration
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, "regular")
                        color: Theme.tertiaryText
                    }
                    // Made for a row with attachments only.
                    Loader {
                        active: row.attachmentNames.length > 0
                        visible: active
                        width: parent.width
                        sourceComponent: Component {
                            // 8 above them on a plain card, 10 on a structured one.
                            Item {
                                height: agentAttachments.height + agentAttachments.y
                                AttachmentList {
                                    id: agentAttachments
                                    objectName: "card-attachments"
                                    y: row.structured ? 10 : 8
                                    width: parent.width
                                    attachments: row.attachments
                                }
                            }
                        }
                    }
                }
            }
            // Made for an answer that did not end whole: most never need it.
            Loader {
                active: row.answerEnd !== ConversationViewModel.Finished
                visible: active
                sourceComponent: Component {
                    Row {
                        objectName: "answer-end-line"
                        spacing: 7
                        Item {
                            width: endText.width + 18
                            height: Math.max(endText.height, retry.visible ? 28 : 0)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: row.answerEndAccessibleText
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: row.answerEnd === ConversationViewModel.Stopped
                                      ? "stop.circle" : "exclamationmark.triangle"
                                size: 11
                                color: Theme.tertiaryText
                            }
                            Text {
                                id: endText
                                objectName: "answer-end-text"
                                x: 18
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.answerEndText
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(13, "regular")
                                color: Theme.tertiaryText
                            }
                        }
                        SecondaryButton {
                            id: retry
                            objectName: "answer-retry"
                            visible: row.canRetryAnswer
                            anchors.verticalCenter: parent.verticalCenter
                            height: 28
                            leftPadding: 14
                            rightPadding: 14
                            // A notice's retry: the press feedback only, hovering changes
                            // nothing.
                            hoverTint: false
                            fillColor: Theme.raisedControlFill
                            font: Theme.font("label")
                            text: qsTr("Try again")
                            onClicked: if (row.conversation !== null)
                                           row.conversation.retryAnswer(row.messageId)
                        }
                    }
                }
            }
        }
    }
}
