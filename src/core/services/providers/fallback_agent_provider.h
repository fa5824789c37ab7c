#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/providers/common/agent_providers.h"

namespace velnor {

// Several model providers behind one: each request is answered by the first rung that gives a
// usable answer, escalating down the list when a rung fails before producing anything or answers
// with nothing usable. A cancelled request ends the chain: no further (paid) rung is called.
class FallbackAgentProvider final : public AgentCompleting,
                                    public AgentStreamingCompleting,
                                    public AgentReplyProviding {
  public:
    static constexpr std::string_view chainExhaustedLabel = "<chain exhausted>";

    struct Rung {
        std::string label;
        std::shared_ptr<AgentReplyProviding> provider;
    };
    // from, to, reason; called on the chain's worker before the next rung starts.
    using EscalationCallback =
        std::function<void(const std::string&, const std::string&, const std::string&)>;

    FallbackAgentProvider(std::vector<Rung> rungs, EscalationCallback onEscalate);

    const std::vector<Rung>& rungs() const { return rungs_; }
    EscalationCallback onEscalate;

    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token stop) override;
    std::optional<AgentReplyUsage> reportedUsage() override;
    CompletionResult completion(const std::vector<AgentMessage>& messages,
                                const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                std::stop_token stop) override;
    // With no rung that can stream, fails as `completion` does with an exhausted chain.
    void produceCompletionStream(const std::vector<AgentMessage>& messages,
                                 const std::vector<ToolSpec>& tools, const KimiAgentConfig& config,
                                 const StreamEmit& emit, std::stop_token stop) override;

    static std::optional<std::string> rejectionReason(
        const AgentMessage& message, const std::optional<std::string>& finishReason);

  private:
    std::string nextLabel(std::size_t index) const;
    std::vector<std::string> labels() const;
    void escalate(std::size_t index, const std::string& reason) const;

    std::vector<Rung> rungs_;
};

}  // namespace velnor
