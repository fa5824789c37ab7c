#pragma once

// An active installation record of a catalogue agent, and a directory reader that lists a fixed
// page of them: enough for the store's conversation runtime to resolve an agent.

#include <stop_token>
#include <vector>

#include "core/agents/first_party_agent_catalog.h"
#include "core/agents/agent_installation.h"
#include "core/services/channel_sync/agent_authorship.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor::testing_workspace {

inline AgentInstallationRecord activeRecord(const FirstPartyCatalogAgent& agent,
                                            const TenantID<WorkspaceScope>& workspace,
                                            const Uuid& id) {
    return decodeAgentInstallationRecord(Json{{"installation_id", id.lowercaseString()},
                                              {"workspace_id", workspace.description()},
                                              {"agent_key", agent.agentKey.rawValue()},
                                              {"manifest_version", "1.0.0"},
                                              {"lifecycle", "active"},
                                              {"handle", "agent-one"},
                                              {"handle_fold", "agentone"},
                                              {"accessible_label", "Name unavailable"},
                                              {"configuration_revision", 1},
                                              {"review_state", "not_required"},
                                              {"created_at", "2025-03-01T10:00:00Z"},
                                              {"updated_at", "2025-03-02T10:00:00Z"}});
}

struct OnePageReader final : AgentInstallationDirectoryReading {
    std::vector<AgentInstallationRecord> records;
    std::vector<AgentInstallationRecord> listInstallations(const TenantID<WorkspaceScope>&, int,
                                                           std::stop_token) override {
        return records;
    }
};

// Adds `installation`, an active installation of the `catalogIndex`-th catalogue agent, to the
// store's complete snapshot of the mounted tenant, and returns the member that resolves to it.
inline WorkspaceMember installCatalogAgent(WorkspaceStore& store,
                                           const SecondaryNavigationTenant& tenant,
                                           const AgentInstallationID& installation,
                                           std::size_t catalogIndex = 0) {
    const auto& agent = FirstPartyAgentCatalog::all().at(catalogIndex);
    AgentInstallationSnapshot snapshot{tenant, {}, true};
    if (const auto& held = store.agentInstallationSnapshot())
        snapshot.records = held->records;
    snapshot.records.push_back(activeRecord(agent, tenant.workspaceID, installation.rawValue));
    store.adoptAgentInstallationSnapshot(std::move(snapshot));
    WorkspaceMember member;
    member.id = agent.legacyRuntimeAgentID;
    member.name = agent.displayName;
    member.isAgent = true;
    return member;
}

}  // namespace velnor::testing_workspace
