/*
 * Pins how a workspace member or an installation id, a tenant and an optional snapshot of
 * installation records turn into one resolution kind. The helpers build a member and a record from
 * the same catalog agent, so a case departs from a plain active installation only in what it
 * varies. Those inputs go through AgentInstallationResolver::resolve, first for the kind it picks
 * and then for the display data of the resolved subject. The last tests build results directly to
 * check equality, hashing and the wording shown to users. A snapshot counts as current only if it
 * matches both the shared workspace and the shared mount generation.
 */
#include "core/services/agents/agent_installation_resolution.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/agents/first_party_agent_catalog.h"

namespace velnor {
namespace {

using K = AgentInstallationResolution::Kind;
using L = AgentInstallationLifecycle;

// The id is random in each run, so no expectation may depend on its value. It must stay declared
// above tenant, which is initialised from it in the order of this file.
const TenantID<WorkspaceScope> workspace(Uuid::random());
// Generation 4 leaves room for a mismatch on both sides: the cases below use 3 for an older mount
// and 5 for a newer one, with the same workspace.
const SecondaryNavigationTenant tenant{workspace, 4};

// Each call makes a new installation id, so two records for the same key are still different
// installations. A test that expects a particular id must keep the record it put in the snapshot
// and read the id from there.
AgentInstallationRecord record(const CatalogAgentKey& key, L lifecycle,
                               const TenantID<WorkspaceScope>& in = workspace) {
    auto r =
        decodeAgentInstallationRecord(Json{{"installation_id", Uuid::random().lowercaseString()},
                                           {"workspace_id", in.description()},
                                           {"agent_key", key.rawValue()},
                                           {"manifest_version", "1.0.0"},
                                           {"lifecycle", "active"},
                                           {"handle", "agent-one"},
                                           {"handle_fold", "agentone"},
                                           {"accessible_label", "Scout"},
                                           {"display_name_snapshot", "Scout"},
                                           {"snapshot_taken_at", "2025-03-02T10:00:00Z"},
                                           {"configuration_revision", 1},
                                           {"review_state", "not_required"},
                                           {"created_at", "2025-03-01T10:00:00Z"},
                                           {"updated_at", "2025-03-02T10:00:00Z"}});
    // The JSON is decoded as active whatever was asked for, and the lifecycle is replaced
    // afterwards. Records in other states therefore keep the same well-formed fields, and only the
    // lifecycle can explain a different outcome.
    r.lifecycle = lifecycle;
    return r;
}

// Both the record key and the member id are taken from this one agent, which is what lets them
// match. The catalog must not be empty, because front() on an empty container is undefined.
const FirstPartyCatalogAgent& catalogAgent() {
    return FirstPartyAgentCatalog::all().front();
}

// The legacy runtime id ties this member to the catalog agent; with another id the member resolves
// to notInstalled. The name differs from the record's "Scout" so that the display tests can tell
// which of the two was used.
WorkspaceMember agentMember() {
    WorkspaceMember m;
    m.id = catalogAgent().legacyRuntimeAgentID;
    m.name = "Member name";
    m.role = "Member role";
    m.isAgent = true;
    return m;
}

// Every rule of the member entry point, in the order the rules apply.
TEST(AgentInstallationResolver, AMemberResolvesByTheFirstRuleThatApplies) {
    const auto key = catalogAgent().agentKey;
    // Kept in a variable because the rows that expect K::resolved compare against active.id, and a
    // second call to record() would give another id.
    const auto active = record(key, L::active);
    auto person = agentMember();
    person.isAgent = false;
    auto stranger = agentMember();
    stranger.id = Uuid::random();
    // Complete and holding a live record for the right key, so generation 3 against the tenant's 4
    // is the one thing that can make it forbidden.
    const AgentInstallationSnapshot foreignMount{{workspace, 3}, {active}, true};
    const auto of = [&](std::vector<AgentInstallationRecord> records, bool complete) {
        return AgentInstallationSnapshot{tenant, std::move(records), complete};
    };
    // Neighbouring rows fix the order of the rules. The same foreign snapshot gives notInstalled
    // for a person but forbidden for the agent, so the member is checked before the mount.
    // Likewise an absent record means loading while the snapshot is partial, and notInstalled only
    // once it is complete.
    const struct {
        const char* name;
        WorkspaceMember member;
        std::optional<AgentInstallationSnapshot> snapshot;
        K kind;
        std::optional<AgentInstallationID> installation;
    } cases[] = {
        {"a person, whatever the snapshot", person, std::nullopt, K::notInstalled, {}},
        {"a person against a foreign snapshot", person, foreignMount, K::notInstalled, {}},
        {"not a first-party agent", stranger, std::nullopt, K::notInstalled, {}},
        {"no snapshot yet", agentMember(), std::nullopt, K::loading, {}},
        {"an older mount generation", agentMember(), foreignMount, K::forbidden, {}},
        {"missing from a partial snapshot", agentMember(), of({}, false), K::loading, {}},
        {"missing from a complete snapshot", agentMember(), of({}, true), K::notInstalled, {}},
        {"record of another workspace",
         agentMember(),
         of({record(key, L::active, TenantID<WorkspaceScope>(Uuid::random()))}, true),
         K::forbidden,
         {}},
        {"provisioning", agentMember(), of({record(key, L::provisioning)}, true), K::loading, {}},
        {"active", agentMember(), of({active}, true), K::resolved, active.id},
        {"disabled", agentMember(), of({record(key, L::disabled)}, true), K::unavailable, {}},
        {"suspended", agentMember(), of({record(key, L::suspended)}, true), K::forbidden, {}},
        {"revoked", agentMember(), of({record(key, L::revoked)}, true), K::forbidden, {}},
        {"removed", agentMember(), of({record(key, L::removed)}, true), K::notInstalled, {}},
        {"a live record wins over an earlier removed one", agentMember(),
         of({record(key, L::removed), active}, true), K::resolved, active.id},
        {"only removed records: the first decides",
         agentMember(),
         of({record(key, L::removed), record(key, L::removed)}, true),
         K::notInstalled,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional becomes a null pointer, which stands for a snapshot that has not
        // arrived. For a first-party agent that gives loading; a person or a stranger has already
        // been answered by an earlier rule.
        const auto got = AgentInstallationResolver::resolve(c.member, tenant,
                                                            c.snapshot ? &*c.snapshot : nullptr);
        EXPECT_EQ(got.kind, c.kind);
        // Every row other than the resolved ones expects no id here, even when a matching record
        // was found, as with the disabled and suspended ones.
        EXPECT_EQ(got.installationID(), c.installation);
        EXPECT_EQ(got.isResolved(), c.kind == K::resolved);
        if (c.kind == K::unavailable) {
            EXPECT_EQ(got.reason, AvailabilityReason::disabledByOperator);
        }
    }
}

TEST(AgentInstallationResolver, AnInstallationIDResolvesThroughTheSameRules) {
    const auto active = record(catalogAgent().agentKey, L::active);
    // The two snapshots hold the same record and differ only in completeness. An unknown id may
    // still arrive in the partial one, so it is loading; in the complete one its absence is final.
    const AgentInstallationSnapshot snapshot{tenant, {active}, false};
    const AgentInstallationSnapshot complete{tenant, {active}, true};
    const AgentInstallationID unknown(Uuid::random());
    EXPECT_EQ(AgentInstallationResolver::resolve(active.id, tenant, nullptr).kind, K::loading);
    // The record is present, yet generation 5 against the snapshot's 4 gives forbidden, so finding
    // the id does not make up for a snapshot from another mount.
    EXPECT_EQ(AgentInstallationResolver::resolve(active.id, {workspace, 5}, &snapshot).kind,
              K::forbidden);
    EXPECT_EQ(AgentInstallationResolver::resolve(unknown, tenant, &snapshot).kind, K::loading);
    EXPECT_EQ(AgentInstallationResolver::resolve(unknown, tenant, &complete).kind, K::notInstalled);
    // The partial snapshot is enough here: completeness matters only for a record that is missing,
    // not for one that was found.
    const auto got = AgentInstallationResolver::resolve(active.id, tenant, &snapshot);
    // Has to be an assertion that stops the test, because the next lines dereference the subject.
    ASSERT_TRUE(got.subject);
    EXPECT_EQ(got.subject->display.role, std::nullopt);  // this entry point names no role
    EXPECT_EQ(got.subject->display.name, "Scout");       // the record's name, not the member's
}

TEST(AgentInstallationResolver, TheDisplaySnapshotComesFromTheRecord) {
    const auto key = catalogAgent().agentKey;
    auto fresh = record(key, L::active);
    auto nameless = record(key, L::active);
    nameless.displayNameSnapshot = AgentInstallationDisplayName::unavailable();
    nameless.avatarAssetKeySnapshot = "avatars/one";
    // record() gives the snapshot and the last update the same time, so taking off one second is
    // the smallest step that puts the snapshot behind the update.
    nameless.snapshotTakenAt = *nameless.snapshotTakenAt - std::chrono::seconds(1);
    auto unstamped = record(key, L::active);
    // With no time there is nothing to call old, and the last check expects such a record not to
    // be stale.
    unstamped.snapshotTakenAt.reset();
    // The subject is dereferenced without a check, so pass only records that resolve for
    // agentMember(). The lambda returns the display by value, which matters because the snapshot
    // and the result it came from are gone when it returns.
    const auto display = [&](const AgentInstallationRecord& r, std::optional<std::string> role) {
        const AgentInstallationSnapshot snapshot{tenant, {r}, true};
        return AgentInstallationResolver::resolve(agentMember(), tenant, &snapshot, role)
            .subject->display;
    };
    // Two sources meet in this value: "Scout" comes from the record, while the role falls back to
    // the member's because none was passed in. The next check shows that a role given by the
    // caller wins over that fallback.
    EXPECT_EQ(
        display(fresh, std::nullopt),
        (AgentPassportDisplaySnapshot{"Scout", "Member role", std::nullopt, std::nullopt, false}));
    EXPECT_EQ(display(fresh, "Given role").role, "Given role");
    const auto stale = display(nameless, std::nullopt);
    EXPECT_EQ(stale.name, std::nullopt);
    EXPECT_EQ(stale.accessibleLabel(), "Name unavailable");
    EXPECT_EQ(stale.avatarAssetKey, "avatars/one");
    EXPECT_TRUE(stale.isStale);  // one second earlier
    EXPECT_FALSE(display(unstamped, std::nullopt).isStale);
    // These two are checked when the test is compiled, so changing either constant to false breaks
    // the build and not just a run.
    static_assert(AgentPassportDisplaySnapshot::carriesNoContactFields);
    static_assert(AgentPassportSubject::grantsNothing);
}

TEST(AgentInstallationResolution, EqualityAndHashingFollowTheIdentityNotTheDisplay) {
    const AgentInstallationID id(Uuid::random());
    const AgentPassportSubject named{id, tenant, {"Scout", {}, {}, {}, false}};
    const AgentPassportSubject renamed{id, tenant, {"Atlas", "Lead", {}, {}, true}};
    // Same id and same display as named, with only the generation changed from 4 to 5. That it
    // compares unequal shows that the tenant is part of the identity.
    const AgentPassportSubject otherMount{id, {workspace, 5}, named.display};
    EXPECT_EQ(named, renamed);
    EXPECT_EQ(std::hash<AgentPassportSubject>{}(named), std::hash<AgentPassportSubject>{}(renamed));
    EXPECT_NE(named, otherMount);
    EXPECT_TRUE(named.belongs(tenant));
    EXPECT_FALSE(otherMount.belongs(tenant));
    EXPECT_EQ(AgentInstallationResolution::resolved(named),
              AgentInstallationResolution::resolved(renamed));
    // Four values go in and three remain: the two resolved ones differ only in display and
    // collapse into one, while loading and forbidden stay apart by kind.
    std::unordered_set<AgentInstallationResolution> set{
        AgentInstallationResolution::resolved(named),
        AgentInstallationResolution::resolved(renamed), AgentInstallationResolution::of(K::loading),
        AgentInstallationResolution::of(K::forbidden)};
    EXPECT_EQ(set.size(), 3u);
    // The log text carries the installation id and no display field, so names such as "Atlas" stay
    // out of logs. Adding a field to the description would fail this exact match.
    EXPECT_EQ(named.loggableDescription(),
              "AgentPassportSubject(installation: " + id.rawValue.lowercaseString() + ")");
    EXPECT_EQ(renamed.loggableDescription().find("Atlas"), std::string::npos);
}

// The snapshot and the display snapshot hash over all their fields.
TEST(AgentInstallationResolution, SnapshotsHashOverAllTheirFields) {
    const AgentPassportDisplaySnapshot display{"Scout", "Research", "zavi", {}, false};
    auto stale = display;
    stale.isStale = true;
    // Unlike a subject, a display snapshot is compared by its content, so the repeated value
    // collapses and the one with only isStale changed is kept, which makes two.
    std::unordered_set<AgentPassportDisplaySnapshot> displays{display, display, stale};
    EXPECT_EQ(displays.size(), 2u);
    // The temporary is a separate copy, so equal hashes show that the hash depends on the content
    // and not on the object's address.
    EXPECT_EQ(std::hash<AgentPassportDisplaySnapshot>{}(display),
              std::hash<AgentPassportDisplaySnapshot>{}(AgentPassportDisplaySnapshot(display)));

    const AgentInstallationSnapshot partial{tenant, {}, false};
    // Both record lists are empty, so the set can hold two entries only if isComplete takes part
    // in the comparison.
    auto complete = partial;
    complete.isComplete = true;
    std::unordered_set<AgentInstallationSnapshot> snapshots{partial, partial, complete};
    EXPECT_EQ(snapshots.size(), 2u);
}

TEST(AgentInstallationResolution, EachOutcomeHasItsFixedCopy) {
    using R = AgentInstallationResolution;
    const AgentPassportSubject subject{AgentInstallationID(Uuid::random()), tenant, {}};
    // An absent text is std::nullopt and not an empty string. The two are independent: loading has
    // a reason but no next step, and only the resolved row has neither.
    const struct {
        R resolution;
        std::optional<std::string_view> reason, next;
    } cases[] = {
        {R::resolved(subject), std::nullopt, std::nullopt},
        {R::unavailable(AvailabilityReason::disabledByOperator), "Turned off for this workspace",
         "A workspace owner can turn this back on."},
        {R::of(K::loading), "Checking this agent's identity in this workspace.", std::nullopt},
        {R::of(K::forbidden), "You do not have access to this agent's identity in this workspace.",
         "A workspace owner controls access to this agent."},
        {R::of(K::notInstalled), "This agent has no server identity in this workspace.",
         "Usage, messaging, and assignment are unavailable for this agent."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.resolution.accessibleReason(), c.reason);
        EXPECT_EQ(c.resolution.accessibleNextStep(), c.next);
    }
}

}  // namespace
}  // namespace velnor
