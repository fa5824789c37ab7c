/*
 * Resolves each agent member against the tenant and the snapshot once, in the constructor, and
 * keeps the resulting subject under the member's ID. Lookups read only that map and resolve
 * nothing.
 */
#include "core/stores/workspace/mounted_agent_installation_directory.h"

namespace velnor {

MountedAgentInstallationDirectory::MountedAgentInstallationDirectory(
    const std::vector<WorkspaceMember>& members, const SecondaryNavigationTenant& tenant,
    const AgentInstallationSnapshot& snapshot) {
    for (const auto& member : members) {
        if (!member.isAgent)
            continue;
        // If an ID occurs twice among the agents, the later member wins.
        subjects_.insert_or_assign(
            member.id, subject(AgentInstallationResolver::resolve(member, tenant, &snapshot)));
    }
}

AgentConversationSubject MountedAgentInstallationDirectory::subject(const Uuid& id) const {
    // Members that are not agents were skipped above, so they get the same answer as unknown IDs.
    auto it = subjects_.find(id);
    if (it == subjects_.end())
        return AgentConversationSubject::unresolved(AvailabilityReason::providerNotConfigured);
    return it->second;
}

AgentConversationSubject MountedAgentInstallationDirectory::subject(
    const AgentInstallationResolution& resolution) {
    using K = AgentInstallationResolution::Kind;
    switch (resolution.kind) {
        case K::resolved:
            // The installation ID is dereferenced for this kind alone, and has to be present for
            // it.
            return AgentConversationSubject::resolved(*resolution.installationID());
        case K::unavailable:
            return AgentConversationSubject::unresolved(
                resolution.reason.value_or(AvailabilityReason::notLaunched));
        case K::loading:
            return AgentConversationSubject::unresolved(AvailabilityReason::notLaunched);
        case K::forbidden:
            return AgentConversationSubject::unresolved(AvailabilityReason::workspacePolicy);
        // Leaves the switch for the final return, so an agent that is not installed reads the same
        // as an unknown member.
        case K::notInstalled:
            break;
    }
    return AgentConversationSubject::unresolved(AvailabilityReason::providerNotConfigured);
}

}  // namespace velnor
