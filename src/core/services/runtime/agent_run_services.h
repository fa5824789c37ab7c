#pragma once

// What an orchestrated run uses of its callers and neighbours: where history and channel text
// come from, the connector that runs connector tools, and the messenger for people outside the
// workspace. Each is a small seam; the owning subsystems implement them.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// Where a run reads its history and channel text. Never fails.
class AgentChannelContext {
  public:
    virtual ~AgentChannelContext() = default;
    // At most `limit` of the latest messages, oldest first, ready for a model.
    virtual std::vector<AgentMessage> recentHistory(int limit) const = 0;
    // The latest `limit` lines of the conversation as readable text.
    virtual std::string readChannelText(int limit) const = 0;
};

// Runs a connector tool. Never fails: errors come back as text.
class ConnectorExecuting {
  public:
    virtual ~ConnectorExecuting() = default;
    virtual std::string execute(const std::string& toolName, const nlohmann::json& arguments,
                                std::stop_token stop) = 0;
};

// Sends a message to someone outside the workspace. Never fails: the outcome is a text for the
// model.
class OutboundMessenger {
  public:
    static constexpr std::string_view notConnectedText =
        "send_message is not connected in this build yet \xE2\x80\x94 proceed with what you know "
        "and note the gap.";

    virtual ~OutboundMessenger() = default;
    virtual std::string send(const std::string& to, const std::string& body,
                             std::stop_token stop) = 0;
};

// The messenger of a build without an outside channel.
class UnconnectedOutboundMessenger final : public OutboundMessenger {
  public:
    std::string send(const std::string&, const std::string&, std::stop_token) override {
        return std::string(notConnectedText);
    }
};

}  // namespace velnor
