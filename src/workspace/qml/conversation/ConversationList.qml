// The messages of the selected channel, newest at the bottom, one file per kind of row, with the
// "Stopped." line and the runtime notice at its foot. It follows the newest row while the reader
// is there and is walked by keyboard a row at a time; leaving it forward hands the keyboard to the
// composer, which the view places.
//
//   ConversationList { conversation: root.conversation; columnWidth: 878; columnShift: -46
//                      compact: false; onComposerFocusRequested: composer.focusInput(Qt.TabFocusReason) }
import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Velnor
import "../design"

ListView {
    id: list

    required property ConversationViewModel conversation
    required property real columnWidth
    required property real columnShift
    required property bool compact
    // Tab past the current row: the keyboard goes on to the composer.
    signal composerFocusRequested()

    Connections {
        target: list.conversation
        function onScrollToBottomRequested(animated) {
            if (animated)
                list.scrollToLast(Theme.threadFollowScrollMs)
            else
                list.pinToEnd()
        }
        // Another channel shows from the start of its list, as the first one did: nothing scrolls
        // it to its newest row. The rows kept ready beyond the screen follow once the first frame
        // is drawn.
        function onChannelOpened() {
            list.cacheBuffer = 0
            lastRowScroll.stop()
            glide.stop()
            list.pinPending = false
            list.pinsLastRow = false
            list.positionViewAtBeginning()
            cacheFill.restart()
            Qt.callLater(list.reportLastRow)
        }
    }

    Timer {
        id: cacheFill
        interval: 120
        onTriggered: list.cacheBuffer = 400
    }

    objectName: "conversation-list"
    clip: true
    spacing: 0
    model: list.conversation.messages
    boundsBehavior: Flickable.StopAtBounds
    // Only the rows on screen are made for the first frame; those kept ready above it follow.
    cacheBuffer: 0
    // No row is current: the list would make and keep the current row (the oldest) wherever
    // the reader is, and move its empty highlight towards it at 400 points a second, an
    // animation that in a long channel runs for hours. The keys scroll the list itself.
    currentIndex: -1
    // The list makes no row until it has a height: its parent sizes it once it is made, a side
    // at a time, and rows made for a height of its own would be made again. It opens where its
    // rows start; only a new message, or a streamed answer while the reader is at the newest
    // row, scrolls it.
    property bool placed: false
    displayMarginEnd: placed ? 0 : -1000000000
    function place() {
        placed = true
        Qt.callLater(reportLastRow)
        if (list.conversation.atBottom) {
            pinPending = false
            if (pinsLastRow)
                toLastRow()
            else
                toContentEnd()
        }
    }
    property bool completed: false
    Component.onCompleted: {
        completed = true
        if (height > 0)
            place()
        cacheFill.restart()
    }
    // Whether the last row is on screen, told to the view model as the row comes and goes: the
    // jump button and the following of a streamed answer go by it.
    function lastRowShown() {
        if (count === 0)
            return true
        const last = itemAtIndex(count - 1)
        // Not made yet: on screen only where the list stands at its end, laying it out.
        if (last === null)
            return atYEnd
        return last.y + last.height > contentY && last.y < contentY + height
    }
    function reportLastRow() {
        if (placed)
            list.conversation.isLastMessageVisible = lastRowShown()
    }
    onContentYChanged: Qt.callLater(reportLastRow)
    onCountChanged: Qt.callLater(reportLastRow)

    // The last message's row to the bottom edge inside an ease-out of `duration`, the foot
    // below it, as the jump's glide goes; the rows laid out on the way are pinned once it ends.
    NumberAnimation {
        id: lastRowScroll
        target: list
        property: "contentY"
        easing.type: Easing.OutQuad
        onFinished: {
            list.pinsLastRow = true
            list.pinToEnd()
        }
    }
    function scrollToLast(duration) {
        // The jump's glide is already on its way there; a second scroll of the position would
        // overwrite it every frame.
        if (glide.running)
            return
        lastRowScroll.stop()
        // The follow is the same ease whatever the desktop's motion setting.
        if (!placed || count === 0) {
            pinsLastRow = true
            pinToEnd()
            return
        }
        forceLayout()
        pinsLastRow = true
        // From far above, as in a long channel opened at its start, the list first jumps to a
        // screen above the end and eases that last screen: easing the whole way down would make
        // a new screen of rows at every frame, rows that flash by for a frame each. Once there,
        // the rows at the end are made, so the ease's end is where they really end.
        let to = Math.max(originY, lastRowEnd() - height)
        if (to - contentY > 2 * height) {
            contentY = to - height
            forceLayout()
            to = Math.max(originY, lastRowEnd() - height)
            // The rows made there told the list its end anew: the ease goes there, and pins
            // once it ends.
            pinPending = false
        }
        lastRowScroll.from = contentY
        lastRowScroll.to = to
        lastRowScroll.duration = duration
        lastRowScroll.start()
    }

    // By keyboard the conversation is a list of rows, as chat clients of this desktop have
    // it: Tab reaches the list on the current row (the newest one on screen the first time),
    // Up and Down move the current row and give it the focus, so a screen reader says it,
    // and Tab goes on to the current row's own controls, then to the composer; the other
    // rows' controls are not stops. Shift+Tab comes back the same way. The list stays where
    // the reader left it: nothing scrolls but the moves the reader makes.
    activeFocusOnTab: true
    // It carries the keys' description and no name of its own.
    Accessible.role: Accessible.List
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
            toContentEnd()
            list.conversation.atBottom = true
        } else if (!rowShown(index)) {
            positionViewAtIndex(index, ListView.Contain)
            list.conversation.atBottom = atYEnd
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
                toContentEnd()
                list.conversation.atBottom = true
            } else {
                contentY = enteredAt
            }
        }
        list.composerFocusRequested()
    }
    // Arriving by Tab or Shift+Tab: on the current row.
    onActiveFocusChanged: {
        if (activeFocus) {
            enteredAt = contentY
            enteredAtEnd = list.conversation.atBottom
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
        list.conversation.atBottom = atYEnd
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
            toContentEnd()
            list.conversation.atBottom = true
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
    // Where the pin holds the list: at the end of its content, the foot (the "Stopped." line, the
    // runtime notice, the bottom padding) in view, as the keyboard's End leaves it; or, once a
    // new message, a streamed answer or the jump button has brought the reader down, with the
    // last message's row at the bottom edge, the foot below it.
    property bool pinsLastRow: false
    function toContentEnd() {
        pinsLastRow = false
        positionViewAtEnd()
    }
    function toLastRow() {
        if (count > 0)
            positionViewAtIndex(count - 1, ListView.End)
        else
            positionViewAtEnd()
    }
    // Where the last message's row ends in the content; while it is not made, where the rows are
    // reckoned to end.
    function lastRowEnd() {
        const last = count > 0 ? itemAtIndex(count - 1) : null
        return last !== null ? last.y + last.height
                             : originY + contentHeight - (footerItem ? footerItem.height : 0)
    }
    // Going away from the newest row lets go of where the pin held it.
    Connections {
        target: list.conversation
        function onAtBottomChanged() {
            if (!list.conversation.atBottom)
                list.pinsLastRow = false
        }
    }
    function pinToEnd() {
        pinPending = true
        Qt.callLater(list.pinNow)
    }
    function pinNow() {
        if (!pinPending || glide.running)
            return
        pinPending = false
        if (pinsLastRow)
            toLastRow()
        else
            positionViewAtEnd()
    }
    // The jump to the newest message: eased out over 0.28 s to where the last message's row is
    // reckoned to meet the bottom edge, then placed exactly, as rows not made yet are only
    // estimated.
    function glideToEnd() {
        // In place of the follow's scroll, which the jump also asks for.
        lastRowScroll.stop()
        pinsLastRow = true
        glide.to = Math.max(originY, lastRowEnd() - height)
        if (Math.abs(glide.to - contentY) < 0.5) {
            pinToEnd()
            return
        }
        glide.from = contentY
        glide.restart()
    }
    NumberAnimation {
        id: glide
        target: list
        property: "contentY"
        duration: 280
        easing.type: Easing.OutCubic
        onStopped: {
            list.pinPending = false
            if (list.pinsLastRow)
                list.toLastRow()
            else
                list.positionViewAtEnd()
        }
    }
    Connections {
        target: list.Window.window
        function onAfterAnimating() { list.pinNow() }
    }
    // Growth at the end of its own is not followed: only a new message and a streamed answer
    // bring the reader down to it. That is the foot's growth (the "Stopped." line, the runtime
    // notice), and the newest row's once it has been drawn (its "Worked for" line as its run
    // ends), the rows above it staying where they were. Rows that are made, lay out or grow above
    // still keep the list at its end, and so does an end that shrinks.
    property real rowsExtent: 0
    property real footExtent: 0
    property Item endRow: null
    property real endRowTop: 0
    property real endRowHeight: 0
    // The newest row has been drawn as it stands: what it grows by from then on is its own.
    property bool endRowDrawn: false
    Connections {
        target: list.Window.window
        function onAfterAnimating() {
            list.endRowDrawn = list.endRow !== null && list.count > 0
                               && list.endRow === list.itemAtIndex(list.count - 1)
        }
    }
    onContentHeightChanged: {
        const foot = footerItem ? footerItem.height : 0
        const rows = contentHeight - foot
        const footGrewAlone = Math.abs(rows - rowsExtent) < 0.01 && foot > footExtent
        const last = count > 0 ? itemAtIndex(count - 1) : null
        const endRowGrewAlone = last !== null && last === endRow && endRowDrawn
                                && Math.abs(last.y - endRowTop) < 0.01
                                && last.height > endRowHeight + 0.01 && foot >= footExtent - 0.01
        if (last !== endRow)
            endRowDrawn = false
        endRow = last
        endRowTop = last ? last.y : 0
        endRowHeight = last ? last.height : 0
        rowsExtent = rows
        footExtent = foot
        if (list.conversation.atBottom && !lastRowScroll.running) {
            // The end moved on below the reader, who no longer stands at it: a later layout
            // does not pull the list down to it either. A foot that grows under the last row
            // held at the bottom edge leaves the reader where they stand.
            if (endRowGrewAlone || (footGrewAlone && !pinsLastRow))
                list.conversation.atBottom = false
            else
                pinToEnd()
        }
        Qt.callLater(reportLastRow)
    }
    onHeightChanged: {
        if (completed && height > 0)
            place()
        Qt.callLater(reportLastRow)
    }
    // Only the reader's own scrolling moves the pin.
    onAtYEndChanged: if (moving || dragging) list.conversation.atBottom = atYEnd
    onMovementEnded: list.conversation.atBottom = atYEnd

    // One file per kind of row, chosen by the row's kind.
    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice {
            roleValue: ConversationViewModel.UserMessage
            UserMessageRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        DelegateChoice {
            roleValue: ConversationViewModel.PublicUserBubble
            PublicUserBubbleRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        DelegateChoice {
            roleValue: ConversationViewModel.Prompt
            PromptRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        DelegateChoice {
            roleValue: ConversationViewModel.StructuredAgentMessage
            StructuredAgentMessageRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        DelegateChoice {
            roleValue: ConversationViewModel.RenameEvent
            RenameEventRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        DelegateChoice {
            roleValue: ConversationViewModel.MembershipEvent
            MembershipEventRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        DelegateChoice {
            roleValue: ConversationViewModel.SystemEvent
            SystemEventRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        DelegateChoice {
            roleValue: ConversationViewModel.Authorization
            AuthorizationCardRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
        // An agent's or another person's message, and any kind this view does not know yet.
        DelegateChoice {
            AgentMessageRow { width: list.width; conversation: list.conversation; columnWidth: list.columnWidth; columnShift: list.columnShift }
        }
    }
    footer: Column {
        width: list.width
        bottomPadding: 24

        // Comes and goes with a fade, and the list makes and gives back its room with the same
        // settle.
        StoppedRunLine {
            opacity: list.conversation.showsStoppedLine ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: Theme.runTerminalSettleMs; easing.type: Easing.OutQuad }
            }
            height: list.conversation.showsStoppedLine ? 32 : 0
            Behavior on height {
                NumberAnimation { duration: Theme.runTerminalSettleMs; easing.type: Easing.OutQuad }
            }
            width: parent.width
            columnWidth: list.columnWidth
            columnShift: list.columnShift
        }

        // Made while shown: most channels never show it.
        Loader {
            active: list.conversation.showsRuntimeNotice
            visible: active
            width: parent.width
            sourceComponent: Component {
                Item {
                    height: runtimeNotice.height + 18
                    TruthStateNotice {
                        id: runtimeNotice
                        objectName: "runtime-notice"
                        x: (parent.width - width) / 2 + list.columnShift
                        y: 18
                        width: list.columnWidth
                        notice: list.conversation.runtimeNotice
                        onActionTriggered: list.conversation.retryAgentRun()
                    }
                }
            }
        }
    }
}
