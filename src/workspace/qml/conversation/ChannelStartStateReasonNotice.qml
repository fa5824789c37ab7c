// In place of the message list when no conversation can start in the channel: the reason, in
// the standard truth-state notice across the whole width, 22 points in from the sides, or its
// loading row while the reason is being worked out.
//
//   ChannelStartStateReasonNotice { anchors.fill: list; conversation: root.conversation; columnShift: -46 }
import QtQuick
import Velnor

Item {
    id: reasonNotice

    required property ConversationViewModel conversation
    required property real columnShift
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
                    x: 22 + reasonNotice.columnShift
                    y: Math.max(reasonNotice.offeredHeight * 0.18, 60)
                    width: parent.width - 44
                    visible: reasonNotice.conversation.startNotice.isLoading !== true
                    notice: reasonNotice.conversation.startNotice
                }
                TruthStateLoadingRow {
                    x: 22 + reasonNotice.columnShift
                    y: Math.max(reasonNotice.offeredHeight * 0.18, 60)
                    width: parent.width - 44
                    visible: reasonNotice.conversation.startNotice.isLoading === true
                    row: reasonNotice.conversation.startNotice
                }
            }
        }
    }
}
