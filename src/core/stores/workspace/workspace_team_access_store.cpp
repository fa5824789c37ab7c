/*
 * Narrows a full workspace store to what the people and invite surfaces need, by passing each call
 * on to it. The adapter keeps no state of its own, so changes made through it show up for the
 * store's other users, and observers are registered with the store itself.
 */
#include "core/stores/workspace/workspace_team_access_store.h"

#include "core/stores/invite_composer_store.h"
#include "core/stores/people_access_store.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreTeamAccess final : public WorkspaceTeamAccessStore {
  public:
    explicit StoreTeamAccess(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    std::shared_ptr<PeopleAccessStore> peopleAccess() const override {
        return store_->peopleAccess();
    }
    bool isPeoplePresented() const override {
        return store_->isOverlayPresented(WorkspaceOverlay::people);
    }
    bool isInvitePresented() const override {
        return store_->isOverlayPresented(WorkspaceOverlay::invite);
    }
    void setInvitePresented(bool presented) override {
        store_->setOverlayPresented(WorkspaceOverlay::invite, presented);
    }
    std::shared_ptr<InviteComposerStore> makeInviteComposer(
        const TeamAccessCapabilities& capabilities) override {
        return store_->makeInviteComposer(capabilities);
    }
    void recordInvitationReceipts(const std::vector<InvitationReceipt>& receipts) override {
        store_->recordInvitationReceipts(receipts);
    }

  private:
    // Shared ownership keeps the store alive as long as the adapter. It is used without a null
    // check, so over() must be given a store.
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

// Each call makes a new adapter; two of them over one store differ as pointers but report the same
// state.
std::shared_ptr<WorkspaceTeamAccessStore> WorkspaceTeamAccessStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreTeamAccess>(std::move(store));
}

}  // namespace velnor
