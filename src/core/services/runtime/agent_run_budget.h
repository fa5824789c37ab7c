#pragma once

// The iteration and token budget of one agent run, shared by the top-level loop and every
// delegated loop. It only counts and refuses; it never interrupts or fails.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

struct BudgetReport {
    std::int64_t iterations = 0;
    std::int64_t tokens = 0;
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    std::optional<std::string> stopReason;
    bool operator==(const BudgetReport&) const = default;
};

// Operations run one at a time under the budget's own lock.
class AgentRunBudget {
  public:
    // Limits below 1 become 1.
    AgentRunBudget(std::int64_t maxIterations, std::int64_t maxTokens);

    // One more iteration; false (with the first refusal's reason kept) when a limit is reached.
    bool reserveIteration();
    // Adds one model call's usage. Sums saturate at the largest integer, and negative counts from
    // a vendor count as zero, so a bad usage can neither wrap the total nor give tokens back.
    void record(const std::optional<ChatUsage>& usage);

    BudgetReport report() const;

    std::int64_t maxIterations() const { return maxIterations_; }
    std::int64_t maxTokens() const { return maxTokens_; }
    std::int64_t iterationsUsed() const;
    std::int64_t tokensUsed() const;
    std::int64_t promptTokensUsed() const;
    std::int64_t completionTokensUsed() const;
    std::optional<std::string> stopReason() const;

  private:
    const std::int64_t maxIterations_;
    const std::int64_t maxTokens_;
    mutable std::mutex mutex_;
    std::int64_t iterationsUsed_ = 0;
    std::int64_t tokensUsed_ = 0;
    std::int64_t promptTokensUsed_ = 0;
    std::int64_t completionTokensUsed_ = 0;
    std::optional<std::string> stopReason_;
};

}  // namespace velnor
