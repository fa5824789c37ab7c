import QtQuick
import Velnor
import "../conversation"
import "../design"

// The listener's notice on a card of its own, over every screen: texts from the iMessage bridge
// are not received because another program holds the webhook's port. It stays while that is so.
//
//   InboundListenerNoticeCard { viewModel: root.listenerNotice }
Rectangle {
    id: card

    required property InboundListenerNoticeViewModel viewModel

    objectName: "inbound-listener-notice"
    implicitWidth: 440
    implicitHeight: notice.implicitHeight + 32
    width: implicitWidth
    height: implicitHeight
    radius: 12
    color: Theme.detailPanelFill
    border.width: 1
    border.color: Theme.current.hairline(0.08)

    TruthStateNotice {
        id: notice

        x: 16
        y: 16
        width: card.width - 32
        notice: card.viewModel.notice
    }
}
