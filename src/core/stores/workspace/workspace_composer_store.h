#pragma once

// What the composer reads of the workspace store and asks of it: the selected channel, its
// members and pending attachments, the runs that block a send, the skill armed for the next
// message, and sending. The workspace store implements it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/models/agent_run_activity.h"
#include "core/models/message_mention.h"
#include "core/models/workspace_attachment.h"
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

    // Posts `text` with the pending attachments into the selected channel; none when refused.
    virtual std::optional<WorkspaceMessage> sendMessage(
        std::string text, const std::vector<MessageMention>& mentions = {},
        std::optional<std::string> skillID = std::nullopt) = 0;
    virtual bool addAttachments(std::vector<WorkspaceAttachment> attachments) = 0;
    virtual void removeAttachment(const Uuid& id) = 0;
    virtual void setPendingSkillID(std::optional<std::string> skillID) = 0;
    virtual void stopAgentRun() = 0;
    virtual void showToast(std::string message, ToastTone tone = ToastTone::confirmation) = 0;
    // The slash commands that open another surface.
    virtual void selectTab(WorkspaceTab tab) = 0;
    virtual void setNewChannelPresented(bool presented) = 0;
    virtual void setSearchPresented(bool presented) = 0;
    virtual void presentShipIt() = 0;
};

}  // namespace velnor
