/*
 * Passes the store's ship-it state on to QML and keeps no copy of it: the getters ask the store
 * each time they are read. Two store aspects end in the same shipItChanged signal, which makes the
 * bindings read again.
 */
#include "workspace/viewmodels/conversation/ship_it_view_model.h"

#include "core/stores/workspace/truth_state.h"

namespace velnor {

ShipItViewModel::ShipItViewModel(std::shared_ptr<WorkspaceConversationStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    bridge_.attach(*store_);
    bridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::shipIt), this,
               &ShipItViewModel::shipItChanged);
    // reason() depends on the feature's availability, so the texts can change while the
    // confirmation stays open.
    bridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::capabilities), this,
               &ShipItViewModel::shipItChanged);
}

bool ShipItViewModel::presented() const {
    return store_->isShipItPresented();
}

AvailabilityReason ShipItViewModel::reason() const {
    // The workspace may close the feature; open, there is still no ship operation to run.
    return store_->availability(FeatureKey::shipIt)
        .reasonWhenClosed()
        .value_or(AvailabilityReason::notLaunched);
}

QString ShipItViewModel::subtitle() const {
    return QString::fromStdString(truth_state::unavailableHint(reason()));
}

QString ShipItViewModel::confirmHelp() const {
    return QString::fromStdString(truth_state::unavailableHelp("Ship It", reason()));
}

QString ShipItViewModel::confirmHint() const {
    return QString::fromStdString(truth_state::unavailableHint(reason()));
}

void ShipItViewModel::dismiss() {
    // Nothing is emitted here: bindings on presented follow when the store announces the shipIt
    // aspect.
    store_->dismissShipIt();
}

}  // namespace velnor
