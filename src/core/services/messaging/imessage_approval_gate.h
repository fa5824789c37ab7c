#pragma once

// The confirmation asked before a consequential tool call of an agent run that answers an outside
// sender: there is no window to show a prompt in, so the sender is texted a one-line summary and
// a code, and the call waits until they answer with it or ten minutes pass. Outside an inbound
// turn the call goes to the fallback (the desktop's own prompt).

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/services/connectors/composio_turn_identity.h"
#include "core/services/messaging/approval_registry.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

class IMessageApprovalGate {
  public:
    using Fallback = std::function<bool(const AgentToolCall&, std::stop_token)>;

    IMessageApprovalGate(std::shared_ptr<ApprovalRegistry> registry,
                         std::shared_ptr<MessagingChannel> channel, std::string personaName,
                         Fallback fallback);

    // True to go ahead. During a turn: texts the question to the turn's chat and waits for the
    // turn's sender; a question that cannot be texted withdraws the approval and refuses.
    bool confirm(const AgentToolCall& call, const std::optional<InboundTurn>& turn,
                 std::stop_token stop) const;

    // The one line that says what the agent is about to do.
    static std::string summarize(const AgentToolCall& call);
    // The question texted for an approval.
    static std::string question(const AgentToolCall& call, std::string_view code);

  private:
    std::shared_ptr<ApprovalRegistry> registry_;
    std::shared_ptr<MessagingChannel> channel_;
    std::string personaName_;
    Fallback fallback_;
};

}  // namespace velnor
