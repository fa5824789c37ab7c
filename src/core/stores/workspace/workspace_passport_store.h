#pragma once

// What the agent profile card and the agent passport read of the workspace store and ask of it:
// the agent presented or mounted, its runs, the runtime and the conversation seam, the features
// the capability snapshot closes, and the two things built over the whole store that both views
// share: the agents' figures and the "Message" action.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/models/agent_run_activity.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/stores/workspace/agent_message_action.h"
#include "core/stores/workspace/agent_statistics.h"
#include "core/stores/workspace/workspace_store_reading.h"
#include "core/stores/workspace/workspace_toast.h"

namespace velnor {

class WorkspaceStore;

class WorkspacePassportStore : public virtual WorkspaceStoreReading {
  public:
    // The profile card.
    virtual const std::optional<WorkspaceMember>& presentedAgentProfile() const = 0;
    virtual void setPresentedAgentProfile(std::optional<WorkspaceMember> member) = 0;
    virtual void setPresentedPassportAgent(std::optional<WorkspaceMember> member) = 0;
    // The passport.
    virtual std::optional<WorkspaceMember> mountedPassportAgent() const = 0;
    virtual void closeAgentPassport() = 0;
    virtual std::optional<AgentRunActivity> activeRunForAgent(
        const std::optional<Uuid>& agentID) const = 0;
    virtual const FeatureState<AgentRuntimeStatus>& agentRuntimeState() const = 0;
    virtual const std::optional<AgentConversationSeam>& agentConversationSeam() const = 0;
    virtual std::optional<AvailabilityReason> closedReason(FeatureKey feature) const = 0;
    virtual Timestamp currentDate() const = 0;
    virtual bool motionEffectsActive() const = 0;
    // Arming a skill for the selected channel's composer, or saying why it cannot be.
    virtual const std::optional<Uuid>& selectedChannelID() const = 0;
    virtual const std::optional<std::string>& pendingSkillID() const = 0;
    virtual void setPendingSkillID(std::optional<std::string> skillID) = 0;
    virtual void showToast(std::string message, ToastTone tone = ToastTone::confirmation) = 0;

    // The agents' figures over this store.
    virtual std::shared_ptr<AgentStatistics> makeStatistics() = 0;
    // The "Message" action of one agent over this store (AgentMessageAction::overStore).
    virtual std::shared_ptr<AgentMessageAction> messageAction(Uuid agentMemberID,
                                                              std::function<void()> onOpened,
                                                              std::function<void()> onChange) = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspacePassportStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
