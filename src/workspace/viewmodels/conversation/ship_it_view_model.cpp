#include "workspace/viewmodels/conversation/ship_it_view_model.h"

#include "core/stores/workspace/truth_state.h"

namespace velnor {

ShipItViewModel::ShipItViewModel(std::shared_ptr<WorkspaceConversationStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    bridge_.attach(*store_);
    bridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::shipIt), this,
               &ShipItViewModel::shipItChanged);
    bridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::capabilities), this,
               &ShipItViewModel::shipItChanged);
}

bool ShipItViewModel::presented() const {
    return store_->isShipItPresented();
}

std::optional<AvailabilityReason> ShipItViewModel::reason() const {
    return store_->availability(FeatureKey::shipIt).reasonWhenClosed();
}

QString ShipItViewModel::subtitle() const {
    const auto closed = reason();
    if (!closed)
        return QStringLiteral("Everything is ready and waiting for your confirm");
    return QString::fromStdString(truth_state::unavailableHint(closed));
}

QString ShipItViewModel::confirmHelp() const {
    return QString::fromStdString(truth_state::unavailableHelp("Ship It", reason()));
}

QString ShipItViewModel::confirmHint() const {
    return QString::fromStdString(truth_state::unavailableHint(reason()));
}

void ShipItViewModel::dismiss() {
    store_->dismissShipIt();
}

}  // namespace velnor
