/*
 * Tracks which channels have a push running and keeps at most one follow-up for each, which
 * finished() hands over when the running one ends.
 */
#include "core/stores/workspace/channel_push_queue.h"

namespace velnor {

std::optional<ChannelPushQueue::Push> ChannelPushQueue::submit(
    const Uuid& channelID, const std::vector<WorkspaceMessage>& messages) {
    Push push{channelID, {}};
    for (const auto& message : messages)
        if (!message.isSeeded)
            push.messages.push_back(message);
    // Tested before waiting_ is touched, so a snapshot of seeded messages alone leaves an earlier
    // waiting push in place.
    if (push.messages.empty())
        return std::nullopt;
    if (running_.contains(channelID)) {
        waiting_.insert_or_assign(channelID, std::move(push));
        return std::nullopt;
    }
    running_[channelID] = true;
    return push;
}

std::optional<ChannelPushQueue::Push> ChannelPushQueue::finished(const Uuid& channelID) {
    auto node = waiting_.extract(channelID);
    if (!node) {
        running_.erase(channelID);
        return std::nullopt;
    }
    // The running_ entry stays, so the caller must start this push and report its end too.
    return std::move(node.mapped());
}

}  // namespace velnor
