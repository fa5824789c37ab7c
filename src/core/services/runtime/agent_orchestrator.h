#pragma once

// Answers one user request with one agent run: picks the responding agent (a mentioned role
// agent, the caller's preferred agent, or the coordinator), sets up the run budget, the tool
// executor and the tool loop, and returns the final text with the run's totals, bracketed by a
// `routed` and a `finished` event.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/agents/agent_definition.h"
#include "core/agents/agent_kind.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/providers/common/agent_providers.h"
#include "core/services/providers/common/environment_policy.h"
#include "core/services/runtime/agent_activity_event.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/services/runtime/agent_run_services.h"
#include "core/services/runtime/agent_tool_loop.h"

namespace velnor {

struct RoutingDecision {
    struct Direct {
        AgentKind kind;
        bool operator==(const Direct&) const = default;
    };
    struct Coordinator {
        bool operator==(const Coordinator&) const = default;
    };
    std::variant<Direct, Coordinator> value;
    bool operator==(const RoutingDecision&) const = default;
};

namespace AgentRouter {
// The first role agent (research, delivery, qa, risk, in that order) the text mentions with "@";
// else the coordinator.
RoutingDecision route(std::string_view userText);
}  // namespace AgentRouter

struct PreferredResponder {
    std::string name;
    std::string role;
    std::optional<std::string> charter;
    std::vector<std::string> skillIDs;
    std::set<std::string> grantedCapabilities;
    // The member's identifier, when the responder comes from a workspace member: built-in agents
    // are recognised by it, so a renamed coordinator is still the coordinator.
    std::optional<Uuid> memberID;

    PreferredResponder() = default;
    PreferredResponder(std::string name, std::string role,
                       std::optional<std::string> charter = std::nullopt,
                       std::vector<std::string> skillIDs = {},
                       std::set<std::string> grantedCapabilities = {},
                       std::optional<Uuid> memberID = std::nullopt)
        : name(std::move(name)),
          role(std::move(role)),
          charter(std::move(charter)),
          skillIDs(std::move(skillIDs)),
          grantedCapabilities(std::move(grantedCapabilities)),
          memberID(std::move(memberID)) {}
    // Roster capabilities are granted only in QA fixtures, or in development and unit tests of a
    // build that is not a release configuration.
    PreferredResponder(const WorkspaceMember& member, const EnvironmentPolicy& policy);

    // The names of the built-in skills in `skillIDs`, in order, unknown identifiers left out.
    std::vector<std::string> skillNames() const;

    bool operator==(const PreferredResponder&) const = default;
};

struct ResolvedResponder {
    std::variant<AgentKind, PreferredResponder> value;

    std::string name() const;
    std::optional<AgentKind> kind() const;
    bool operator==(const ResolvedResponder&) const = default;
};

struct OrchestratorResult {
    AgentKind responder = AgentKind::velnor;
    std::string responderName;
    std::string finalText;
    bool hitIterationCap = false;
    std::int64_t totalTokens = 0;
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    std::int64_t totalIterations = 0;
    std::optional<std::string> budgetStopReason;
    bool operator==(const OrchestratorResult&) const = default;
};

struct AgentOrchestrator {
    std::shared_ptr<AgentCompleting> provider;
    std::shared_ptr<const AgentChannelContext> context;
    AgentToolConfirm confirm;
    AgentExecutionValidityGate validityGate = AgentExecutionValidityGate::alwaysValid();
    int maxDelegationDepth = 2;
    int historyLimit = 12;
    std::shared_ptr<ConnectorExecuting> connector;
    std::shared_ptr<OutboundMessenger> messenger;
    std::optional<std::int64_t> maxTotalIterations;
    std::optional<std::int64_t> maxTotalTokens;
    std::shared_ptr<AgentActivitySink> events;
    std::optional<PreferredResponder> preferredResponder;

    static ResolvedResponder resolveResponder(
        std::string_view userText, const std::optional<PreferredResponder>& preferredResponder);
    static AgentDefinition definition(const ResolvedResponder& responder);

    // Runs inside the caller's task; fails with CancelledError when the run is no longer wanted,
    // or with the provider's failure.
    OrchestratorResult run(const std::string& userText, std::stop_token stop = {}) const;
};

}  // namespace velnor
