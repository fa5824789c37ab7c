#pragma once

// What the window's frame reads of the workspace store and asks of it: the rail, the shell's
// menu and shortcuts, the main frame, the refresh button and the new-message canvas. Which tab,
// overlay and surface are in front, the sidebar's collapse, the toast, and the motion setting. The
// workspace store implements it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/navigation/tenant_presentation_state.h"
#include "core/stores/workspace/workspace_store_reading.h"
#include "core/stores/workspace/workspace_toast.h"

namespace velnor {

class WorkspacePresentationStore : public virtual WorkspaceStoreReading {
  public:
    // What a send without a channel says, from the new-message canvas and the composer alike.
    inline static const std::string kChooseChannelToast = "Choose a channel before sending";

    virtual const std::vector<WorkspaceChannel>& channels() const = 0;
    virtual const std::optional<Uuid>& selectedChannelID() const = 0;
    virtual const WorkspaceChannel* selectedChannel() const = 0;
    virtual bool isNewMessageActive() const = 0;
    // The unread messages of every channel, where the workspace counts them.
    virtual std::optional<std::int64_t> inboxUnreadCount() const = 0;
    virtual const std::optional<TenantPresentationState>& tenantPresentation() const = 0;
    virtual const std::optional<std::string>& toastMessage() const = 0;
    virtual bool motionEffectsActive() const = 0;
    virtual bool allowsFixtureContent() const = 0;
    // The number of people the new-message header shows (none: the icon alone).
    virtual std::optional<std::int64_t> newMessageParticipantCount() const = 0;
    // Who the new-message canvas offers to write to.
    virtual const std::vector<WorkspaceMember>& members() const = 0;
    virtual bool isRefreshing() const = 0;

    virtual void selectTab(WorkspaceTab tab) = 0;
    // The agent directory as the one full page.
    virtual void showAgentDirectory() = 0;
    // The people page as the one full page.
    virtual void showPeople() = 0;
    virtual void openChannel(const Uuid& channelID) = 0;
    virtual void showNewMessage() = 0;
    virtual void setNewChannelPresented(bool presented) = 0;
    virtual void setSearchPresented(bool presented) = 0;
    virtual void setSidebarCollapsed(bool collapsed) = 0;
    virtual void toggleSidebar() = 0;
    // Reloads the workspace from its backend; `done` is told whether every step ran and the
    // refresh was announced (false at once when no refresh started).
    virtual void refreshWorkspace(std::function<void(bool)> done = {}) = 0;
    virtual void showToast(std::string message, ToastTone tone = ToastTone::confirmation) = 0;
    // The tone of the toast shown (of the last one, while none is).
    virtual ToastTone toastTone() const = 0;
    // The rail's connector and plugin buttons open their pages in the secondary panel.
    virtual void openConnectorsFromRail() = 0;
    virtual void openExtensionsFromRail(ExtensionsTab tab) = 0;
    virtual WorkspaceChannel addChannel(std::string_view name,
                                        std::optional<Uuid> parentID = std::nullopt) = 0;
};

}  // namespace velnor
