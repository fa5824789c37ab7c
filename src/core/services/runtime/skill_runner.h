#pragma once

// One skill as one bounded action: the skill's tool binding, the inputs it needs, and a single
// budgeted pass of the tool loop under a skill-mode instruction, after which the model must
// answer. Refuses a tool the agent may not use and asks for missing required inputs before any
// model call.

#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "core/agents/agent_definition.h"
#include "core/models/skill_catalog.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/runtime/agent_activity_event.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/services/runtime/agent_run_budget.h"
#include "core/services/runtime/agent_tool_loop.h"

namespace velnor {

struct SkillInvocation {
    WorkspaceSkill skill;
    std::map<std::string, std::string> arguments;  // sorted by name

    SkillInvocation(WorkspaceSkill skill, std::map<std::string, std::string> arguments = {})
        : skill(std::move(skill)), arguments(std::move(arguments)) {}
    // None for an identifier the skill catalogue does not know.
    static std::optional<SkillInvocation> forSkillID(std::string_view skillID,
                                                     std::map<std::string, std::string> arguments);

    std::optional<std::string> toolName() const;
    // The `required` names of the tool's parameter schema, in schema order.
    std::vector<std::string> requiredArguments() const;
    // The required names without a value (empty or white space counts as none).
    std::vector<std::string> missingArguments() const;
    // What to ask the user for; none when nothing is missing.
    std::optional<std::string> argumentRequest() const;

    bool operator==(const SkillInvocation&) const = default;
};

struct SkillRunResult {
    struct AwaitingArguments {
        std::vector<std::string> names;
        bool operator==(const AwaitingArguments&) const = default;
    };
    struct Answered {
        bool operator==(const Answered&) const = default;
    };
    struct NotPermitted {
        bool operator==(const NotPermitted&) const = default;
    };
    struct NeedsAnAgent {
        bool operator==(const NeedsAnAgent&) const = default;
    };
    using Resolution = std::variant<AwaitingArguments, Answered, NotPermitted, NeedsAnAgent>;

    std::string text;
    Resolution resolution;
    std::int64_t iterations = 0;
    std::int64_t tokens = 0;
    bool operator==(const SkillRunResult&) const = default;
};

struct SkillRunner {
    static constexpr int iterationsPerSkill = 1;
    static constexpr std::int64_t defaultTokenCeiling = 40'000;

    std::shared_ptr<AgentCompleting> provider;
    AgentDefinition definition;
    std::shared_ptr<AgentToolExecuting> executor;
    AgentToolConfirm confirm;
    AgentExecutionValidityGate validityGate = AgentExecutionValidityGate::alwaysValid();
    std::shared_ptr<AgentRunBudget> budget;     // none: 1 iteration and 40,000 tokens of its own
    std::shared_ptr<AgentActivitySink> events;  // none: nothing is reported

    static std::string instruction(const SkillInvocation& invocation);
    AgentDefinition narrowed(const SkillInvocation& invocation) const;
    static std::string userMessage(const SkillInvocation& invocation, std::string_view userText);

    // Fails with CancelledError when the run is no longer wanted, else with the provider's error.
    SkillRunResult run(const SkillInvocation& invocation, std::string_view userText,
                       std::stop_token stop = {}) const;
};

}  // namespace velnor
