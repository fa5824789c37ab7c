/*
 * Decides which messages go to the server and supplies the publisher for workspaces without one.
 */
#include "core/stores/workspace/channel_message_publishing.h"

#include "core/services/channel_sync/channel_message_repository.h"

namespace velnor {

namespace {

class LocalOnlyChannelMessagePublisher final : public ChannelMessagePublishing {
  public:
    bool isRemote() const override { return false; }
    // Returning without an exception counts as success, so nothing is left to retry.
    void publish(const WorkspaceMessage&, const Uuid&, std::stop_token) override {}
};

}  // namespace

bool ChannelMessagePublishing::belongsOnServer(const WorkspaceMessage& message) {
    // A message without an author passes the agent test.
    return !message.isSeeded && !(message.author && message.author->isAgent) &&
           representing(message.kind) && !message.text.empty();
}

std::shared_ptr<ChannelMessagePublishing> ChannelMessagePublishing::localOnly() {
    // Created on first use and shared by all callers, which works because it holds no state.
    static const auto publisher = std::make_shared<LocalOnlyChannelMessagePublisher>();
    return publisher;
}

}  // namespace velnor
