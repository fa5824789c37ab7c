#include "core/services/research/deep_research_passes.h"

#include <algorithm>

#include "core/agents/agent_definition.h"
#include "core/foundation/error.h"
#include "core/platform/text/text.h"
#include "core/services/research/deep_research_text.h"
#include "core/services/runtime/agent_run_budget.h"
#include "core/services/runtime/orchestrator_executor.h"

namespace velnor {

namespace {

const AgentDefinition& researchDefinition() {
    const auto& all = AgentRegistry::all();
    const auto it = std::find_if(all.begin(), all.end(), [](const AgentDefinition& definition) {
        return definition.kind == AgentKind::research;
    });
    return it != all.end() ? *it : AgentRegistry::definition(AgentKind::research);
}

std::string requestText(const std::string& query) {
    return "Deep-research request: " + query +
           "\n\nProtocol: plan 2\xE2\x80\x93"
           "4 search queries, run them with web_search, fetch the most load-bearing sources with "
           "fetch_url, then write ONE report. Shape: a 2\xE2\x80\x93"
           "3 line answer first, then the key findings as short lines, then \"sources:\" with "
           "bare URLs, one per line. Phone-readable: no markdown headers or tables, under " +
           std::to_string(DeepResearchReport::requestedLength) +
           " characters total. Distinguish verified fact from inference. If the evidence is thin, "
           "say so plainly.";
}

// Runs one pass; nothing when the loop failed for any reason but cancellation.
std::optional<std::string> runPass(const AgentToolLoop& loop,
                                   const std::vector<AgentMessage>& messages,
                                   const std::stop_token& stop) {
    try {
        return text::trimmed(loop.run(messages, stop).finalText);
    } catch (...) {
        // Only a stop asked of this job cancels it; any other failure, a provider's own
        // cancellation included, is a failed pass.
        if (stop.stop_requested())
            throw CancelledError();
        return std::nullopt;
    }
}

}  // namespace

std::int64_t DeepResearchPasses::budgetIterations(int maxIterationsPerPass) {
    return std::max<std::int64_t>(2 * static_cast<std::int64_t>(maxIterationsPerPass), 1);
}

int DeepResearchPasses::critiqueIterations(int maxIterationsPerPass) {
    return maxIterationsPerPass > 3 ? maxIterationsPerPass / 2 : 2;
}

std::vector<AgentMessage> DeepResearchPasses::requestMessages(
    const std::string& query, const std::optional<std::string>& userName) const {
    std::vector<AgentMessage> messages;
    if (persona)
        messages.push_back(AgentMessage::system(persona->systemOverlay(userName)));
    messages.push_back(AgentMessage::user(requestText(query)));
    return messages;
}

std::string DeepResearchPasses::run(const std::string& query,
                                    const std::optional<std::string>& userName,
                                    std::stop_token stop) const {
    // Each pass reads the per-pass cap as it is set up; the budget is set up once, here.
    const int perPass = maxIterationsPerPass;
    const auto& definition = researchDefinition();
    const auto gate = AgentExecutionValidityGate::alwaysValid();
    auto budget = std::make_shared<AgentRunBudget>(budgetIterations(perPass),
                                                   std::max<std::int64_t>(maxTotalTokens, 1));
    auto executor = std::make_shared<OrchestratorExecutor>(
        provider, std::make_shared<EmptyResearchContext>(), confirm, 1, 1, connector, budget,
        nullptr, nullptr, gate);

    const auto messages = requestMessages(query, userName);
    const AgentToolLoop draftLoop(provider, definition, executor, definition.config, perPass,
                                  budget, nullptr, gate, confirm);
    const auto draft = runPass(draftLoop, messages, stop);
    if (!draft || draft->empty())
        return {};

    if (!budget->reserveIteration())
        return *draft;

    auto critiqueMessages = messages;
    critiqueMessages.push_back(AgentMessage::assistant(*draft));
    critiqueMessages.push_back(AgentMessage::user(std::string(critiqueRequest)));
    const int critiquePerPass =
        currentMaxIterationsPerPass ? currentMaxIterationsPerPass() : perPass;
    const AgentToolLoop critiqueLoop(provider, definition, executor, definition.config,
                                     critiqueIterations(critiquePerPass), budget, nullptr, gate,
                                     confirm);
    const auto report = runPass(critiqueLoop, critiqueMessages, stop);
    return report && !report->empty() ? *report : *draft;
}

}  // namespace velnor
