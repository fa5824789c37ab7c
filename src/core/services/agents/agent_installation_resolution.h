#pragma once

// Which installation of the mounted workspace stands behind an agent member, from the snapshot of
// installation records the store loaded for that mount.

#include <optional>
#include <vector>

#include "core/agents/agent_installation.h"
#include "core/models/workspace_member.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/release/feature_state.h"

namespace velnor {

struct AgentInstallationSnapshot {
    SecondaryNavigationTenant tenant;
    std::vector<AgentInstallationRecord> records;
    bool isComplete = false;  // every installation of the workspace is in `records`

    // The first live record of the key, else the first record of it (a removed one).
    const AgentInstallationRecord* record(const CatalogAgentKey& agentKey) const;
    bool operator==(const AgentInstallationSnapshot&) const = default;
};

struct AgentInstallationResolution {
    enum class Kind { resolved, unavailable, loading, forbidden, notInstalled };
    Kind kind = Kind::notInstalled;
    std::optional<AgentInstallationID> installationID;  // resolved
    std::optional<AvailabilityReason> reason;           // unavailable

    static AgentInstallationResolution of(Kind kind) { return {kind, {}, {}}; }
    bool operator==(const AgentInstallationResolution&) const = default;
};

struct AgentInstallationResolver {
    static AgentInstallationResolution resolve(const WorkspaceMember& member,
                                               const SecondaryNavigationTenant& tenant,
                                               const AgentInstallationSnapshot* snapshot);
    // The same by the installation's ID, for callers that hold one rather than a member.
    static AgentInstallationResolution resolve(const AgentInstallationID& installationID,
                                               const SecondaryNavigationTenant& tenant,
                                               const AgentInstallationSnapshot* snapshot);
};

}  // namespace velnor
