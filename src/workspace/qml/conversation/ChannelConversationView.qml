// The conversation of the selected channel: its messages above the composer, the start cards of
// an empty channel, the "Stopped." line, the runtime notice and the jump-to-latest button. It
// fills whatever its parent gives it; the view model holds every decision.
//
//   ChannelConversationView { anchors.fill: parent; conversation: session.conversation }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../composer"

Item {
    id: root

    required property ConversationViewModel conversation
    readonly property bool compact: width < 940
    readonly property real columnWidth: Math.min(878, width - (compact ? 40 : 68))
    readonly property string bodyFamily: Theme.messageFamily

    implicitWidth: 900
    implicitHeight: 700

    // The frosted card of a message row: the soft glass fill and rim, with its faint shadow laid
    // as a plain offset layer instead of a blur, since a long conversation makes many rows.
    component RowCard: Item {
        id: rowCard
        property real radius: 21
        property real fillOpacity: 0.76
        property real shadowOpacity: 0.018
        default property alias content: rowCardHolder.data

        // The shadow is drawn only where it shows: around the card and under its rounded
        // corners. Under the rest of the card it would darken by less than one level of colour,
        // yet a tall card (a long answer streaming in) would blend it there on every frame.
        Item {
            id: shadow
            readonly property real bandTop: rowCard.radius + 3
            readonly property real bandBottom: height - rowCard.radius - 9
            readonly property bool banded: bandBottom > bandTop
            x: -1
            y: 4
            width: parent.width + 2
            height: parent.height + 2

            Item {
                width: shadow.width
                height: shadow.banded ? shadow.bandTop : shadow.height
                clip: shadow.banded
                Rectangle {
                    width: shadow.width
                    height: shadow.height
                    radius: rowCard.radius + 1
                    color: Qt.rgba(0, 0, 0, rowCard.shadowOpacity)
                }
            }
            // Made only for a card tall enough to have the band: most rows never are.
            Loader {
                active: shadow.banded
                sourceComponent: Component {
                    Item {
                        width: shadow.width
                        height: shadow.height
                        // Beside the card and under its rim, which lets more of the shadow
                        // through.
                        Rectangle {
                            y: shadow.bandTop
                            width: 2
                            height: shadow.bandBottom - shadow.bandTop
                            color: Qt.rgba(0, 0, 0, rowCard.shadowOpacity)
                        }
                        Rectangle {
                            x: shadow.width - 2
                            y: shadow.bandTop
                            width: 2
                            height: shadow.bandBottom - shadow.bandTop
                            color: Qt.rgba(0, 0, 0, rowCard.shadowOpacity)
                        }
                        Item {
                            y: shadow.bandBottom
                            width: shadow.width
                            height: shadow.height - shadow.bandBottom
                            clip: true
                            Rectangle {
                                y: -shadow.bandBottom
                                width: shadow.width
                                height: shadow.height
                                radius: rowCard.radius + 1
                                color: Qt.rgba(0, 0, 0, rowCard.shadowOpacity)
                            }
                        }
                    }
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: rowCard.radius
            color: Theme.frost(rowCard.fillOpacity)
            border.width: 1
            border.color: Theme.glassStroke()
        }
        Item {
            id: rowCardHolder
            anchors.fill: parent
        }
    }

    Connections {
        target: root.conversation
        function onScrollToBottomRequested(animated) { list.pinToEnd() }
        // Straight to the newest row, so no delegate is made for the top of a long channel.
        // The rows kept ready above the screen follow once the first frame is drawn.
        function onChannelOpened() {
            list.cacheBuffer = 0
            list.positionViewAtEnd()
            cacheFill.restart()
        }
    }

    Timer {
        id: cacheFill
        interval: 120
        onTriggered: list.cacheBuffer = 400
    }

    ListView {
        id: list
        objectName: "conversation-list"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerHolder.top
        clip: true
        spacing: 0
        visible: !root.conversation.showsStartView
        model: root.conversation.messages
        boundsBehavior: Flickable.StopAtBounds
        // Only the rows on screen are made for the first frame; those kept ready above it follow.
        cacheBuffer: 0
        Component.onCompleted: cacheFill.restart()
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // Stays at the newest row while the reader is there, also as rows lay out and grow.
        function pinToEnd() { Qt.callLater(list.positionViewAtEnd) }
        onContentHeightChanged: if (root.conversation.atBottom) pinToEnd()
        onHeightChanged: if (root.conversation.atBottom) pinToEnd()
        // Only the reader's own scrolling moves the pin.
        onAtYEndChanged: if (moving || dragging) root.conversation.atBottom = atYEnd
        onMovementEnded: root.conversation.atBottom = atYEnd

        delegate: messageRow
        footer: Column {
            width: list.width
            bottomPadding: 24

            Item {
                objectName: "stopped-run-line"
                visible: root.conversation.showsStoppedLine
                width: parent.width
                height: visible ? 32 : 0
                Row {
                    x: (parent.width - root.columnWidth) / 2 + 44
                    y: 12
                    spacing: 7
                    Icon { name: "stop.circle"; size: 11; color: Theme.tertiaryText }
                    Text {
                        text: qsTr("Stopped.")
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, "regular")
                        color: Theme.tertiaryText
                    }
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("The agent run was stopped")
            }

            // Made while shown: most channels never show it.
            Loader {
                active: root.conversation.showsRuntimeNotice
                visible: active
                width: parent.width
                sourceComponent: Component {
                    Item {
                        height: runtimeNotice.height + 18
                        TruthStateNotice {
                            id: runtimeNotice
                            objectName: "runtime-notice"
                            x: (parent.width - width) / 2
                            y: 18
                            width: root.columnWidth - (root.compact ? 40 : 68)
                            notice: root.conversation.runtimeNotice
                            onActionTriggered: root.conversation.retryAgentRun()
                        }
                    }
                }
            }
        }
    }

    // No conversation can start here: the reason, 22 points in from the sides, where the start
    // cards would be.
    Item {
        id: startNoticeHolder
        objectName: "start-state-notice"
        visible: root.conversation.showsStartNotice
        anchors.fill: list
        // The notice is made while it shows.
        Loader {
            anchors.fill: parent
            active: startNoticeHolder.visible
            sourceComponent: Component {
                Item {
                    TruthStateNotice {
                        x: 22 + Math.max((parent.width - 44 - width) / 2, 0)
                        y: Math.max(parent.height * 0.18, 60)
                        width: Math.min(878, parent.width - 44)
                        visible: root.conversation.startNotice.isLoading !== true
                        notice: root.conversation.startNotice
                    }
                    TruthStateLoadingRow {
                        x: 22 + Math.max((parent.width - 44 - width) / 2, 0)
                        y: Math.max(parent.height * 0.18, 60)
                        width: Math.min(878, parent.width - 44)
                        visible: root.conversation.startNotice.isLoading === true
                        row: root.conversation.startNotice
                    }
                }
            }
        }
    }

    // The start cards of an empty channel, at 18 % of the height but at least 60 points down.
    Item {
        id: startView
        objectName: "empty-channel-start"
        visible: root.conversation.showsStartView
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerHolder.top

        // The cards are made while the channel is empty: most channels are not.
        Loader {
            anchors.fill: parent
            active: startView.visible
            sourceComponent: Component {
                Item {
                    Column {
                        x: (parent.width - width) / 2
                        y: Math.max(parent.height * 0.18, 60)
                        width: Math.min(878, parent.width - 44)
                        spacing: 16

                    Flow {
                        width: parent.width
                        spacing: 16

                        Repeater {
                            model: root.conversation.startCards
                            delegate: SoftGlassCard {
                                id: card
                                required property var modelData
                                objectName: modelData.id
                                width: root.compact ? parent.width : (parent.width - 16) / 2
                                height: 132
                                radius: 16
                                fillOpacity: 0.94
                                shadowOpacity: 0.03
                                opacity: modelData.available ? 1 : 0.6
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData.accessibleName
                                activeFocusOnTab: true
                                Keys.onSpacePressed: if (modelData.available)
                                                         root.conversation.activateStartCard(modelData.id)
                                // The invite card has the focus again once the page it opened closes.
                                Connections {
                                    target: root.conversation
                                    function onStartCardFocusRequested(cardID) {
                                        if (cardID === card.modelData.id)
                                            card.forceActiveFocus()
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: card.modelData.available
                                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                    onClicked: root.conversation.activateStartCard(card.modelData.id)
                                }
                                Accessible.description: modelData.available ? modelData.detail
                                                                            : modelData.statusText

                                Row {
                                    x: 18
                                    y: 16
                                    spacing: 12
                                    Icon {
                                        name: card.modelData.symbol
                                        size: 16
                                        color: Theme.primaryText
                                        opacity: 0.78
                                        width: 24
                                        height: 24
                                    }
                                    Column {
                                        width: card.width - 36 - 36
                                        spacing: 4
                                        Text {
                                            width: parent.width
                                            text: card.modelData.title
                                            textFormat: Text.PlainText
                                            font: Theme.roundedFont(15, "semibold")
                                            color: Theme.primaryText
                                        }
                                        Text {
                                            width: parent.width
                                            text: card.modelData.detail
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            font: Theme.roundedFont(13, "regular")
                                            color: Theme.secondaryText
                                        }
                                        Text {
                                            width: parent.width
                                            topPadding: 4
                                            visible: !card.modelData.available
                                            text: card.modelData.statusText
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            font: Theme.roundedFont(12, "medium")
                                            color: Theme.secondaryText
                                        }
                                    }
                                }
                            }
                        }
                    }

                        Loader {
                            active: root.conversation.taskEditor.presented
                            visible: active
                            width: parent.width
                            sourceComponent: Component {
                                StartTaskEditor { editor: root.conversation.taskEditor }
                            }
                        }
                        // How the last task submission ended, once the editor is closed.
                        Row {
                            visible: !root.conversation.taskEditor.presented
                                     && root.conversation.taskEditor.showsOutcome
                            spacing: 6
                            Accessible.role: Accessible.StaticText
                            Accessible.name: root.conversation.taskEditor.outcomeText
                            Icon {
                                name: root.conversation.taskEditor.outcomeSymbol
                                visible: name.length > 0
                                size: 13
                                color: Theme.secondaryText
                            }
                            Text {
                                objectName: "start-task-outcome"
                                text: root.conversation.taskEditor.outcomeText
                                textFormat: Text.PlainText
                                font: Theme.font("caption")
                                color: Theme.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }

    // Jump to the newest message when the reader has scrolled away from it.
    AbstractButton {
        id: jumpButton
        objectName: "jump-to-latest"
        visible: root.conversation.showsJumpButton && !root.conversation.showsStartView
        anchors.horizontalCenter: list.horizontalCenter
        anchors.bottom: list.bottom
        anchors.bottomMargin: 14
        width: 36
        height: 36
        Accessible.name: qsTr("Jump to latest message")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Jump to latest message")
        ToolTip.delay: 600
        onClicked: root.conversation.jumpToLatest()
        contentItem: Item {}
        background: Rectangle {
            radius: 18
            color: "white"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.07)
            Icon {
                anchors.centerIn: parent
                name: "arrow.down"
                size: 14
                color: "#1c1c1e"
                opacity: 0.82
            }
        }
    }

    Item {
        id: composerHolder
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: composerView.height + 13
        ComposerView {
            id: composerView
            composer: root.conversation.composer
            width: Math.min(764, parent.width - 52)
            x: (parent.width - width) / 2
            y: 10
        }
    }

    // Over everything of the conversation while the store presents it.
    // Made the first time it is presented.
    Loader {
        anchors.fill: parent
        z: 10
        active: root.conversation.shipIt.presented || status === Loader.Ready
        sourceComponent: Component {
            ShipItModalView { shipIt: root.conversation.shipIt }
        }
    }

    // ---- one row per message, drawn by the body its kind asks for ------------------------------

    Component {
        id: messageRow

        Item {
            id: row

            required property string messageId
            required property string kind
            required property string authorName
            required property string authorRole
            required property string avatarStyle
            required property string avatarURL
            required property bool authorIsAgent
            required property bool isCoordinator
            required property string text
            required property string timeText
            required property string timeAccessibleText
            required property string runState
            required property string toolName
            required property bool showsText
            required property bool showsWorkingRing
            required property string workedDuration
            required property string delivery
            required property string deliveryText
            required property int topPadding
            required property var attachmentNames
            required property var attachments
            required property var reactions
            required property string eventActor
            required property string eventVerb
            required property var eventAgents
            required property string eventDestination
            required property string authorizationProvider
            required property string authorizationAgent
            required property string authorizationStatus
            required property bool authorizationIsDrive
            required property string authorizationFolderText
            required property bool authorizationActionAvailable
            required property string authorizationActionReason
            required property bool authorizationCanDisconnect
            required property bool hasMentions
            required property string styledText
            readonly property bool isStructured: kind === "structuredAgentMessage"

            readonly property real column: root.columnWidth
            readonly property real columnX: (width - column) / 2

            width: list.width
            height: topPadding + body.height + (reactionRow.visible ? reactionRow.height + 9 : 0)

            Loader {
                id: body
                x: row.columnX
                y: row.topPadding
                width: row.column
                sourceComponent: {
                    switch (row.kind) {
                    case "userMessage": return userMessage
                    case "publicUserBubble": return publicBubble
                    case "prompt": return promptCard
                    case "renameEvent": return renameEvent
                    case "membershipEvent": return membershipEvent
                    case "systemEvent": return systemEvent
                    case "authorization": return authorizationCard
                    default: return agentMessage
                    }
                }
            }

            Row {
                id: reactionRow
                visible: row.reactions.length > 0
                x: row.columnX + 44
                y: body.y + body.height + 9
                spacing: 8
                Repeater {
                    model: row.reactions
                    delegate: Rectangle {
                        required property string modelData
                        height: 27
                        width: reactionText.implicitWidth + 20
                        radius: 13.5
                        color: "white"
                        border.width: 1
                        border.color: Qt.rgba(0, 0, 0, 0.06)
                        Text {
                            id: reactionText
                            anchors.centerIn: parent
                            text: parent.modelData
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(12, "regular")
                            color: "#3a3a3c"
                        }
                    }
                }
            }

            // The agent's (or another person's) message: avatar, header and a card that fills
            // as the answer streams in.
            Component {
                id: agentMessage
                Row {
                    x: 4
                    spacing: 10
                    Item {
                        width: 30
                        height: 30
                        MemberAvatar {
                            anchors.centerIn: parent
                            name: row.authorName
                            isAgent: row.authorIsAgent
                            avatarStyle: row.avatarStyle
                            avatarURL: row.avatarURL
                            size: 30
                            working: row.showsWorkingRing
                        }
                    }
                    Column {
                        id: agentColumn
                        width: Math.min(row.isCoordinator || row.isStructured ? 676 : 563,
                                        row.column - 44)
                        spacing: 9
                        Row {
                            height: 22
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.authorName
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(15, "semibold")
                                color: Theme.primaryText
                            }
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: row.isCoordinator || row.isStructured ? "wand.and.stars"
                                                                            : "shippingbox"
                                size: 11
                                color: row.isCoordinator || row.isStructured
                                       ? Qt.rgba(1, 0.58, 0, 0.48)
                                       : Qt.rgba(0.69, 0.32, 0.87, 0.44)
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
                        RowCard {
                            width: parent.width
                            height: Math.max(cardContent.implicitHeight
                                             + (row.isStructured ? 32
                                                : row.isCoordinator ? 34 : 17), 56)
                            radius: 21
                            fillOpacity: 0.76
                            shadowOpacity: 0.018
                            Column {
                                id: cardContent
                                x: row.isStructured ? 18 : row.isCoordinator ? 17 : 16
                                y: row.isStructured ? 16 : row.isCoordinator ? 15 : 10
                                width: parent.width - 2 * x
                                spacing: 0
                                // Made for a structured answer only: most rows are plain text.
                                Loader {
                                    active: row.isStructured
                                    visible: active
                                    width: parent.width
                                    sourceComponent: Component {
                                        StructuredMarkdownBody {
                                            objectName: "message-body"
                                            text: row.text
                                        }
                                    }
                                }
                                // The text as one Text item would show it, in settled pieces and
                                // an open tail: a streamed answer lays out only its tail again.
                                Column {
                                    objectName: "message-body"
                                    readonly property string text: row.text
                                    visible: row.showsText && !row.isStructured
                                    width: parent.width

                                    SettledTextModel {
                                        id: settledText
                                        text: row.isStructured ? "" : row.text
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
                                            lineHeight: 1.2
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
                                        font.family: root.bodyFamily
                                        font.pixelSize: 14
                                        lineHeight: 1.2
                                        color: Theme.primaryText
                                        opacity: 0.92
                                    }
                                }
                                // Made only while the agent is waiting: most rows never are.
                                Loader {
                                    active: row.runState === "waiting"
                                    visible: active
                                    sourceComponent: Component {
                                        Row {
                                            objectName: "waiting-indicator"
                                            height: 16
                                            spacing: 5
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: qsTr("Waiting for the agent")
                                            Repeater {
                                                model: 3
                                                delegate: Rectangle {
                                                    required property int index
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    width: 5
                                                    height: 5
                                                    radius: 2.5
                                                    color: Theme.tertiaryText
                                                    opacity: 0.45
                                                    SequentialAnimation on opacity {
                                                        running: row.runState === "waiting"
                                                                 && !Theme.reduceMotion
                                                        loops: Animation.Infinite
                                                        PauseAnimation { duration: index * 267 }
                                                        NumberAnimation { to: 0.78; duration: 400 }
                                                        NumberAnimation { to: 0.28; duration: 400 }
                                                        PauseAnimation { duration: 800 - index * 267 }
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                                // Made while a tool runs.
                                Loader {
                                    active: row.runState === "usingTool"
                                    visible: active
                                    sourceComponent: Component {
                                        Row {
                                            objectName: "tool-status"
                                            topPadding: row.showsText ? 8 : 0
                                            spacing: 6
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: qsTr("Using %1").arg(row.toolName)
                                            Icon {
                                                name: "wrench.and.screwdriver"
                                                size: 10
                                                color: Theme.tertiaryText
                                            }
                                            Text {
                                                text: qsTr("Using")
                                                textFormat: Text.PlainText
                                                font: Theme.roundedFont(13, "regular")
                                                color: Theme.tertiaryText
                                            }
                                            Text {
                                                text: row.toolName
                                                textFormat: Text.PlainText
                                                elide: Text.ElideMiddle
                                                width: Math.min(implicitWidth, cardContent.width - 80)
                                                font: Theme.roundedFont(13, "medium")
                                                color: Theme.secondaryText
                                            }
                                        }
                                    }
                                }
                                Text {
                                    visible: row.workedDuration.length > 0
                                    topPadding: 8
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
                                        Item {
                                            height: agentAttachments.height + 10
                                            AttachmentList {
                                                id: agentAttachments
                                                y: 10
                                                width: parent.width
                                                attachments: row.attachments
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The signed-in person's own message, on the right in the accent bubble.
            Component {
                id: userMessage
                Item {
                    width: row.column
                    height: Math.max(userColumn.height, 30)
                    Column {
                        id: userColumn
                        anchors.right: userAvatar.left
                        anchors.rightMargin: 10
                        width: Math.min(563, row.column - 100)
                        spacing: 9
                        Row {
                            anchors.right: parent.right
                            height: 22
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.authorName
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(15, "semibold")
                                color: Theme.primaryText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.authorRole
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(14, "regular")
                                color: Theme.secondaryText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.timeText
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(13, "regular")
                                color: Theme.tertiaryText
                                Accessible.name: row.timeAccessibleText
                            }
                        }
                        Rectangle {
                            anchors.right: parent.right
                            width: Math.min(parent.width, userText.implicitWidth + 32)
                            height: userText.implicitHeight + 24
                            radius: 19
                            color: Theme.tiffanyBlueFill
                            Text {
                                id: userText
                                objectName: "message-body"
                                x: 16
                                y: 12
                                width: Math.min(implicitWidth, userColumn.width - 32)
                                // Mentions as chips, styled over escaped text; else plain.
                                text: row.hasMentions ? row.styledText : row.text
                                textFormat: row.hasMentions ? Text.StyledText : Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: root.bodyFamily
                                font.pixelSize: 14
                                lineHeight: 1.2
                                color: Theme.tiffanyBlueForeground
                            }
                        }
                        AttachmentList {
                            anchors.right: parent.right
                            visible: row.attachmentNames.length > 0
                            width: Math.min(260, parent.width)
                            attachments: row.attachmentNames.length > 0 ? row.attachments : []
                        }
                        Row {
                            objectName: "delivery"
                            anchors.right: parent.right
                            visible: row.deliveryText.length > 0
                            spacing: 8
                            Text {
                                text: row.deliveryText
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(12, "medium")
                                color: row.delivery === "failed" ? "#c0392b" : Theme.tertiaryText
                            }
                            Text {
                                visible: row.delivery === "failed"
                                text: qsTr("Try again")
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(12, "semibold")
                                color: Theme.primaryText
                                Accessible.role: Accessible.Button
                                Accessible.name: qsTr("Send again")
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: root.conversation.retryDelivery(row.messageId)
                                }
                            }
                        }
                    }
                    MemberAvatar {
                        id: userAvatar
                        anchors.right: parent.right
                        name: row.authorName
                        isAgent: false
                        avatarStyle: row.avatarStyle
                        avatarURL: row.avatarURL
                        size: 30
                    }
                }
            }

            // The compact bubble of a public channel.
            Component {
                id: publicBubble
                Item {
                    width: row.column
                    height: bubble.height + (publicDelivery.visible ? publicDelivery.height + 4 : 0)
                    Rectangle {
                        id: bubble
                        anchors.right: parent.right
                        width: Math.min(470, bubbleText.implicitWidth + 34, row.column - 60)
                        height: bubbleText.implicitHeight + 26
                        radius: 19
                        color: Theme.tiffanyBlueFill
                        Text {
                            id: bubbleText
                            objectName: "message-body"
                            x: 17
                            y: 13
                            width: parent.width - 34
                            text: row.hasMentions ? row.styledText : row.text
                            textFormat: row.hasMentions ? Text.StyledText : Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: root.bodyFamily
                            font.pixelSize: 14
                            lineHeight: 1.25
                            color: Theme.tiffanyBlueForeground
                        }
                    }
                    Text {
                        id: publicDelivery
                        anchors.right: parent.right
                        anchors.top: bubble.bottom
                        anchors.topMargin: 4
                        visible: row.deliveryText.length > 0
                        text: row.deliveryText
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(12, "medium")
                        color: row.delivery === "failed" ? "#c0392b" : Theme.tertiaryText
                    }
                }
            }

            // A request that opens agent work: its own text, in a centred card.
            Component {
                id: promptCard
                Item {
                    width: row.column
                    height: promptCardBody.height
                    RowCard {
                        id: promptCardBody
                        x: Math.max((parent.width - width) / 2 - 12, 0)
                        width: Math.min(697, parent.width)
                        height: Math.max(promptText.implicitHeight + 24, 72)
                        radius: 21
                        fillOpacity: 0.76
                        shadowOpacity: 0.018
                        Text {
                            id: promptText
                            objectName: "message-body"
                            x: 19
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 38
                            text: row.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: root.bodyFamily
                            font.pixelSize: 14
                            lineHeight: 1.2
                            color: Theme.primaryText
                        }
                    }
                }
            }

            Component {
                id: renameEvent
                Item {
                    width: row.column
                    height: 26
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 9
                        MemberAvatar {
                            name: row.authorName.length > 0 ? row.authorName : "velnor"
                            isAgent: row.authorName.length === 0 || row.authorIsAgent
                            avatarStyle: row.avatarStyle.length > 0 ? row.avatarStyle : "neutral"
                            avatarURL: row.avatarURL
                            size: 26
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Renamed this channel to")
                            textFormat: Text.PlainText
                            font.family: root.bodyFamily
                            font.pixelSize: 14
                            color: Theme.primaryText
                            opacity: 0.88
                        }
                        Rectangle {
                            height: 26
                            width: pillText.implicitWidth + 18
                            radius: 8
                            color: "white"
                            border.width: 1
                            border.color: Qt.rgba(0, 0, 0, 0.07)
                            Text {
                                id: pillText
                                anchors.centerIn: parent
                                text: row.text
                                textFormat: Text.PlainText
                                font.family: "monospace"
                                font.pixelSize: 13
                                color: "#1c1c1e"
                            }
                        }
                    }
                }
            }

            Component {
                id: membershipEvent
                Item {
                    width: row.column
                    height: eventLine.height
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.text + ", " + row.timeText
                    Row {
                        id: eventLine
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        Text {
                            text: row.eventActor
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, "semibold")
                            color: Theme.primaryText
                            opacity: 0.9
                        }
                        Text {
                            text: row.eventVerb
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, "regular")
                            color: Theme.secondaryText
                        }
                        Repeater {
                            model: row.eventAgents
                            delegate: Text {
                                required property string modelData
                                text: modelData
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(13, "regular")
                                color: Theme.primaryText
                                opacity: 0.9
                            }
                        }
                        Text {
                            text: row.eventDestination
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, "regular")
                            color: Theme.secondaryText
                        }
                        Text {
                            text: row.timeText
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, "regular")
                            color: Theme.tertiaryText
                        }
                    }
                }
            }

            Component {
                id: systemEvent
                Item {
                    width: row.column
                    height: systemRow.height
                    Row {
                        id: systemRow
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        Text {
                            objectName: "message-body"
                            width: Math.min(implicitWidth, row.column - 120)
                            text: row.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            font: Theme.roundedFont(13, "medium")
                            color: Theme.secondaryText
                        }
                        Text {
                            text: row.timeText
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, "regular")
                            color: Theme.tertiaryText
                        }
                    }
                }
            }

            // An agent asks to be authorized for a provider: the card names the message's own
            // provider and agent, and claims nothing about the authorization's state.
            Component {
                id: authorizationCard
                Row {
                    x: 4
                    spacing: 10
                    Item { width: 30; height: 1 }
                    RowCard {
                        width: Math.min(525, row.column - 44)
                        height: Math.max(authColumn.implicitHeight + 26, 80)
                        radius: 21
                        fillOpacity: 0.76
                        shadowOpacity: 0.018
                        Column {
                            id: authColumn
                            x: 16
                            y: 13
                            width: parent.width - 32
                            spacing: 10
                            Text {
                                width: parent.width
                                text: row.authorizationProvider.length > 0
                                      ? qsTr("Authorize %1 for %2").arg(row.authorizationProvider)
                                                                   .arg(row.authorizationAgent)
                                      : qsTr("Authorize for %1").arg(row.authorizationAgent)
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.roundedFont(15, "semibold")
                                color: Theme.primaryText
                            }
                            Text {
                                objectName: "message-body"
                                width: parent.width
                                text: row.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.roundedFont(14, "regular")
                                color: Theme.secondaryText
                            }
                            // The folder button: authorizes the drive, or says why it cannot;
                            // "Disconnect" in its context menu while the drive is authorized.
                            AbstractButton {
                                id: folderButton
                                objectName: "authorization-button"
                                width: Math.min(308, parent.width)
                                height: 41
                                enabled: row.authorizationActionAvailable
                                opacity: enabled ? 1 : 0.55
                                Accessible.role: Accessible.Button
                                Accessible.name: row.authorizationFolderText + ", "
                                                 + row.authorizationStatus
                                Accessible.description: row.authorizationActionReason
                                ToolTip.visible: hovered && row.authorizationActionReason.length > 0
                                ToolTip.text: row.authorizationActionReason
                                ToolTip.delay: 600
                                HoverHandler { id: folderHover }
                                scale: folderHover.hovered && enabled ? 1.02 : 1
                                onClicked: root.conversation.authorizeFromCard(row.messageId)
                                background: Rectangle {
                                    radius: 20.5
                                    color: Theme.frost(0.82)
                                    border.width: 1
                                    border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.1512)
                                                               : Qt.rgba(1, 1, 1, 0.54)
                                }
                                contentItem: Item {
                                    Row {
                                        x: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 7
                                        Icon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: row.authorizationIsDrive ? "externaldrive.fill"
                                                                           : "link"
                                            size: 14
                                            color: Theme.primaryText
                                        }
                                        Text {
                                            objectName: "authorization-folder"
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.min(implicitWidth, folderButton.width
                                                            - statusPill.width - 70)
                                            elide: Text.ElideMiddle
                                            text: row.authorizationFolderText
                                            textFormat: Text.PlainText
                                            font: Theme.roundedFont(13, "medium")
                                            color: Theme.primaryText
                                        }
                                        Icon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "arrow.up.right"
                                            size: 10
                                            color: Theme.secondaryText
                                        }
                                    }
                                    Rectangle {
                                        id: statusPill
                                        objectName: "authorization-status"
                                        anchors.right: parent.right
                                        anchors.rightMargin: 7
                                        anchors.verticalCenter: parent.verticalCenter
                                        height: 27
                                        width: statusText.implicitWidth + 16
                                        radius: 13.5
                                        color: row.authorizationStatus === "Authorized"
                                               ? Theme.authorizedFill : Theme.frost(0.72)
                                        Text {
                                            id: statusText
                                            anchors.centerIn: parent
                                            text: row.authorizationStatus
                                            textFormat: Text.PlainText
                                            font: Theme.roundedFont(11, "semibold")
                                            color: row.authorizationStatus === "Authorized"
                                                   ? Theme.authorizedGreen : Theme.primaryText
                                        }
                                    }
                                }
                                TapHandler {
                                    acceptedButtons: Qt.RightButton
                                    onTapped: if (row.authorizationCanDisconnect) folderMenu.popup()
                                }
                                PopupLoader {
                                    id: folderMenu
                                    Menu {
                                        MenuItem {
                                            text: qsTr("Disconnect")
                                            onTriggered: root.conversation.disconnectDrive()
                                        }
                                    }
                                }
                            }
                            Text {
                                objectName: "authorization-reason"
                                visible: row.authorizationActionReason.length > 0
                                width: parent.width
                                text: row.authorizationActionReason
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.roundedFont(12, "medium")
                                color: Theme.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
