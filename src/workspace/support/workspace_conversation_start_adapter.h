#pragma once

// The conversation's start concern of the workspace store, as the store answers it. A thin
// forwarder, so the store's own header (which nearly every part of the core includes) stays as
// it is.

#include <memory>

#include "core/stores/workspace/workspace_conversation_start_store.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

class WorkspaceConversationStartAdapter final : public WorkspaceConversationStartStore {
  public:
    explicit WorkspaceConversationStartAdapter(std::shared_ptr<WorkspaceStore> store)
        : store_(std::move(store)) {}

    ChannelStartStateDecision channelStartState() const override {
        return store_->channelStartState();
    }
    const std::optional<TenantPresentationState>& tenantPresentation() const override {
        return store_->tenantPresentation();
    }
    FeatureAvailability workspaceTaskCreationAvailability() const override {
        return store_->workspaceTaskCreationAvailability();
    }
    std::optional<WorkspaceTaskTarget> defaultWorkspaceTaskTarget() const override {
        return store_->defaultWorkspaceTaskTarget();
    }
    std::shared_ptr<WorkspaceTaskCreating> makeWorkspaceTaskService() override {
        return store_->makeWorkspaceTaskService();
    }
    bool motionEffectsActive() const override { return store_->motionEffectsActive(); }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace velnor
