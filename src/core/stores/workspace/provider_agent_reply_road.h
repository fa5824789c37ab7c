#pragma once

// The reply road over a configured model provider: a completion provider answers through the
// agent orchestrator and its tool loop, with the model's text streamed into the reply message as
// it arrives; a provider that only writes plain replies streams its reply directly. The fuller
// road (skills, connectors, run records) builds on this entry.

#include <memory>
#include <mutex>
#include <optional>

#include "core/services/providers/agent_provider_factory.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/runtime/agent_tool_loop.h"
#include "core/services/runtime/skill_runner.h"
#include "core/stores/workspace/agent_reply_road.h"
#include "core/stores/workspace/agent_reply_services.h"

namespace velnor {

// How a skill's pass ended: the skill, the agent it ran as, the runner's resolution and
// iterations, and the spend recorded for the reply.
struct SkillRunOutcome {
    std::string skillID;
    std::string agentName;
    SkillRunResult::Resolution resolution;
    std::int64_t iterations = 0;
    AgentReplySpend usage;
    bool operator==(const SkillRunOutcome&) const = default;
};

// Holds one pass's outcome: written by the pass on the road's worker, read after it.
class SkillOutcomeBox {
  public:
    std::optional<SkillRunOutcome> value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(SkillRunOutcome outcome) {
        std::lock_guard lock(mutex_);
        value_ = std::move(outcome);
    }

  private:
    mutable std::mutex mutex_;
    std::optional<SkillRunOutcome> value_;
};

class ProviderAgentReplyRoad final : public AgentReplyRoad {
  public:
    // Declines every tool call that asks for the user's approval, until the application lends
    // its prompt through the services.
    static bool declineToolCall(const AgentToolCall& call, std::stop_token stop) {
        return AgentReplyServices::declineToolCall(call, stop);
    }

    // No services: tool calls that need approval are declined and no connector is mounted.
    ProviderAgentReplyRoad(std::shared_ptr<AgentCompleting> completing,
                           std::shared_ptr<AgentReplyProviding> plain,
                           std::shared_ptr<const AgentReplyServices> services = nullptr);

    // The road over the provider the factory resolves for these inputs; the road without a
    // provider when none is configured.
    static std::shared_ptr<AgentReplyRoad> resolve(
        const AgentProviderFactory::Inputs& inputs,
        std::shared_ptr<const AgentReplyServices> services = nullptr);
    // The road over `provider`; the road without a provider for none.
    static std::shared_ptr<AgentReplyRoad> over(
        std::shared_ptr<AgentReplyProviding> provider,
        std::shared_ptr<const AgentReplyServices> services = nullptr);

    bool hasModelProvider() const override { return true; }
    WorkspaceMember answeringMember(const AgentReplyRequest& request) const override;
    void respond(const AgentReplyRequest& request, AgentReplyWriter& writer,
                 std::stop_token stop) override;
    // Whether the skill `skillID` can take the turn: it runs over a completion model, and only
    // a skill the catalogue knows. Pure; the store asks on the main thread, and a message whose
    // skill cannot run goes the agent road, as a message without a skill would.
    bool canRunSkill(const std::string& skillID) const;
    // One bounded pass of the skill as the answering agent; false (nothing written) for a plain
    // reply provider or an unknown skill.
    bool respondWithSkill(const AgentReplyRequest& request, AgentReplyWriter& writer,
                          std::stop_token stop) override;

    // How many earlier messages of the channel the agent reads.
    static constexpr int kContextMessages = 24;
    // How many of the channel's last messages, the answered one included, a plain reply
    // provider is given as turns.
    static constexpr std::size_t kPlainHistoryMessages = 12;

    // The run-wide ceilings of one reply, read at every run from VELNOR_AGENT_MAX_ITERATIONS and
    // VELNOR_AGENT_MAX_TOKENS: a signed decimal number as given (the orchestrator raises a
    // ceiling below 1 to 1), else 16 iterations and 300,000 tokens.
    static std::int64_t agentRunIterationBudget();
    static std::int64_t agentRunTokenBudget();
    static std::int64_t agentRunIterationBudget(const char* value);
    static std::int64_t agentRunTokenBudget(const char* value);

  private:
    void respondThroughOrchestrator(const AgentReplyRequest& request, AgentReplyWriter& writer,
                                    std::stop_token stop);
    void respondPlainly(const AgentReplyRequest& request, AgentReplyWriter& writer,
                        std::stop_token stop);

    std::shared_ptr<AgentCompleting> completing_;
    std::shared_ptr<AgentReplyProviding> plain_;
    std::shared_ptr<const AgentReplyServices> services_;
};

}  // namespace velnor
