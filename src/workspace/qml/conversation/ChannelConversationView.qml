// The conversation of the selected channel: its messages above the composer, the start cards of
// an empty channel, the "Stopped." line, the runtime notice and the jump-to-latest button. It
// fills whatever its parent gives it; the view model holds every decision.
//
//   ChannelConversationView { anchors.fill: parent; conversation: session.conversation }
import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Velnor
import "../design"
import "../composer"

Item {
    id: root

    required property ConversationViewModel conversation
    readonly property bool compact: width < 940
    readonly property real columnWidth: Math.min(878, width - (compact ? 40 : 68))
    // Beside the detail column on a wide window, the list's column and the composer sit left of
    // the centre; a compact window centres them.
    readonly property real columnShift: compact ? 0 : -46
    readonly property real composerShift: compact ? 0 : -60

    implicitWidth: 900
    implicitHeight: 700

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
        // No row is current: the list would make and keep the current row (the oldest) wherever
        // the reader is, and move its empty highlight towards it at 400 points a second, an
        // animation that in a long channel runs for hours. The keys scroll the list itself.
        currentIndex: -1
        // The list makes no row until it has a height and has been placed where it opens (the
        // newest row): it would make the oldest rows first, for the top it starts at, and leave
        // them at once. Its parent sizes it once it is made, a side at a time.
        property bool placed: false
        displayMarginEnd: placed ? 0 : -1000000000
        function place() {
            placed = true
            if (root.conversation.atBottom) {
                pinPending = false
                positionViewAtEnd()
            }
        }
        property bool completed: false
        Component.onCompleted: {
            completed = true
            if (height > 0)
                place()
            cacheFill.restart()
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // By keyboard the conversation is a list of rows, as chat clients of this desktop have
        // it: Tab reaches the list on the current row (the newest one on screen the first time),
        // Up and Down move the current row and give it the focus, so a screen reader says it,
        // and Tab goes on to the current row's own controls, then to the composer; the other
        // rows' controls are not stops. Shift+Tab comes back the same way. The list stays where
        // the reader left it: nothing scrolls but the moves the reader makes.
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Conversation")
        Accessible.description: qsTr("Up and Down move between messages.")
        // The index of the current row; -1 until the keyboard first reaches the list.
        property int keyRow: -1
        function rowOf(item) {
            let inRow = item
            while (inRow && inRow.parent !== list.contentItem)
                inRow = inRow.parent
            return inRow && inRow.messageId !== undefined ? inRow : null
        }
        // The newest row whose top is on screen, for a list the keyboard reaches anew.
        function rowOnScreen() {
            for (let y = contentY + height - 1; y >= contentY; y -= 24) {
                const at = indexAt(width / 2, y)
                if (at >= 0) {
                    const item = itemAtIndex(at)
                    if (item && item.y >= contentY - 1)
                        return at
                    if (item && item.y + item.height <= contentY + height)
                        return at
                }
            }
            return count > 0 ? count - 1 : -1
        }
        function rowShown(index) {
            const item = itemAtIndex(index)
            return item !== null && item.y + item.height > contentY && item.y < contentY + height
        }
        function focusRow(index, reason) {
            if (index < 0 || index >= count) {
                list.forceActiveFocus(reason)
                return
            }
            keyRow = index
            if (index === count - 1 && reason !== Qt.TabFocusReason) {
                // The newest row: the list goes to its end, where it stays pinned.
                positionViewAtEnd()
                root.conversation.atBottom = true
            } else if (!rowShown(index)) {
                positionViewAtIndex(index, ListView.Contain)
                root.conversation.atBottom = atYEnd
            }
            const item = itemAtIndex(index)
            if (item)
                item.forceActiveFocus(reason)
        }
        function moveRow(delta) {
            if (count === 0)
                return
            movedByKeys = true
            const from = keyRow >= 0 && keyRow < count ? keyRow : rowOnScreen()
            focusRow(Math.max(0, Math.min(count - 1, from + delta)), Qt.OtherFocusReason)
        }
        // The first (or last) control of a row, or null when it has none.
        function controlOf(row, last) {
            let found = null
            for (let at = row.nextItemInFocusChain(true); at && at !== row; at = at.nextItemInFocusChain(true)) {
                if (rowOf(at) !== row)
                    break
                found = at
                if (!last)
                    break
            }
            return found
        }
        // Where the reader was when the keyboard came to the list: leaving it for the composer
        // puts the list back there (a control that Tab reached may have scrolled it), unless the
        // reader moved by keys in between.
        property real enteredAt: 0
        property bool enteredAtEnd: true
        property bool movedByKeys: false
        function leaveToComposer() {
            if (!movedByKeys) {
                if (enteredAtEnd) {
                    positionViewAtEnd()
                    root.conversation.atBottom = true
                } else {
                    contentY = enteredAt
                }
            }
            composerView.focusInput(Qt.TabFocusReason)
        }
        // Arriving by Tab or Shift+Tab: on the current row.
        onActiveFocusChanged: {
            if (activeFocus) {
                enteredAt = contentY
                enteredAtEnd = root.conversation.atBottom
                movedByKeys = false
            }
            if (activeFocus && Window.activeFocusItem === list && count > 0) {
                if (keyRow < 0 || keyRow >= count || !rowShown(keyRow))
                    keyRow = rowOnScreen()
                focusRow(keyRow, Qt.TabFocusReason)
            }
        }
        function scrollBy(dy) {
            if (contentHeight <= height)
                return
            contentY = Math.max(originY, Math.min(contentY + dy, originY + contentHeight - height))
            root.conversation.atBottom = atYEnd
        }
        // A control of a row that Tab reaches is scrolled into view.
        function reveal(item) {
            if (!item || item === list)
                return
            const inRow = rowOf(item)
            if (!inRow)
                return
            const shown = item.mapToItem(list, 0, 0, item.width, item.height)
            if (shown.y < 0)
                scrollBy(shown.y - 12)
            else if (shown.y + shown.height > height)
                scrollBy(shown.y + shown.height - height + 12)
        }
        // Tab keeps to the current row: a stop in another row is passed on, forward to the
        // composer and back to the current row. Arriving from outside the list on a row's
        // control (the focus chain may enter the list there), the keyboard lands on the current
        // row. A click on a control makes its row current.
        property Item lastFocus: null
        function insideList(item) {
            for (let at = item; at; at = at.parent)
                if (at === list)
                    return true
            return false
        }
        // A move of our own below is not an arrival: Qt may tell the item it moved away from
        // once more afterwards, which must read as coming from that item, not from outside.
        property bool steering: false
        function follow(item) {
            if (steering)
                return
            const came = lastFocus
            lastFocus = item
            steering = true
            try {
                steer(item, came)
            } finally {
                steering = false
            }
        }
        function steer(item, came) {
            const inRow = rowOf(item)
            if (!inRow)
                return
            if (inRow === item) {
                keyRow = inRow.index
                return
            }
            const reason = item.focusReason
            if (reason === Qt.MouseFocusReason) {
                keyRow = inRow.index
                return
            }
            if (!insideList(came)) {
                const current = keyRow >= 0 && keyRow < count && rowShown(keyRow) ? keyRow
                                                                                 : rowOnScreen()
                focusRow(current, reason === Qt.BacktabFocusReason ? Qt.BacktabFocusReason
                                                                   : Qt.TabFocusReason)
                return
            }
            if (inRow.index === keyRow)
                return
            // A control that keeps no reason came by the keyboard: past the current row going
            // forward, before it going back.
            if (reason === Qt.TabFocusReason || (reason === undefined && inRow.index > keyRow))
                leaveToComposer()
            else
                focusRow(keyRow, Qt.BacktabFocusReason)
        }
        Connections {
            target: list.Window.window
            function onActiveFocusItemChanged() {
                const item = list.Window.window.activeFocusItem
                list.follow(item)
                list.reveal(list.Window.window.activeFocusItem)
            }
        }
        Keys.onUpPressed: moveRow(-1)
        Keys.onDownPressed: moveRow(1)
        Keys.onTabPressed: (event) => {
            const row = rowOf(Window.activeFocusItem)
            const control = row ? controlOf(row, false) : null
            if (control)
                control.forceActiveFocus(Qt.TabFocusReason)
            else
                leaveToComposer()
        }
        Keys.onBacktabPressed: (event) => {
            // From the current row (or the list itself): to whatever comes before the list.
            let before = list.nextItemInFocusChain(false)
            if (before)
                before.forceActiveFocus(Qt.BacktabFocusReason)
        }
        Keys.onPressed: (event) => {
            if ([Qt.Key_PageUp, Qt.Key_PageDown, Qt.Key_Home, Qt.Key_End].includes(event.key))
                movedByKeys = true
            if (event.key === Qt.Key_PageUp)
                scrollBy(-height * 0.9)
            else if (event.key === Qt.Key_PageDown)
                scrollBy(height * 0.9)
            else if (event.key === Qt.Key_Home) {
                if (count > 0)
                    focusRow(0, Qt.OtherFocusReason)
                else
                    positionViewAtBeginning()
            } else if (event.key === Qt.Key_End) {
                if (count > 0)
                    focusRow(count - 1, Qt.OtherFocusReason)
                positionViewAtEnd()
                root.conversation.atBottom = true
            } else
                return
            event.accepted = true
        }

        // Stays at the newest row while the reader is there, also as rows lay out and grow.
        // The content's height changes while the list lays its rows out, so that pin waits for
        // the layout: it is made once the window has laid out the frame and before the frame is
        // drawn, so the frame shows the newest row (or, with no frame to come, once the events
        // at hand are handled). The list's own height comes from its anchors, never from its
        // layout: a new height is pinned at once, and the rows the list makes are the newest.
        property bool pinPending: false
        function pinToEnd() {
            pinPending = true
            Qt.callLater(list.pinNow)
        }
        function pinNow() {
            if (!pinPending)
                return
            pinPending = false
            positionViewAtEnd()
        }
        Connections {
            target: list.Window.window
            function onAfterAnimating() { list.pinNow() }
        }
        onContentHeightChanged: if (root.conversation.atBottom) pinToEnd()
        onHeightChanged: {
            if (completed && height > 0)
                place()
        }
        // Only the reader's own scrolling moves the pin.
        onAtYEndChanged: if (moving || dragging) root.conversation.atBottom = atYEnd
        onMovementEnded: root.conversation.atBottom = atYEnd

        // One file per kind of row, chosen by the row's kind.
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: ConversationViewModel.UserMessage
                UserMessageRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            DelegateChoice {
                roleValue: ConversationViewModel.PublicUserBubble
                PublicUserBubbleRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            DelegateChoice {
                roleValue: ConversationViewModel.Prompt
                PromptRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            DelegateChoice {
                roleValue: ConversationViewModel.StructuredAgentMessage
                StructuredAgentMessageRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            DelegateChoice {
                roleValue: ConversationViewModel.RenameEvent
                RenameEventRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            DelegateChoice {
                roleValue: ConversationViewModel.MembershipEvent
                MembershipEventRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            DelegateChoice {
                roleValue: ConversationViewModel.SystemEvent
                SystemEventRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            DelegateChoice {
                roleValue: ConversationViewModel.Authorization
                AuthorizationCardRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
            // An agent's or another person's message, and any kind this view does not know yet.
            DelegateChoice {
                AgentMessageRow { width: list.width; conversation: root.conversation; columnWidth: root.columnWidth; columnShift: root.columnShift }
            }
        }
        footer: Column {
            width: list.width
            bottomPadding: 24

            Item {
                objectName: "stopped-run-line"
                visible: root.conversation.showsStoppedLine
                width: parent.width
                height: visible ? 32 : 0
                Row {
                    x: (parent.width - root.columnWidth) / 2 + root.columnShift + 44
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
                            x: (parent.width - width) / 2 + root.columnShift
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
                        x: 22 + Math.max((parent.width - 44 - width) / 2, 0) + root.columnShift
                        y: Math.max(parent.height * 0.18, 60)
                        width: Math.min(878, parent.width - 44)
                        visible: root.conversation.startNotice.isLoading !== true
                        notice: root.conversation.startNotice
                    }
                    TruthStateLoadingRow {
                        x: 22 + Math.max((parent.width - 44 - width) / 2, 0) + root.columnShift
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
                        x: (parent.width - width) / 2 + root.columnShift
                        y: Math.max(parent.height * 0.18, 60)
                        width: Math.min(878, parent.width - 44)
                        spacing: 16

                    Flow {
                        id: startCardFlow
                        width: parent.width
                        spacing: 16

                        Repeater {
                            model: root.conversation.startCards
                            delegate: CapabilityGated {
                                id: slot
                                required property var model
                                // Offered, or dimmed with its reason, as the one capability gate says.
                                gate: model.gate
                                SoftGlassCard {
                                    id: card
                                    readonly property var entry: slot.model
                                    readonly property bool canPress: entry.available && !entry.pending
                                    readonly property bool pressed: press.pressed && canPress
                                    objectName: entry.id
                                    width: root.compact ? startCardFlow.width
                                                        : (startCardFlow.width - 16) / 2
                                    height: 132
                                    radius: 16
                                    fillOpacity: 0.94
                                    shadowOpacity: 0.03
                                    // Pressed: a touch smaller (not with reduced motion) and dimmer.
                                    scale: pressed && !Theme.reduceMotion ? 0.98 : 1
                                    opacity: pressed ? 0.86 : 1
                                    Behavior on scale {
                                        enabled: !Theme.reduceMotion
                                        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                                    }
                                    Behavior on opacity {
                                        enabled: !Theme.reduceMotion
                                        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                                    }
                                    Accessible.role: slot.announcedAsButton ? Accessible.Button : Accessible.StaticText
                                    Accessible.name: entry.accessibleName
                                    Accessible.description: entry.accessibleHint
                                    activeFocusOnTab: true
                                    Keys.onSpacePressed: if (canPress)
                                                             root.conversation.activateStartCard(entry.id)
                                    Keys.onReturnPressed: if (canPress)
                                                              root.conversation.activateStartCard(entry.id)
                                    // The invite card has the focus again once the page it opened
                                    // closes; the create card once the editor closes.
                                    Connections {
                                        target: root.conversation
                                        function onStartCardFocusRequested(cardID) {
                                            if (cardID === card.entry.id)
                                                card.forceActiveFocus()
                                        }
                                    }
                                    Connections {
                                        target: root.conversation.taskEditor
                                        function onCardFocusRequested() {
                                            if (card.entry.id === "start-card-create-task")
                                                Qt.callLater(card.forceActiveFocus)
                                        }
                                    }
                                    HoverHandler { id: hover }
                                    MouseArea {
                                        id: press
                                        anchors.fill: parent
                                        enabled: card.canPress
                                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                        onClicked: root.conversation.activateStartCard(card.entry.id)
                                    }
                                    // The outline: stronger while pressed, faint under the pointer.
                                    Rectangle {
                                        objectName: "start-card-outline"
                                        anchors.fill: parent
                                        radius: 16
                                        color: "transparent"
                                        border.width: 1
                                        border.color: Theme.primaryText
                                        opacity: card.pressed ? 0.22 : (hover.hovered && card.canPress ? 0.14 : 0)
                                        Behavior on opacity {
                                            enabled: !Theme.reduceMotion
                                            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                                        }
                                    }
                                    FocusRing { shown: card.activeFocus; radius: 18 }

                                    Row {
                                        x: 18
                                        y: 16
                                        spacing: 12
                                        Icon {
                                            name: card.entry.symbol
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
                                                text: card.entry.title
                                                textFormat: Text.PlainText
                                                wrapMode: Text.Wrap
                                                font: Theme.font("cardTitle")
                                                color: Theme.primaryText
                                            }
                                            Text {
                                                width: parent.width
                                                text: card.entry.detail
                                                textFormat: Text.PlainText
                                                wrapMode: Text.Wrap
                                                font: Theme.font("caption")
                                                color: Theme.secondaryText
                                            }
                                            Text {
                                                objectName: "start-card-status"
                                                width: parent.width
                                                topPadding: 4
                                                visible: card.entry.statusText.length > 0
                                                text: card.entry.statusText
                                                textFormat: Text.PlainText
                                                wrapMode: Text.Wrap
                                                font: Theme.font("label")
                                                color: Theme.secondaryText
                                            }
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
                            // Compiled the first time the editor opens.
                            Component.onCompleted: setSource("StartTaskEditor.qml", {
                                editor: Qt.binding(() => root.conversation.taskEditor)
                            })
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
    // White on a soft shadow; it comes and goes scaling from 0.86 with a
    // fade, eased out over 0.18 s.
    Item {
        id: jumpHolder
        readonly property bool shown: root.conversation.showsJumpButton
                                      && !root.conversation.showsStartView
        anchors.horizontalCenter: list.horizontalCenter
        anchors.bottom: list.bottom
        anchors.bottomMargin: 14
        width: 36
        height: 36
        visible: opacity > 0
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.86
        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
        }
        Behavior on scale {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
        }
        SoftShadow {
            anchors.fill: parent
            radius: 18
            blur: 8
            offsetY: 3
            color: Theme.dark ? Qt.rgba(0, 0, 0, 0.4) : Qt.rgba(0, 0, 0, 0.1)
        }
        IconButton {
            id: jumpButton
            objectName: "jump-to-latest"
            anchors.fill: parent
            enabled: jumpHolder.shown
            raised: true
            // White; in the dark appearance the raised fill, where a white disc would hide the
            // light arrow.
            fillColor: Theme.dark ? Theme.raisedControlFill : "white"
            contentColor: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.82)
            symbol: "arrow.down"
            accessibleName: qsTr("Jump to latest message")
            onClicked: root.conversation.jumpToLatest()
        }
    }

    // Drawn just inside the list, which clips what lies outside it.
    Item {
        anchors.fill: list
        anchors.margins: 4
        visible: list.visible
        // The list itself: a row that has the focus draws its own ring.
        FocusRing {
            objectName: "conversation-focus-ring"
            shown: list.activeFocus && list.Window.activeFocusItem === list
            radius: 12
        }
    }

    Item {
        id: composerHolder
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // 10 above and 3 below, the whole raised by 13 (so it reaches 3 into the list's foot).
        height: 10 + composerView.height + 3
        ComposerView {
            id: composerView
            objectName: "conversation-composer"
            composer: root.conversation.composer
            width: Math.min(764, parent.width - 52)
            x: (parent.width - width) / 2 + root.composerShift
            y: 10 - 13
        }
    }

    // Over everything of the conversation while the store presents it.
    // Compiled and made the first time it is presented.
    Loader {
        anchors.fill: parent
        z: 10
        active: root.conversation.shipIt.presented || status === Loader.Ready
        Component.onCompleted: setSource("ShipItModalView.qml",
                                         { shipIt: Qt.binding(() => root.conversation.shipIt) })
    }
}
