#pragma once

// One deep-research job without its delivery: a draft pass and a self-critique pass of the
// research agent's tool loop under one shared budget, with web search and page fetching through
// the connector. The run has no channel behind it and cannot delegate.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/chief_of_staff_persona.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/runtime/agent_run_services.h"
#include "core/services/runtime/agent_tool_loop.h"

namespace velnor {

// The channel context of a research run: there is no conversation to read.
class EmptyResearchContext final : public AgentChannelContext {
  public:
    static constexpr std::string_view channelText =
        "This research run has no channel context; work from the request itself.";

    std::vector<AgentMessage> recentHistory(int) const override { return {}; }
    std::string readChannelText(int) const override { return std::string(channelText); }
};

struct DeepResearchPasses {
    static constexpr int defaultMaxIterationsPerPass = 14;
    static constexpr std::int64_t defaultMaxTotalTokens = 250000;
    static constexpr std::string_view critiqueRequest =
        "Critique your draft: what is missing, unverified, or stale? If a gap matters, run at most "
        "2 more tool calls to close it, then return the final report in the same shape. If the "
        "draft already holds, return it unchanged.";

    std::shared_ptr<AgentCompleting> provider;
    // May be empty: connector tools then answer that no connector is configured.
    std::shared_ptr<ConnectorExecuting> connector;
    std::optional<ChiefOfStaffPersona> persona;
    AgentToolConfirm confirm;
    int maxIterationsPerPass = defaultMaxIterationsPerPass;
    std::int64_t maxTotalTokens = defaultMaxTotalTokens;
    // The per-pass cap as it stands now, read again when the critique pass is set up (a setting
    // may change while the draft runs); none: `maxIterationsPerPass` for both passes.
    std::function<int()> currentMaxIterationsPerPass;

    // Iterations of the shared budget (both passes) and of the critique pass.
    static std::int64_t budgetIterations(int maxIterationsPerPass);
    static int critiqueIterations(int maxIterationsPerPass);
    // The persona's overlay (when there is one) and the research request.
    std::vector<AgentMessage> requestMessages(const std::string& query,
                                              const std::optional<std::string>& userName) const;

    // The report, trimmed; empty when the draft pass failed or wrote nothing. A failed critique
    // keeps the draft. Only cancellation (CancelledError) leaves it.
    std::string run(const std::string& query, const std::optional<std::string>& userName,
                    std::stop_token stop = {}) const;
};

}  // namespace velnor
