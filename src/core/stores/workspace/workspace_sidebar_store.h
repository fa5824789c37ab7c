#pragma once

// What the channel sidebar reads of the workspace store and asks of it: the listed channels in
// their tree, how each is marked, and the channel commands of a row and of the sidebar's header.
// The workspace store implements it; the sidebar's view model depends on nothing more.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/channel_identity_resolution.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceSidebarStore : public virtual WorkspaceStoreReading {
  public:
    // The active space's channels under the filter and search text, sub-channels under their
    // parent.
    virtual std::vector<WorkspaceChannel> sidebarChannelTree() const = 0;
    // The same tree with the search text left out.
    virtual std::vector<WorkspaceChannel> unsearchedSidebarChannelTree() const = 0;
    virtual const std::optional<Uuid>& selectedChannelID() const = 0;
    virtual bool isPinned(const Uuid& channelID) const = 0;
    virtual bool isArchived(const Uuid& channelID) const = 0;
    // The newest of the channel's last activity and its messages: the recent order's key.
    virtual Timestamp latestActivity(const WorkspaceChannel& channel) const = 0;
    virtual ChannelIdentity channelIdentity(const WorkspaceChannel& channel) const = 0;
    virtual std::optional<WorkspaceMember> identityMember(
        const ChannelIdentity& identity) const = 0;
    virtual bool isNewMessageActive() const = 0;
    // The workspace's motion switch, off too where the launch holds all motion still.
    virtual bool motionEffectsActive() const = 0;

    virtual void setSidebarFilter(SidebarFilter filter) = 0;
    virtual void setSearchText(std::string text) = 0;
    virtual void openChannel(const Uuid& channelID) = 0;
    virtual void showNewMessage() = 0;
    virtual void setNewChannelPresented(bool presented) = 0;
    virtual void archiveChannel(const Uuid& channelID) = 0;
    virtual void unarchiveChannel(const Uuid& channelID) = 0;
    virtual void togglePin(const Uuid& channelID) = 0;
    virtual WorkspaceChannel addChannel(std::string_view name,
                                        std::optional<Uuid> parentID = std::nullopt) = 0;
    virtual WorkspacePersistResult persist() = 0;
};

}  // namespace velnor
