#pragma once

// The store's ordering rules. Every sort is stable: what a rule does not separate keeps the order
// it was handed in.

#include <map>
#include <set>
#include <vector>

#include "core/models/workspace_attachment.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_message.h"
#include "core/models/workspace_space.h"

namespace velnor::workspace_ordering {

// Oldest first.
void sortMessages(std::vector<WorkspaceMessage>& messages);
// Newest first.
void sortAttachments(std::vector<WorkspaceAttachment>& attachments);
// The default space first, then the others oldest first.
void sortSpaces(std::vector<WorkspaceSpace>& spaces);
// The later of the channel's last activity and its newest message.
Timestamp latestActivity(const WorkspaceChannel& channel,
                         const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel);
// Most recently active first.
void sortByRecentActivity(std::vector<WorkspaceChannel>& channels,
                          const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel);
// Pinned channels first, each group in the order given.
void sortPinnedFirst(std::vector<WorkspaceChannel>& channels, const std::set<Uuid>& pinned);

}  // namespace velnor::workspace_ordering
