#pragma once

// Runs one agent against one model provider until it gives a final answer: model turns alternate
// with tool calls that pass the permission, capability and confirmation gates, within the loop's
// own iteration cap and the run's shared budget. Every step tests the run's validity gate; a run
// nobody wants any more ends with CancelledError.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_definition.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/runtime/agent_activity_event.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/services/runtime/agent_run_budget.h"

namespace velnor {

// Carries out a tool call that passed every gate. Never fails: whatever goes wrong is told in the
// returned text; a text beginning with "Error:" or "Not " counts as a failed call.
class AgentToolExecuting {
  public:
    virtual ~AgentToolExecuting() = default;
    virtual std::string execute(const AgentToolCall& call, const Uuid& agentID,
                                std::stop_token stop) = 0;
};

// An executor that can abandon a long tool when the run is cancelled (it throws CancelledError).
class CancellationAwareAgentToolExecuting : public AgentToolExecuting {
  public:
    virtual std::string executeCancellably(const AgentToolCall& call, const Uuid& agentID,
                                           std::stop_token stop) = 0;
};

// Asks the user to approve a side-effectful call; true means approved. Callable from any thread.
using AgentToolConfirm = std::function<bool(const AgentToolCall&, std::stop_token)>;

struct AgentToolLoopResult {
    std::string finalText;
    std::vector<AgentMessage> transcript;
    int iterations = 0;
    std::vector<ChatUsage> usages;
    bool hitIterationCap = false;
    bool operator==(const AgentToolLoopResult&) const = default;
};

class AgentToolLoop {
  public:
    static constexpr std::chrono::milliseconds streamCoalesceInterval{50};
    static constexpr std::string_view logCategory = "agent-capability-grants";
    static constexpr std::string_view finalAnswerNudge =
        "Stop calling tools and give your final answer now.";

    AgentToolLoop(std::shared_ptr<AgentCompleting> provider, AgentDefinition definition,
                  std::shared_ptr<AgentToolExecuting> executor,
                  std::optional<KimiAgentConfig> config, int maxIterations,
                  std::shared_ptr<AgentRunBudget> budget, std::shared_ptr<AgentActivitySink> events,
                  AgentExecutionValidityGate validityGate, AgentToolConfirm confirm);

    // Continues `messages` (the agent's system prompt is put in front) until a final answer. The
    // loop itself is not changed, so it may be run more than once.
    AgentToolLoopResult run(const std::vector<AgentMessage>& messages,
                            std::stop_token stop = {}) const;

    const std::shared_ptr<AgentCompleting>& provider() const { return provider_; }
    const AgentDefinition& definition() const { return definition_; }
    const std::shared_ptr<AgentToolExecuting>& executor() const { return executor_; }
    const KimiAgentConfig& config() const { return config_; }
    int maxIterations() const { return maxIterations_; }
    const std::shared_ptr<AgentRunBudget>& budget() const { return budget_; }
    const std::shared_ptr<AgentActivitySink>& events() const { return events_; }
    const AgentExecutionValidityGate& validityGate() const { return validityGate_; }
    const Clock& clock() const { return *clock_; }

    void setConfig(KimiAgentConfig config) { config_ = std::move(config); }
    // Negative caps count as 0.
    void setMaxIterations(int maxIterations) {
        maxIterations_ = maxIterations < 0 ? 0 : maxIterations;
    }
    void setBudget(std::shared_ptr<AgentRunBudget> budget) { budget_ = std::move(budget); }
    void setEvents(std::shared_ptr<AgentActivitySink> events) { events_ = std::move(events); }
    // Read only to pace streamed text; must outlive the loop's runs.
    void setClock(const Clock& clock) { clock_ = &clock; }

  private:
    class Run;
    friend class Run;

    std::shared_ptr<AgentCompleting> provider_;
    AgentDefinition definition_;
    std::shared_ptr<AgentToolExecuting> executor_;
    KimiAgentConfig config_;
    int maxIterations_;
    AgentToolConfirm confirm_;
    AgentExecutionValidityGate validityGate_;
    std::shared_ptr<AgentRunBudget> budget_;
    std::shared_ptr<AgentActivitySink> events_;
    const Clock* clock_;
};

}  // namespace velnor
