// The agent tool loop's own overhead: a ten-turn run against a provider that answers at once, so
// what is measured is the loop (gates, transcript, events, budget), not a model.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/services/runtime/agent_tool_loop.h"

namespace velnor {
namespace {

constexpr int kTurns = 10;

// Answers ten tool-calling turns, then a final text; the turn is read from the transcript's tool
// messages, so the provider keeps no state between runs.
class InstantProvider final : public AgentCompleting {
  public:
    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>&, const KimiAgentConfig&,
                                std::stop_token) override {
        int toolMessages = 0;
        for (const auto& m : messages)
            toolMessages += m.role == AgentRole::tool;
        const ChatUsage usage{1200, 80, 1280, std::nullopt, std::nullopt};
        if (toolMessages >= kTurns)
            return {AgentMessage::assistant("Here is the summary you asked for."), usage};
        AgentMessage call;
        call.role = AgentRole::assistant;
        call.toolCalls =
            std::vector<AgentToolCall>{{"call-" + std::to_string(toolMessages), "read_channel",
                                        R"({"limit":12,"query":"status update"})"}};
        return {std::move(call), usage};
    }
};

class InstantExecutor final : public AgentToolExecuting {
  public:
    std::string execute(const AgentToolCall&, const Uuid&, std::stop_token) override {
        return "Alice: shipped the build\nBob: reviewing the release notes\nCarol: all green";
    }
};

class DiscardingSink final : public AgentActivitySink {
  public:
    void emit(const AgentActivityEvent& event) override { benchmark::DoNotOptimize(&event); }
};

void BM_TenTurnToolLoop(benchmark::State& state) {
    AgentDefinition definition = AgentRegistry::definition(AgentKind::research);
    definition.toolNames = {"read_channel", "web_search", "fetch_url"};
    const bool withEvents = state.range(0) != 0;
    AgentToolLoop loop(std::make_shared<InstantProvider>(), definition,
                       std::make_shared<InstantExecutor>(), std::nullopt, kTurns + 1, nullptr,
                       withEvents ? std::make_shared<DiscardingSink>() : nullptr,
                       AgentExecutionValidityGate::alwaysValid(), nullptr);
    const std::vector<AgentMessage> history{
        AgentMessage::user("What is the status of the release?")};
    for (auto _ : state) {
        auto budget = std::make_shared<AgentRunBudget>(16, 300000);
        loop.setBudget(budget);
        auto result = loop.run(history);
        if (result.iterations != kTurns + 1)
            state.SkipWithError("unexpected iteration count");
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(withEvents ? "with activity events" : "without events");
}
BENCHMARK(BM_TenTurnToolLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velnor
