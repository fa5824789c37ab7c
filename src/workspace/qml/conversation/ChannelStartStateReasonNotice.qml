// In place of the message list when no conversation can start in the channel: the reason, in
// the standard truth-state notice, or its loading row while the reason is being worked out. It
// stands in the list's own column (centred, then shifted) 22 points in from either side.
//
//   ChannelStartStateReasonNotice { anchors.fill: list; conversation: root.conversation
//                                   columnWidth: 878; columnShift: -46 }
import QtQuick
import Velnor

Item {
    id: reasonNotice

    required property ConversationViewModel conversation
    required property real columnWidth
    required property real columnShift
    // Where the list's column starts, as the message rows place it.
    readonly property real columnX: (width - columnWidth) / 2 + columnShift
    // The height the whole conversation is offered: the notice stands 18 % of it down.
    property real offeredHeight: height

    objectName: "start-state-notice"
    visible: reasonNotice.conversation.showsStartNotice
    // The notice is made while it shows.
    Loader {
        anchors.fill: parent
        active: reasonNotice.visible
        sourceComponent: Component {
            Item {
                TruthStateNotice {
                    objectName: "start-state-reason"
                    x: reasonNotice.columnX + 22
                    y: Math.max(reasonNotice.offeredHeight * 0.18, 60)
                    width: reasonNotice.columnWidth - 44
                    visible: reasonNotice.conversation.startNotice.isLoading !== true
                    notice: reasonNotice.conversation.startNotice
                }
                TruthStateLoadingRow {
                    x: reasonNotice.columnX + 22
                    y: Math.max(reasonNotice.offeredHeight * 0.18, 60)
                    width: reasonNotice.columnWidth - 44
                    visible: reasonNotice.conversation.startNotice.isLoading === true
                    row: reasonNotice.conversation.startNotice
                }
            }
        }
    }
}
