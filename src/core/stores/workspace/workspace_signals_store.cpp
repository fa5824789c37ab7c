/*
 * Narrows a shared workspace store to the signals interface through a file-local adapter, which
 * passes observation, state reads, feature closure and the present instant straight on and holds
 * no state of its own.
 */
#include "core/stores/workspace/workspace_signals_store.h"

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreSignals final : public WorkspaceSignalsStore {
  public:
    explicit StoreSignals(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const override {
        return store_->closedReason(feature);
    }
    Timestamp currentDate() const override { return store_->currentDate(); }

  private:
    // Shared ownership keeps the store alive with the adapter; it must not be null, since calls go
    // through it unchecked.
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

std::shared_ptr<WorkspaceSignalsStore> WorkspaceSignalsStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreSignals>(std::move(store));
}

}  // namespace velnor
