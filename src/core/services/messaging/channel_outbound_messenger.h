#pragma once

// The agent's `send_message` tool over an outside channel: every outcome becomes one sentence for
// the model. Without a channel the agent gets the unconnected messenger's fixed text.

#include <memory>
#include <stop_token>
#include <string>

#include "core/services/messaging/messaging_channel.h"
#include "core/services/runtime/agent_run_services.h"

namespace velnor {

class ChannelOutboundMessenger final : public OutboundMessenger {
  public:
    explicit ChannelOutboundMessenger(std::shared_ptr<MessagingChannel> channel);

    const std::shared_ptr<MessagingChannel>& channel() const { return channel_; }

    // Passes `to` and `body` through unchanged; never throws. An unavailable channel is reported
    // without a send; a failure is "<name> send failed: <description>".
    std::string send(const std::string& to, const std::string& body, std::stop_token stop) override;

  private:
    std::shared_ptr<MessagingChannel> channel_;
};

// The messenger for an optional channel: the unconnected one when there is none.
std::shared_ptr<OutboundMessenger> makeOutboundMessenger(std::shared_ptr<MessagingChannel> channel);

}  // namespace velnor
