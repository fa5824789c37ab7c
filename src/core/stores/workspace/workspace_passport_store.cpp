#include "core/stores/workspace/workspace_passport_store.h"

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StorePassport final : public WorkspacePassportStore {
  public:
    explicit StorePassport(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    const std::optional<WorkspaceMember>& presentedAgentProfile() const override {
        return store_->presentedAgentProfile();
    }
    void setPresentedAgentProfile(std::optional<WorkspaceMember> member) override {
        store_->setPresentedAgentProfile(std::move(member));
    }
    void setPresentedPassportAgent(std::optional<WorkspaceMember> member) override {
        store_->setPresentedPassportAgent(std::move(member));
    }
    std::optional<WorkspaceMember> mountedPassportAgent() const override {
        return store_->mountedPassportAgent();
    }
    void closeAgentPassport() override { store_->closeAgentPassport(); }
    std::optional<AgentRunActivity> activeRunForAgent(
        const std::optional<Uuid>& agentID) const override {
        return store_->activeRunForAgent(agentID);
    }
    const FeatureState<AgentRuntimeStatus>& agentRuntimeState() const override {
        return store_->agentRuntimeState();
    }
    const std::optional<AgentConversationSeam>& agentConversationSeam() const override {
        return store_->agentConversationSeam();
    }
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const override {
        return store_->closedReason(feature);
    }
    Timestamp currentDate() const override { return store_->currentDate(); }
    bool motionEffectsActive() const override { return store_->motionEffectsActive(); }
    const std::optional<Uuid>& selectedChannelID() const override {
        return store_->selectedChannelID();
    }
    const std::optional<std::string>& pendingSkillID() const override {
        return store_->pendingSkillID();
    }
    void setPendingSkillID(std::optional<std::string> skillID) override {
        store_->setPendingSkillID(std::move(skillID));
    }
    void showToast(std::string message, ToastTone tone) override {
        store_->showToast(std::move(message), tone);
    }
    std::shared_ptr<AgentStatistics> makeStatistics() override {
        return std::make_shared<AgentStatistics>(store_);
    }
    std::shared_ptr<AgentMessageAction> messageAction(Uuid agentMemberID,
                                                      std::function<void()> onOpened,
                                                      std::function<void()> onChange) override {
        return AgentMessageAction::overStore(store_, agentMemberID, std::move(onOpened),
                                             std::move(onChange));
    }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

std::shared_ptr<WorkspacePassportStore> WorkspacePassportStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StorePassport>(std::move(store));
}

}  // namespace velnor
