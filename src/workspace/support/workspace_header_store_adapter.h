#pragma once

// The header's concern of the workspace store, as the store answers it. A thin forwarder, so the
// store's own header (which nearly every part of the core includes) stays as it is.

#include <memory>

#include "core/stores/workspace/workspace_header_store.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

class WorkspaceHeaderStoreAdapter final : public WorkspaceHeaderStore {
  public:
    explicit WorkspaceHeaderStoreAdapter(std::shared_ptr<WorkspaceStore> store)
        : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    const WorkspaceChannel* selectedChannel() const override { return store_->selectedChannel(); }
    ChannelIdentity channelIdentity(const WorkspaceChannel& channel) const override {
        return store_->channelIdentity(channel);
    }
    std::optional<WorkspaceMember> identityMember(const ChannelIdentity& identity) const override {
        return store_->identityMember(identity);
    }
    std::vector<WorkspaceMember> selectedChannelMembers() const override {
        return store_->selectedChannelMembers();
    }
    std::optional<AgentRunActivity> activeRunForAgent(
        const std::optional<Uuid>& agentID) const override {
        return store_->activeRunForAgent(agentID);
    }
    bool isNewMessageActive() const override { return store_->isNewMessageActive(); }
    bool motionEffectsActive() const override { return store_->motionEffectsActive(); }
    bool isOverlayPresented(WorkspaceOverlay overlay) const override {
        return store_->isOverlayPresented(overlay);
    }
    void setOverlayPresented(WorkspaceOverlay overlay, bool presented) override {
        store_->setOverlayPresented(overlay, presented);
    }
    void selectTab(WorkspaceTab tab) override { store_->selectTab(tab); }
    void setSidebarCollapsed(bool collapsed) override { store_->setSidebarCollapsed(collapsed); }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace velnor
