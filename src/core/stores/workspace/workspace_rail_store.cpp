/*
 * Adapts a whole workspace store to the few reads the rail needs, caching nothing: each call is
 * forwarded, so an answer is the store's at that moment.
 */
#include "core/stores/workspace/workspace_rail_store.h"

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreRail final : public WorkspaceRailStore {
  public:
    explicit StoreRail(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    // Registers with the store itself, so the callback gets the store's own announcements; none
    // are made here.
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    WorkspaceRailSelection railSelection() const override { return store_->railSelection(); }
    bool offersFileDownloads() const override {
        return store_->isAvailable(FeatureKey::fileDownload);
    }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

// `store` must not be null: it is first dereferenced by a later call, unchecked.
std::shared_ptr<WorkspaceRailStore> WorkspaceRailStore::over(std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreRail>(std::move(store));
}

}  // namespace velnor
