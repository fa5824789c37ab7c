/*
 * Works out what may be shown for an agent in a workspace, starting from either a member or an
 * installation id. Both resolve overloads first rule out a missing snapshot and one taken for
 * another tenant, then look up a record in it and hand that record to ofRecord, which turns its
 * lifecycle into a resolution. The wording and hash methods only read a finished resolution.
 * Nothing is stored between calls, and the record pointers used on the way point into the caller's
 * snapshot.
 */
#include "core/services/agents/agent_installation_resolution.h"

#include "core/agents/first_party_agent_catalog.h"
#include "core/models/hashing.h"

namespace velnor {

// The pointer refers to an element of records, so it is good only while the snapshot lives and
// that vector is unchanged. A removed record is returned like any other; ofRecord deals with its
// lifecycle.
const AgentInstallationRecord* AgentInstallationSnapshot::record(
    const AgentInstallationID& installationID) const {
    for (const auto& r : records)
        if (r.id == installationID)
            return &r;
    return nullptr;
}

const AgentInstallationRecord* AgentInstallationSnapshot::record(
    const CatalogAgentKey& agentKey) const {
    // Remembers the first removed record as a fallback while the scan looks for a live one. With
    // records removed A, active B, disabled C for one key the answer is B; with removed A, removed
    // D it is A.
    const AgentInstallationRecord* first = nullptr;
    for (const auto& r : records) {
        if (!(r.agentKey == agentKey))
            continue;
        // Live means anything but removed, so a suspended or revoked record also ends the scan,
        // even when an active one of the same key comes later.
        if (r.lifecycle != AgentInstallationLifecycle::removed)
            return &r;
        if (!first)
            first = &r;
    }
    return first;
}

std::string AgentPassportSubject::loggableDescription() const {
    return "AgentPassportSubject(installation: " + installationID.description() + ")";
}

// Hashes the same two fields that operator== compares. Adding the display snapshot would let equal
// subjects hash differently.
std::size_t AgentPassportSubject::hashValue() const {
    return Hasher().combine(installationID.rawValue).combine(tenant).value();
}

std::optional<std::string_view> AgentInstallationResolution::accessibleReason() const {
    switch (kind) {
        case Kind::resolved:
            return std::nullopt;
        case Kind::unavailable:
            // The fields are public, so an unavailable resolution can exist without a reason; it
            // then gives no text instead of reading an empty optional.
            return reason ? std::optional(headline(*reason)) : std::nullopt;
        case Kind::loading:
            return "Checking this agent's identity in this workspace.";
        case Kind::forbidden:
            return "You do not have access to this agent's identity in this workspace.";
        case Kind::notInstalled:
            return "This agent has no server identity in this workspace.";
    }
    return std::nullopt;
}

std::optional<std::string_view> AgentInstallationResolution::accessibleNextStep() const {
    switch (kind) {
        case Kind::resolved:
        // Loading has a reason to state but no step to offer, so it shares the empty answer with
        // resolved.
        case Kind::loading:
            return std::nullopt;
        case Kind::unavailable:
            return reason ? std::optional(nextStep(*reason)) : std::nullopt;
        case Kind::forbidden:
            return "A workspace owner controls access to this agent.";
        case Kind::notInstalled:
            return "Usage, messaging, and assignment are unavailable for this agent.";
    }
    return std::nullopt;
}

std::size_t AgentInstallationResolution::hashValue() const {
    // Never the display snapshot: equal resolutions must hash alike.
    Hasher h;
    h.combine(static_cast<int>(kind));
    if (subject)
        h.combine(*subject);
    if (reason)
        h.combine(*reason);
    return h.value();
}

namespace {

// What one record of the tenant's snapshot says about its installation.
AgentInstallationResolution ofRecord(const AgentInstallationRecord& record,
                                     const SecondaryNavigationTenant& tenant,
                                     const std::optional<std::string>& role) {
    using K = AgentInstallationResolution::Kind;
    // The snapshot's tenant has matched by now, but each record names its own workspace too. A
    // record of another workspace stops here, before its name or lifecycle is used.
    if (!(record.workspaceID == tenant.workspaceID))
        return AgentInstallationResolution::of(K::forbidden);
    switch (record.lifecycle) {
        case AgentInstallationLifecycle::provisioning:
            return AgentInstallationResolution::of(K::loading);
        case AgentInstallationLifecycle::active: {
            // The name comes from the record alone, never from the member or the catalogue.
            AgentPassportDisplaySnapshot display{record.displayNameSnapshot.name, role,
                                                 record.avatarAssetKeySnapshot, std::nullopt,
                                                 record.isSnapshotStale()};
            return AgentInstallationResolution::resolved({record.id, tenant, std::move(display)});
        }
        case AgentInstallationLifecycle::disabled:
            return AgentInstallationResolution::unavailable(AvailabilityReason::disabledByOperator);
        // Both read as a refusal, whereas disabled above is reported as unavailable with a reason
        // attached.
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
    const AgentInstallationSnapshot* snapshot, const std::optional<std::string>& role) {
    using K = AgentInstallationResolution::Kind;
    // Comes before the snapshot checks, so a member with no catalogue agent is notInstalled at
    // once instead of loading while the snapshot is still missing.
    const auto catalogue = FirstPartyAgentCatalog::resolve(member);
    if (!catalogue.agent)
        return AgentInstallationResolution::of(K::notInstalled);
    if (!snapshot)
        return AgentInstallationResolution::of(K::loading);
    if (!(snapshot->tenant == tenant))
        return AgentInstallationResolution::of(K::forbidden);
    const auto* record = snapshot->record(catalogue.agent->agentKey);
    // A missing record proves absence only when the snapshot is complete; until then the answer
    // stays loading.
    if (!record)
        return AgentInstallationResolution::of(snapshot->isComplete ? K::notInstalled : K::loading);
    // The test is whether a role was passed, not what it holds: an empty string still overrides
    // the member's role.
    return ofRecord(*record, tenant, role ? role : std::optional(member.role));
}

AgentInstallationResolution AgentInstallationResolver::resolve(
    const AgentInstallationID& installationID, const SecondaryNavigationTenant& tenant,
    const AgentInstallationSnapshot* snapshot, const std::optional<std::string>& role) {
    using K = AgentInstallationResolution::Kind;
    if (!snapshot)
        return AgentInstallationResolution::of(K::loading);
    if (!(snapshot->tenant == tenant))
        return AgentInstallationResolution::of(K::forbidden);
    // The role goes through unchanged, since there is no member here to take one from.
    if (const auto* record = snapshot->record(installationID))
        return ofRecord(*record, tenant, role);
    return AgentInstallationResolution::of(snapshot->isComplete ? K::notInstalled : K::loading);
}

}  // namespace velnor
