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
    // The same as the agent named `reader` reads it before it answers: only its own earlier
    // messages are its turns. A context whose messages have several speakers marks everyone
    // else's words with who said them; one without speakers gives the plain history.
    virtual std::vector<AgentMessage> recentHistoryFor(int limit, std::string_view reader) const {
        (void)reader;
        return recentHistory(limit);
    }
    // The latest `limit` lines of the conversation as readable text.
    virtual std::string readChannelText(int limit) const = 0;
};

// Whether the person confirmed this very call before it reached the connector. An action that
// acts on the user's behalf is never sent, nor even put to the connector service for consent,
// without that confirmation.
enum class ConnectorApproval { notAsked, confirmedByUser };

// What came of a connector call: the text for the model, and whether the action itself ran at
// the service (so a caller such as the e-mail channel can tell a sent message from a refusal).
struct ConnectorOutcome {
    std::string text;
    bool ran = false;
    bool operator==(const ConnectorOutcome&) const = default;
};

// Runs a connector tool. Never fails: errors come back as text with `ran` false.
class ConnectorExecuting {
  public:
    virtual ~ConnectorExecuting() = default;
    virtual ConnectorOutcome execute(const std::string& toolName, const nlohmann::json& arguments,
                                     ConnectorApproval approval, std::stop_token stop) = 0;
};

// Sends a message to someone outside the workspace. Never fails: the outcome is a text for the
// model.
class OutboundMessenger {
  public:
    static constexpr std::string_view notConnectedText =
        "send_message is not connected in this build yet \xE2\x80\x94 proceed with what you know "
        "and note the gap.";
    static constexpr std::string_view notConnectedMessage = notConnectedText;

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
