/*
 * Counts the model turns and tokens of a run and refuses another turn once either limit is used
 * up. The loop calls reserveIteration before a model call and record after it, so token use is
 * known only afterwards and the total can pass maxTokens_ by what the last calls used.
 */
#include "core/services/runtime/agent_run_budget.h"

#include <algorithm>
#include <limits>

namespace velnor {

namespace {

// Both operands are raised to at least zero first, so max - total cannot overflow and the test
// happens before the addition. With total at max - 5, an amount of 10 gives max; an amount of -3
// leaves total as it was.
std::int64_t saturatingAdd(std::int64_t total, std::int64_t amount) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    amount = std::max<std::int64_t>(amount, 0);
    total = std::max<std::int64_t>(total, 0);
    return amount > max - total ? max : total + amount;
}

}  // namespace

AgentRunBudget::AgentRunBudget(std::int64_t maxIterations, std::int64_t maxTokens)
    : maxIterations_(std::max<std::int64_t>(maxIterations, 1)),
      maxTokens_(std::max<std::int64_t>(maxTokens, 1)) {}

bool AgentRunBudget::reserveIteration() {
    std::lock_guard lock(mutex_);
    // Iterations are tested before tokens, so when both limits are used up on the first refusal,
    // the stored reason names iterations.
    if (iterationsUsed_ >= maxIterations_) {
        if (!stopReason_)
            stopReason_ = "iteration budget (" + std::to_string(maxIterations_) + ") reached";
        return false;
    }
    if (tokensUsed_ < maxTokens_) {
        ++iterationsUsed_;
        return true;
    }
    if (!stopReason_)
        stopReason_ = "token budget (" + std::to_string(maxTokens_) + ") reached";
    return false;
}

void AgentRunBudget::record(const std::optional<ChatUsage>& usage) {
    if (!usage)
        return;
    std::lock_guard lock(mutex_);
    tokensUsed_ = saturatingAdd(tokensUsed_, usage->totalTokens);
    promptTokensUsed_ = saturatingAdd(promptTokensUsed_, usage->promptTokens);
    completionTokensUsed_ = saturatingAdd(completionTokensUsed_, usage->completionTokens);
}

BudgetReport AgentRunBudget::report() const {
    std::lock_guard lock(mutex_);
    // One lock covers all five values, so they belong to the same moment; separate getter calls
    // could straddle a record.
    return BudgetReport{iterationsUsed_, tokensUsed_, promptTokensUsed_, completionTokensUsed_,
                        stopReason_};
}

std::int64_t AgentRunBudget::iterationsUsed() const {
    std::lock_guard lock(mutex_);
    return iterationsUsed_;
}
std::int64_t AgentRunBudget::tokensUsed() const {
    std::lock_guard lock(mutex_);
    return tokensUsed_;
}
std::int64_t AgentRunBudget::promptTokensUsed() const {
    std::lock_guard lock(mutex_);
    return promptTokensUsed_;
}
std::int64_t AgentRunBudget::completionTokensUsed() const {
    std::lock_guard lock(mutex_);
    return completionTokensUsed_;
}
std::optional<std::string> AgentRunBudget::stopReason() const {
    std::lock_guard lock(mutex_);
    return stopReason_;
}

}  // namespace velnor
