#pragma once

// What the search overlay reads of the workspace store and asks of it: the channels the person
// may see with their messages and marks, the members, and opening a result. The workspace store
// implements it; workspace_search reads through it too.

#include <optional>
#include <string>
#include <vector>

#include "core/models/channel_identity_resolution.h"
#include "core/stores/workspace/message_search_index.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceSearchStore : public virtual WorkspaceStoreReading {
  public:
    virtual const std::vector<WorkspaceChannel>& channels() const = 0;
    virtual const std::vector<WorkspaceMember>& members() const = 0;
    virtual const std::vector<WorkspaceMessage>& messages(const Uuid& channelID) const = 0;
    // The folded message texts the search looks in, kept up to date with the messages.
    virtual MessageSearchIndex& messageSearchIndex() const = 0;
    virtual const std::optional<Uuid>& selectedChannelID() const = 0;
    virtual const WorkspaceChannel* selectedChannel() const = 0;
    // Whether the signed-in person may see the channel at all.
    virtual bool canView(const WorkspaceChannel& channel) const = 0;
    virtual WorkspaceMember effectiveIdentity() const = 0;
    virtual ChannelIdentity channelIdentity(const WorkspaceChannel& channel) const = 0;
    virtual std::optional<WorkspaceMember> identityMember(
        const ChannelIdentity& identity) const = 0;
    virtual Timestamp currentDate() const = 0;

    virtual void presentSearch() = 0;
    virtual void dismissSearch() = 0;
    virtual void setGlobalSearchText(std::string text) = 0;
    virtual void openChannel(const Uuid& channelID) = 0;
    virtual void selectTab(WorkspaceTab tab) = 0;
};

}  // namespace velnor
