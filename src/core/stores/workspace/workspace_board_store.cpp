#include "core/stores/workspace/workspace_board_store.h"

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreBoard final : public WorkspaceBoardStore {
  public:
    explicit StoreBoard(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    std::vector<WorkspaceMember> selectedChannelMembers() const override {
        return store_->selectedChannelMembers();
    }
    bool isAvailable(FeatureKey key) const override { return store_->isAvailable(key); }
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const override {
        return store_->closedReason(feature);
    }
    void moveIssueTask(std::string_view taskID, std::string_view columnID,
                       std::int64_t index) override {
        store_->moveIssueTask(taskID, columnID, index);
    }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

std::shared_ptr<WorkspaceBoardStore> WorkspaceBoardStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreBoard>(std::move(store));
}

}  // namespace velnor
