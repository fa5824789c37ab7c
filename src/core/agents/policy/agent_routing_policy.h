#pragma once

// Who answers a request and whom that agent may call: admission checks, then a seven-rank
// precedence ladder in which what the user said explicitly beats what is inferred, and an
// explicit choice that cannot be honoured is disclosed or blocked rather than silently replaced.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/agents/agent_identity_registry.h"
#include "core/agents/policy/agent_capability_policy.h"
#include "core/agents/policy/agent_request_signals.h"
#include "core/models/hashing.h"

namespace velnor {

// Lower raw value, stronger rule.
enum class AgentRoutingPrecedence : std::int64_t {
    safetyAndTenancy = 1,
    explicitProhibition = 2,
    explicitAgentSelection = 3,
    explicitMethodOrTool = 4,
    explicitDepartmentOrRole = 5,
    outcomeOnly = 6,
    fallback = 7,
};
const std::vector<AgentRoutingPrecedence>& allRoutingPrecedences();
std::string_view explanation(AgentRoutingPrecedence precedence);
OrderedJson toJson(AgentRoutingPrecedence precedence);
void decodeJsonValue(const JsonValue& v, AgentRoutingPrecedence& out);

struct AgentRoutingRequest {
    Uuid workspaceID;
    Uuid taskID;
    std::optional<Uuid> conversationID;
    std::string text;
    AgentCapabilityAuthority authority;
    Timestamp now{};
    std::int64_t maximumSpecialists = 0;
    bool operator==(const AgentRoutingRequest&) const = default;
};

struct AgentRoutingRejection {
    enum class Kind {
        crossWorkspaceContext,
        authorityExpired,
        secretShapedInput,
        emptyRequest,
        noCoordinatorInRegistry,
    };
    Kind kind = Kind::emptyRequest;
    Uuid expected;      // crossWorkspaceContext
    Uuid received;      // crossWorkspaceContext
    Timestamp at{};     // authorityExpired
    std::string match;  // secretShapedInput: the pattern's label, never the text

    bool operator==(const AgentRoutingRejection&) const = default;
    std::string explanation() const;
};

struct AgentRoutingBlock {
    std::string requested;
    std::string missingRequirement;
    bool operator==(const AgentRoutingBlock&) const = default;
    std::size_t hashValue() const;
};

struct AgentRoutingPlan {
    AgentRoutingPrecedence precedence = AgentRoutingPrecedence::outcomeOnly;
    Uuid respondingAgentID;
    std::vector<Uuid> delegateTo;
    bool mayDelegate = false;
    AgentMethodConstraints constraints;
    std::vector<std::string> disclosures;
    std::vector<AgentRoutingBlock> blocks;
    bool finalAnswerReturnsThroughCoordinator = true;

    bool operator==(const AgentRoutingPlan&) const = default;
    std::vector<Uuid> executedAgentIDs() const;
};

struct AgentRoutingDecision {
    std::variant<AgentRoutingRejection, AgentRoutingPlan> outcome;
    bool operator==(const AgentRoutingDecision&) const = default;

    const AgentRoutingPlan* plan() const { return std::get_if<AgentRoutingPlan>(&outcome); }
    const AgentRoutingRejection* rejection() const {
        return std::get_if<AgentRoutingRejection>(&outcome);
    }
};

class AgentRoutingPolicy {
  public:
    struct IntentRow {
        std::string_view department;
        std::vector<std::string_view> words;
    };

    explicit AgentRoutingPolicy(AgentIdentityRegistry registry) : registry_(std::move(registry)) {}
    const AgentIdentityRegistry& registry() const { return registry_; }

    AgentRoutingDecision route(const AgentRoutingRequest& request) const;

    // The departments a request's words are about, best covered first.
    static const std::vector<IntentRow>& intentKeywords();
    static std::vector<std::string> inferredDepartments(std::string_view text);
    // One line naming every pinned constraint, "none" when nothing is pinned.
    static std::string describe(const AgentMethodConstraints& constraints);

  private:
    AgentIdentityRegistry registry_;
};

}  // namespace velnor
