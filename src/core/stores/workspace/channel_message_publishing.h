#pragma once

#include <memory>
#include <stop_token>

#include "core/models/workspace_message.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

// Where a sent message goes to reach the other members of the channel. Backed by the channel
// message backend of a mounted workspace; the local workspace has none.
class ChannelMessagePublishing {
  public:
    virtual ~ChannelMessagePublishing() = default;

    // False for a workspace whose messages live on this device alone: a message is then
    // delivered once it is saved.
    virtual bool isRemote() const = 0;

    // Runs on a worker. Returns once the server holds the message; throws CancelledError when
    // `stop` is requested, any other error when the message did not get there. Publishing the
    // same message again must be harmless (the store retries).
    virtual void publish(const WorkspaceMessage& message, const Uuid& channelID,
                         std::stop_token stop) = 0;

    // Whether the message is one that goes to the server at all: not seeded, not an agent's, not
    // an authorisation card, and with text.
    static bool belongsOnServer(const WorkspaceMessage& message);

    // The publisher of a workspace without a server.
    static std::shared_ptr<ChannelMessagePublishing> localOnly();
};

}  // namespace velnor
