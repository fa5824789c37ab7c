/*
 * Holds the optional listener notice for QML and signals when it changes.
 */
#include "workspace/viewmodels/shell/inbound_listener_notice_view_model.h"

#include "workspace/viewmodels/conversation/truth_state_presentation.h"

namespace velnor {

InboundListenerNoticeViewModel::InboundListenerNoticeViewModel(QObject* parent)
    : QObject(parent) {}

QVariantMap InboundListenerNoticeViewModel::notice() const {
    return notice_ ? truthStateNoticeMap(*notice_) : QVariantMap();
}

// Notices are compared by value, so setting an equal one again raises no signal; std::nullopt
// clears the notice and makes shown() false.
void InboundListenerNoticeViewModel::setNotice(std::optional<TruthStateNotice> notice) {
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

}  // namespace velnor
