#pragma once

// One text that an outside sender wrote to the agent, who that sender is, the agent's answer and
// what came of routing the text; with the seams the inbound router works through.

#include <array>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/services/connectors/composio_turn_identity.h"
#include "core/services/runtime/agent_run_services.h"

namespace velnor {

struct InboundTextMessage {
    std::string from;  // the sender's address exactly as the bridge reported it
    std::string text;  // the body exactly as received
    std::string chatId;
    Timestamp timestamp{};
    bool operator==(const InboundTextMessage&) const = default;
};

struct InboundSenderIdentity {
    std::string userID;
    std::string displayName;
    bool greetingPending = false;
    bool operator==(const InboundSenderIdentity&) const = default;
};

struct InboundAgentReply {
    std::string text;
    std::string agentName;
    bool operator==(const InboundAgentReply&) const = default;
};

// The case name is the outcome text the webhook answers with.
enum class InboundRouteOutcome { replied, refusedUnknownSender, agentFailed, replyFailed };

constexpr auto enumNames(InboundRouteOutcome) {
    return std::array{std::pair{InboundRouteOutcome::replied, "replied"},
                      std::pair{InboundRouteOutcome::refusedUnknownSender, "refusedUnknownSender"},
                      std::pair{InboundRouteOutcome::agentFailed, "agentFailed"},
                      std::pair{InboundRouteOutcome::replyFailed, "replyFailed"}};
}

// Who an address belongs to; nothing for an unknown sender. The address is passed as received.
class InboundSenderResolving {
  public:
    virtual ~InboundSenderResolving() = default;
    virtual std::optional<InboundSenderIdentity> resolve(const std::string& address) = 0;
};

// After it returns, later identities of that sender no longer have a greeting pending.
class InboundGreetingTracking {
  public:
    virtual ~InboundGreetingTracking() = default;
    virtual void markGreetingSent(const std::string& address) = 0;
};

// One agent answer to one inbound text. The turn is handed over explicitly so that confirmations
// and connector calls of the run reach this chat and act for this sender. Throws when the agent
// failed.
class InboundAgentRunning {
  public:
    virtual ~InboundAgentRunning() = default;
    virtual InboundAgentReply reply(const std::string& text,
                                    std::shared_ptr<const AgentChannelContext> context,
                                    const InboundTurn& turn, std::stop_token stop) = 0;
};

// True at most once per sender: the invitation is to be sent now.
class StrangerInviteTracking {
  public:
    virtual ~StrangerInviteTracking() = default;
    virtual bool claimInvite(const std::string& address) = 0;
};

// Links a sender who texted the activation phrase; nothing when that failed.
class InboundEnrolling {
  public:
    virtual ~InboundEnrolling() = default;
    virtual std::optional<InboundSenderIdentity> enroll(const std::string& address) = 0;
};

// Unlinks a sender who texted the deactivation phrase; true when a link was removed.
class InboundDeactivating {
  public:
    virtual ~InboundDeactivating() = default;
    virtual bool deactivate(const std::string& address) = 0;
};

// How a text that asked for deep research was answered, and the wait until the turns the answer
// left in the chat's thread are stored (as appendTurnsDeferred's: false when the write failed),
// so the caller acknowledges the text only once they are.
struct InboundResearchAnswer {
    InboundRouteOutcome outcome;
    std::function<bool()> stored = [] { return true; };
};

// Deep research started by a text. Nothing when the text asks for none; otherwise it has answered
// the sender itself and says how that went.
class InboundResearchHandling {
  public:
    virtual ~InboundResearchHandling() = default;
    virtual std::optional<InboundResearchAnswer> handleIfTriggered(
        const InboundTextMessage& message, const InboundSenderIdentity& identity,
        std::stop_token stop) = 0;
};

// The first-contact greeting without a configured persona.
struct AgentFirstRunGreeting {
    static std::string text(std::string_view agentName);
};

// The one invitation an unknown sender may receive.
struct StrangerInviteMessage {
    static std::string text(std::string_view agentName);
};

}  // namespace velnor
