#pragma once

// Carries out the tool calls of an orchestrated run, for the top-level agent and for every
// specialist it delegates to: delegation (a nested tool loop), reading the channel, the refused
// channel post, outside messages and the connector tools. Every outcome is a text; only
// cancellation passes through as a failure.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/services/runtime/agent_activity_event.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/services/runtime/agent_run_budget.h"
#include "core/services/runtime/agent_run_services.h"
#include "core/services/runtime/agent_tool_loop.h"

namespace velnor {

class OrchestratorExecutor final : public CancellationAwareAgentToolExecuting {
  public:
    static constexpr std::array<std::string_view, 8> connectorTools{
        "web_search",      "fetch_url",      "drive_read",          "generate_briefing",
        "create_schedule", "calendar_check", "calendar_free_slots", "connect_google"};

    OrchestratorExecutor(std::shared_ptr<AgentCompleting> provider,
                         std::shared_ptr<const AgentChannelContext> context,
                         AgentToolConfirm confirm, int depth, int maxDepth,
                         std::shared_ptr<ConnectorExecuting> connector,
                         std::shared_ptr<AgentRunBudget> budget,
                         std::shared_ptr<OutboundMessenger> messenger,
                         std::shared_ptr<AgentActivitySink> events,
                         AgentExecutionValidityGate validityGate);

    // Fails only with CancelledError.
    std::string executeCancellably(const AgentToolCall& call, const Uuid& agentID,
                                   std::stop_token stop) override;
    // Never fails.
    std::string execute(const AgentToolCall& call, const Uuid& agentID,
                        std::stop_token stop) override;

    int depth() const { return depth_; }
    int maxDepth() const { return maxDepth_; }

  private:
    std::string delegate(const AgentToolCall& call, std::stop_token stop);
    std::string sendOutside(const AgentToolCall& call, const std::stop_token& stop);
    void emitEvent(const AgentActivityEvent& event, const std::stop_token& stop);

    std::shared_ptr<AgentCompleting> provider_;
    std::shared_ptr<const AgentChannelContext> context_;
    AgentToolConfirm confirm_;
    int depth_;
    int maxDepth_;
    std::shared_ptr<ConnectorExecuting> connector_;
    std::shared_ptr<AgentRunBudget> budget_;
    std::shared_ptr<OutboundMessenger> messenger_;
    std::shared_ptr<AgentActivitySink> events_;
    AgentExecutionValidityGate validityGate_;
};

}  // namespace velnor
