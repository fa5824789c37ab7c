#pragma once

// What the header above a channel reads of the workspace store and asks of it: the selected
// channel and how it is shown, the tab, the full-page surfaces, the channel's members with the
// runs in progress, and the tab and sidebar commands. The workspace store implements it.

#include <optional>
#include <vector>

#include "core/models/agent_run_activity.h"
#include "core/models/channel_identity_resolution.h"
#include "core/models/workspace_tab.h"
#include "core/stores/workspace/workspace_secondary_pane.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceHeaderStore : public virtual WorkspaceStoreReading {
  public:
    virtual const WorkspaceChannel* selectedChannel() const = 0;
    virtual ChannelIdentity channelIdentity(const WorkspaceChannel& channel) const = 0;
    virtual std::optional<WorkspaceMember> identityMember(const ChannelIdentity& identity) const = 0;
    virtual std::vector<WorkspaceMember> selectedChannelMembers() const = 0;
    virtual std::optional<AgentRunActivity> activeRunForAgent(
        const std::optional<Uuid>& agentID) const = 0;
    virtual bool isNewMessageActive() const = 0;
    virtual bool motionEffectsActive() const = 0;
    virtual bool isOverlayPresented(WorkspaceOverlay overlay) const = 0;

    virtual void setOverlayPresented(WorkspaceOverlay overlay, bool presented) = 0;
    virtual void selectTab(WorkspaceTab tab) = 0;
    virtual void setSidebarCollapsed(bool collapsed) = 0;
};

}  // namespace velnor
