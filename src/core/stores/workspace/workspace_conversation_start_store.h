#pragma once

// What a channel's conversation asks of the workspace store beside its conversation concern:
// whether the selected, empty channel may show its start view, the board-task road of the start
// view's editor (always through the mounted tenant's service, which checks the capability
// snapshot again), and the store's motion switch for the waiting dots. The workspace store
// answers it through a thin forwarder, so its own header stays as it is.

#include <memory>
#include <optional>

#include "core/navigation/tenant_presentation_state.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/channel_start_state.h"
#include "core/stores/workspace/workspace_task_creation.h"

namespace velnor {

class WorkspaceConversationStartStore {
  public:
    virtual ~WorkspaceConversationStartStore() = default;

    virtual ChannelStartStateDecision channelStartState() const = 0;
    virtual const std::optional<TenantPresentationState>& tenantPresentation() const = 0;
    // Mounted, a board to put tasks in, and the capability snapshot verified for the workspace.
    virtual FeatureAvailability workspaceTaskCreationAvailability() const = 0;
    virtual std::optional<WorkspaceTaskTarget> defaultWorkspaceTaskTarget() const = 0;
    virtual std::shared_ptr<WorkspaceTaskCreating> makeWorkspaceTaskService() = 0;
    virtual bool motionEffectsActive() const = 0;
};

}  // namespace velnor
