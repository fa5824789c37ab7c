#pragma once

// Derives the identity contract of every roster agent from its roster entry, its department's
// profile and its level. Pure and deterministic: the same roster always gives equal identities.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_identity.h"
#include "core/agents/agent_identity_registry.h"
#include "core/agents/agent_org_catalog.h"
#include "core/models/environment_policy.h"

namespace velnor {

// The rules shared by the agents of one department.
struct AgentDepartmentProfile {
    AgentSensitivityClass sensitivityCeiling;
    AgentEvidenceRules evidenceRules;
    std::set<std::string> requestableCapabilities;
    std::vector<AgentInputType> specialistInputs;
    AgentModelPolicyClass leadModelClass;
    AgentModelPolicyClass specialistModelClass;
    bool specialistsRunInBackground;
    bool keepsAuditWindow;

    bool operator==(const AgentDepartmentProfile&) const = default;

    // Exact department name; an unknown name gets the most conservative profile.
    static AgentDepartmentProfile forDepartment(std::string_view department);

    std::vector<AgentInputType> acceptedInputs(AgentLevel level) const;
    AgentLatencyPreference latencyPreference(AgentLevel level) const;
    AgentModelPolicyClass modelPolicyClass(AgentLevel level) const;
    AgentRetentionClass retentionClass(AgentLevel level) const;
};

class AgentIdentityCatalog {
  public:
    static constexpr std::int64_t contractVersion = 1;
    static constexpr std::string_view coordinatorDisplayName = "Velnor";
    static constexpr std::string_view coordinatorRosterName = "Oskel";
    static const std::vector<std::string>& approvalGatedActions();

    // One identity per roster agent, in roster order. The roster is the same in every
    // environment, so the policy does not change the result.
    static std::vector<AgentIdentity> identities(const EnvironmentPolicy& policy);
    static std::vector<AgentIdentity> identities(const std::vector<AgentOrgDepartment>& departments,
                                                 const EnvironmentPolicy& policy);
    // Built once from the shipped roster; the same for every policy.
    static const AgentIdentityRegistry& registry(const EnvironmentPolicy& policy);
};

// The display name of the coordinator entry of the conversation views' mention list.
struct VelnorCoordinatorMention {
    static constexpr std::string_view displayName = AgentIdentityCatalog::coordinatorDisplayName;
};

}  // namespace velnor
