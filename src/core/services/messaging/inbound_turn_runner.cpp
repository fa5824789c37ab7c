/*
 * Answers one inbound text by building an orchestrator from the shared dependencies, running it
 * once and signing the result with the name of the agent that answered. The runner itself keeps
 * only the dependencies, so turns share nothing else through it.
 */
#include "core/services/messaging/inbound_turn_runner.h"

namespace velnor {

OrchestratorInboundRunner::OrchestratorInboundRunner(Dependencies dependencies)
    : deps_(std::move(dependencies)) {}

AgentOrchestrator OrchestratorInboundRunner::makeOrchestrator(
    std::shared_ptr<const AgentChannelContext> context, const InboundTurn& turn) const {
    AgentOrchestrator orchestrator;
    orchestrator.connector = deps_.connector ? deps_.connector(turn) : nullptr;
    orchestrator.provider = deps_.provider;
    orchestrator.context = std::move(context);
    // Holds its own copies of the callback and the turn, so it does not depend on the references
    // passed in here. Without a callback each request for confirmation is refused.
    orchestrator.confirm = [confirm = deps_.confirm, turn](const AgentToolCall& call,
                                                           std::stop_token stop) {
        return confirm ? confirm(call, turn, stop) : false;
    };
    orchestrator.validityGate = AgentExecutionValidityGate::alwaysValid();
    orchestrator.maxDelegationDepth = 2;
    orchestrator.historyLimit = 12;
    orchestrator.messenger = deps_.messenger;
    // Without a budget function the orchestrator keeps its own default limit.
    if (deps_.iterationBudget)
        orchestrator.maxTotalIterations = deps_.iterationBudget();
    if (deps_.tokenBudget)
        orchestrator.maxTotalTokens = deps_.tokenBudget();
    return orchestrator;
}

InboundAgentReply OrchestratorInboundRunner::reply(
    const std::string& text, std::shared_ptr<const AgentChannelContext> context,
    const InboundTurn& turn, std::stop_token stop) {
    // The orchestrator is a temporary that lives until run has returned its result.
    const auto result = makeOrchestrator(std::move(context), turn).run(text, stop);
    return {result.finalText, std::string(agentName(result.responder))};
}

std::string_view OrchestratorInboundRunner::agentName(AgentKind kind) {
    switch (kind) {
        case AgentKind::velnor:
            return "Soline";
        case AgentKind::research:
            return "Research Agent";
        case AgentKind::delivery:
            return "Delivery Agent";
        case AgentKind::qa:
            return "QA Agent";
        case AgentKind::risk:
            return "Risk Agent";
        // This kind, like a value outside the enum, gets the name after the switch, the same as
        // for AgentKind::velnor.
        case AgentKind::roster:
            break;
    }
    return "Soline";
}

}  // namespace velnor
