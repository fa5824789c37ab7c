/*
 * Narrows a shared workspace store to the spaces interface through a file-local adapter; ordering
 * and switching stay the store's work, and a callback registered here joins the store's own
 * observers.
 */
#include "core/stores/workspace/workspace_spaces_store.h"

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreSpaces final : public WorkspaceSpacesStore {
  public:
    explicit StoreSpaces(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    std::vector<WorkspaceSpace> orderedSpaces() const override { return store_->orderedSpaces(); }
    void switchToSpace(const Uuid& spaceID, bool announce) override {
        store_->switchToSpace(spaceID, announce);
    }

  private:
    // Shared ownership keeps the store alive with the adapter; it must not be null, since calls go
    // through it unchecked.
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

std::shared_ptr<WorkspaceSpacesStore> WorkspaceSpacesStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreSpaces>(std::move(store));
}

}  // namespace velnor
