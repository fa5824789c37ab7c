#pragma once

// The catalogue identities of the five built-in agents, so that a member standing for one can be
// mapped to its catalogue key and from there to the workspace's installation of that key.

#include <optional>
#include <string>
#include <vector>

#include "core/agents/agent_installation.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

struct FirstPartyCatalogAgent {
    CatalogAgentKey agentKey;
    AgentManifestVersion manifestVersion;
    Uuid legacyRuntimeAgentID;
    std::string contractKind;
    std::string displayName;
    bool operator==(const FirstPartyCatalogAgent&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(agentKey)
            .combine(manifestVersion)
            .combine(legacyRuntimeAgentID)
            .combine(contractKind)
            .combine(displayName)
            .value();
    }
};

struct FirstPartyCatalogResolution {
    std::optional<FirstPartyCatalogAgent> agent;  // none: unavailable

    bool isAvailable() const { return agent.has_value(); }
    std::string accessibleLabel() const {
        return agent ? agent->displayName
                     : std::string(AgentInstallationDisplayName::unavailableLabel);
    }
    bool operator==(const FirstPartyCatalogResolution&) const = default;
    // By case, then the agent.
    std::size_t hashValue() const { return Hasher().combine(agent).value(); }
};

class FirstPartyAgentCatalog {
  public:
    static constexpr std::string_view seededManifestVersion = "1.0.0";
    static const std::vector<FirstPartyCatalogAgent>& all();
    static FirstPartyCatalogResolution resolve(const Uuid& runtimeAgentID);
    static FirstPartyCatalogResolution resolve(const CatalogAgentKey& agentKey);
    // A workspace member: only agent members resolve.
    static FirstPartyCatalogResolution resolve(const WorkspaceMember& member) {
        return resolveMember(member);
    }
    template <typename Member>
    static FirstPartyCatalogResolution resolveMember(const Member& member) {
        if (!member.isAgent)
            return {};
        return resolve(member.id);
    }
};

}  // namespace velnor
