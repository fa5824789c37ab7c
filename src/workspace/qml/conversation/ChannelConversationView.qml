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
    // Beside the detail column on a wide window, the list's column and the composer sit left of
    // the centre; a compact window centres them.
    readonly property real columnShift: compact ? 0 : -46
    readonly property real composerShift: compact ? 0 : -60

    implicitWidth: 900
    implicitHeight: 700

    ConversationList {
        id: list
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerHolder.top
        visible: !root.conversation.showsStartView
        conversation: root.conversation
        columnWidth: root.columnWidth
        columnShift: root.columnShift
        compact: root.compact
        onComposerFocusRequested: composerView.focusInput(Qt.TabFocusReason)
    }

    // No conversation can start here: the reason, 22 points inside the list's column, where the
    // start cards would be.
    ChannelStartStateReasonNotice {
        anchors.fill: list
        conversation: root.conversation
        columnWidth: root.columnWidth
        columnShift: root.columnShift
        offeredHeight: root.height
    }

    // The start cards of an empty channel, at 18 % of the whole height but at least 60 points down.
    EmptyChannelStartView {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerHolder.top
        conversation: root.conversation
        compact: root.compact
        columnWidth: root.columnWidth
        columnShift: root.columnShift
        offeredHeight: root.height
    }

    // Jump to the newest message when the reader has scrolled away from it.
    ScrollToBottomButton {
        anchors.horizontalCenter: list.horizontalCenter
        anchors.bottom: list.bottom
        anchors.bottomMargin: 14
        shown: root.conversation.showsJumpButton && !root.conversation.showsStartView
        onClicked: {
            root.conversation.jumpToLatest()
            list.glideToEnd()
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
}
