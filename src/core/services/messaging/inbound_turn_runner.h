#pragma once

// Turns one inbound text into an agent reply: every text gets a fresh agent orchestrator over the
// chat's context, so nothing of one turn leaks into the next but what the thread store keeps.

#include <functional>
#include <memory>
#include <string_view>

#include "core/agents/agent_kind.h"
#include "core/services/messaging/inbound_message.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/runtime/agent_orchestrator.h"

namespace velnor {

class OrchestratorInboundRunner final : public InboundAgentRunning {
  public:
    // The confirmation asked before a consequential tool runs, for the turn being answered.
    using TurnConfirm =
        std::function<bool(const AgentToolCall&, const InboundTurn&, std::stop_token)>;
    // The connector for one turn, its tokens acting for that turn's sender; null: no connector.
    using TurnConnector = std::function<std::shared_ptr<ConnectorExecuting>(const InboundTurn&)>;
    // The run's budgets, read anew for every turn.
    using Budget = std::function<std::int64_t()>;

    struct Dependencies {
        std::shared_ptr<AgentCompleting> provider;
        TurnConfirm confirm;
        TurnConnector connector;                       // may be empty
        std::shared_ptr<OutboundMessenger> messenger;  // may be null
        Budget iterationBudget;
        Budget tokenBudget;
    };

    explicit OrchestratorInboundRunner(Dependencies dependencies);

    // The orchestrator one turn runs on.
    AgentOrchestrator makeOrchestrator(std::shared_ptr<const AgentChannelContext> context,
                                       const InboundTurn& turn) const;

    // Errors of the run pass through unchanged; a blank reply is returned as it is.
    InboundAgentReply reply(const std::string& text,
                            std::shared_ptr<const AgentChannelContext> context,
                            const InboundTurn& turn, std::stop_token stop) override;

    // The name a reply is signed with, by the kind of agent that answered.
    static std::string_view agentName(AgentKind kind);

  private:
    Dependencies deps_;
};

}  // namespace velnor
