#include "core/services/agents/agent_installation_resolution.h"

#include "core/agents/first_party_agent_catalog.h"

namespace velnor {

const AgentInstallationRecord* AgentInstallationSnapshot::record(
    const CatalogAgentKey& agentKey) const {
    const AgentInstallationRecord* first = nullptr;
    for (const auto& r : records) {
        if (!(r.agentKey == agentKey))
            continue;
        if (r.lifecycle != AgentInstallationLifecycle::removed)
            return &r;
        if (!first)
            first = &r;
    }
    return first;
}

namespace {

// What one record of the tenant's snapshot says about its installation.
AgentInstallationResolution ofRecord(const AgentInstallationRecord& record,
                                     const SecondaryNavigationTenant& tenant) {
    using K = AgentInstallationResolution::Kind;
    if (!(record.workspaceID == tenant.workspaceID))
        return AgentInstallationResolution::of(K::forbidden);
    switch (record.lifecycle) {
        case AgentInstallationLifecycle::provisioning:
            return AgentInstallationResolution::of(K::loading);
        case AgentInstallationLifecycle::active:
            return {K::resolved, record.id, std::nullopt};
        case AgentInstallationLifecycle::disabled:
            return {K::unavailable, std::nullopt, AvailabilityReason::disabledByOperator};
        case AgentInstallationLifecycle::suspended:
        case AgentInstallationLifecycle::revoked:
            return AgentInstallationResolution::of(K::forbidden);
        case AgentInstallationLifecycle::removed:
            return AgentInstallationResolution::of(K::notInstalled);
    }
    return AgentInstallationResolution::of(K::notInstalled);
}

}  // namespace

AgentInstallationResolution AgentInstallationResolver::resolve(
    const WorkspaceMember& member, const SecondaryNavigationTenant& tenant,
    const AgentInstallationSnapshot* snapshot) {
    using K = AgentInstallationResolution::Kind;
    const auto catalogue = FirstPartyAgentCatalog::resolve(member);
    if (!catalogue.agent)
        return AgentInstallationResolution::of(K::notInstalled);
    if (!snapshot)
        return AgentInstallationResolution::of(K::loading);
    if (!(snapshot->tenant == tenant))
        return AgentInstallationResolution::of(K::forbidden);
    const auto* record = snapshot->record(catalogue.agent->agentKey);
    if (!record)
        return AgentInstallationResolution::of(snapshot->isComplete ? K::notInstalled : K::loading);
    return ofRecord(*record, tenant);
}

AgentInstallationResolution AgentInstallationResolver::resolve(
    const AgentInstallationID& installationID, const SecondaryNavigationTenant& tenant,
    const AgentInstallationSnapshot* snapshot) {
    using K = AgentInstallationResolution::Kind;
    if (!snapshot)
        return AgentInstallationResolution::of(K::loading);
    if (!(snapshot->tenant == tenant))
        return AgentInstallationResolution::of(K::forbidden);
    for (const auto& record : snapshot->records)
        if (record.id == installationID)
            return ofRecord(record, tenant);
    return AgentInstallationResolution::of(snapshot->isComplete ? K::notInstalled : K::loading);
}

}  // namespace velnor
