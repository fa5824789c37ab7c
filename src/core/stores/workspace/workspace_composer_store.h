#pragma once

// What the composer reads of the workspace store and asks of it: the selected channel, its
// members and pending attachments, the runs that block a send, the skill armed for the next
// message, the features it may offer, the focus an opened agent conversation hands it, the
// surfaces its slash commands open, and sending. The workspace store implements it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/agent_run_activity.h"
#include "core/models/message_mention.h"
#include "core/models/workspace_attachment.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/runtime/agent_direct_message_service.h"
#include "core/stores/workspace/workspace_secondary_pane.h"
#include "core/stores/workspace/workspace_store_reading.h"
#include "core/stores/workspace/workspace_toast.h"

namespace velnor {

class WorkspaceComposerStore : public virtual WorkspaceStoreReading {
  public:
    virtual const std::optional<Uuid>& selectedChannelID() const = 0;
    virtual const std::vector<WorkspaceMember>& members() const = 0;
    virtual Timestamp currentDate() const = 0;
    virtual const std::map<Uuid, AgentRunActivity>& activeAgentRuns() const = 0;  // by run
    virtual const std::optional<std::string>& pendingSkillID() const = 0;
    virtual bool isAvailable(FeatureKey key) const = 0;
    // Where an opened agent conversation leaves its focus request for the composer.
    virtual const std::shared_ptr<AgentDirectMessageService>& agentDirectMessageService() const = 0;
    // Always clears the service's request; returns it only while it may still be acted on.
    virtual std::optional<AgentComposerFocusRequest> takeAgentComposerFocusRequest(
        AgentDirectMessageService& service) = 0;

    // Posts `text` with the pending attachments into the selected channel; none when refused.
    virtual std::optional<WorkspaceMessage> sendMessage(
        std::string text, const std::vector<MessageMention>& mentions = {},
        std::optional<std::string> skillID = std::nullopt) = 0;
    // Adds the file URLs not pending yet, says what it added and saves; returns what was added.
    virtual std::vector<WorkspaceAttachment> addAttachments(
        const std::vector<std::string>& urls) = 0;
    virtual void removeAttachment(const Uuid& id) = 0;
    virtual void setPendingSkillID(std::optional<std::string> skillID) = 0;
    virtual void stopAgentRun() = 0;
    virtual void showToast(std::string message, ToastTone tone = ToastTone::confirmation) = 0;
    // The slash commands that open another surface.
    virtual void selectTab(WorkspaceTab tab) = 0;
    virtual void setNewChannelPresented(bool presented) = 0;
    virtual void setSearchPresented(bool presented) = 0;
    virtual void presentShipIt() = 0;
    virtual void setOverlayPresented(WorkspaceOverlay overlay, bool presented) = 0;
    virtual void setSettingsRequestedSection(std::optional<std::string> section) = 0;
    virtual void showAgentDirectory() = 0;
};

}  // namespace velnor
