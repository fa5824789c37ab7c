#include "core/stores/workspace/workspace_ordering.h"

#include <algorithm>

namespace velnor::workspace_ordering {

void sortMessages(std::vector<WorkspaceMessage>& messages) {
    std::ranges::stable_sort(messages, std::less<>{}, &WorkspaceMessage::timestamp);
}

void sortAttachments(std::vector<WorkspaceAttachment>& attachments) {
    std::ranges::stable_sort(attachments, std::greater<>{}, &WorkspaceAttachment::addedAt);
}

void sortSpaces(std::vector<WorkspaceSpace>& spaces) {
    std::ranges::stable_sort(spaces, [](const WorkspaceSpace& a, const WorkspaceSpace& b) {
        const bool aDefault = a.id == WorkspaceSpace::defaultID();
        const bool bDefault = b.id == WorkspaceSpace::defaultID();
        if (aDefault != bDefault)
            return aDefault;
        return a.createdAt < b.createdAt;
    });
}

Timestamp latestActivity(const WorkspaceChannel& channel,
                         const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel) {
    auto latest = channel.lastActivityAt;
    if (auto it = messagesByChannel.find(channel.id); it != messagesByChannel.end())
        for (const auto& message : it->second)
            latest = std::max(latest, message.timestamp);
    return latest;
}

void sortByRecentActivity(std::vector<WorkspaceChannel>& channels,
                          const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel) {
    // Each channel's activity is computed once rather than at every comparison.
    std::vector<std::pair<Timestamp, WorkspaceChannel>> keyed;
    keyed.reserve(channels.size());
    for (auto& channel : channels)
        keyed.emplace_back(latestActivity(channel, messagesByChannel), std::move(channel));
    std::ranges::stable_sort(keyed, std::greater<>{}, &decltype(keyed)::value_type::first);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        channels[i] = std::move(keyed[i].second);
}

void sortPinnedFirst(std::vector<WorkspaceChannel>& channels, const std::set<Uuid>& pinned) {
    // The iterator form: clang 14 cannot check the range form's result type over libstdc++ 12.
    std::stable_partition(channels.begin(), channels.end(), [&](const WorkspaceChannel& channel) {
        return pinned.contains(channel.id);
    });
}

}  // namespace velnor::workspace_ordering
