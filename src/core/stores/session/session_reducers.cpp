/*
 * Holds the decisions of the session store as functions over plain values: where to route after a
 * bootstrap, which server answers to accept, what to do when an activation fails, and what the
 * workspace menu may show. They keep no state between calls and start no work, so the store
 * gathers the inputs, calls one and carries out the result. Only the two membership edits change
 * an argument, the optional bootstrap, which the store copies beforehand and sets again
 * afterwards. The checks fail closed: an answer or list that does not fit yields false or nothing,
 * never a partial result.
 */
#include "core/stores/session/session_reducers.h"

#include <algorithm>
#include <unordered_map>

#include "core/platform/text/text.h"
#include "core/tenancy/v1_request_id.h"

namespace velnor::session_reducers {

namespace {

std::vector<WorkspaceSummary> workspacesOf(const std::vector<WorkspaceMembership>& memberships) {
    std::vector<WorkspaceSummary> out;
    out.reserve(memberships.size());
    for (const auto& membership : memberships)
        out.push_back(membership.workspace);
    return out;
}

RoutingDecision activate(WorkspaceMembership membership) {
    return {RoutingDecision::Kind::activate, std::move(membership), {}};
}

// An empty list becomes noWorkspace, so a selection screen never appears without entries.
RoutingDecision select(const std::vector<WorkspaceMembership>& active) {
    if (active.empty())
        return {RoutingDecision::Kind::noWorkspace, std::nullopt, {}};
    return {RoutingDecision::Kind::select, std::nullopt, workspacesOf(active)};
}

// A version below 1 is refused along with any inactive status, so a workspace whose version was
// left at 0 does not pass.
bool isUsableWorkspace(const WorkspaceSummary& workspace) {
    return workspace.status == WorkspaceStatus::active && workspace.version >= 1;
}

bool isUsableGrant(const MembershipGrant& grant, const TenantID<UserScope>& userID) {
    return grant.userID == userID && grant.role != WorkspaceRole::unknown &&
           grant.status == WorkspaceMembershipStatus::active && grant.membershipVersion >= 1;
}

}  // namespace

// Order of precedence: explicit selection, pending link, sole membership, the bootstrap's active
// workspace, its recommended one, and finally the user's choice. With A and B active, no link, no
// active workspace and B recommended, the result activates B. Without the recommendation it offers
// both.
RoutingDecision route(const WorkspaceBootstrap& boot, const std::optional<WorkspaceRoute>& pending,
                      BootstrapRouting routing) {
    const auto active = boot.activeMemberships();
    if (routing == BootstrapRouting::requireExplicitSelection)
        return select(active);
    if (pending) {
        // A link to a workspace the user cannot enter ends in workspaceUnavailable. Falling
        // through would open a different workspace from the one the link named.
        if (auto membership = boot.activeMembership(pending->workspaceID))
            return activate(*membership);
        return {RoutingDecision::Kind::workspaceUnavailable, std::nullopt, {}};
    }
    if (active.size() == 1)
        return activate(active.front());
    if (active.empty())
        return {RoutingDecision::Kind::noWorkspace, std::nullopt, {}};
    if (auto preferred = boot.activeMembership(boot.activeWorkspaceID))
        return activate(*preferred);
    if (auto recommended = boot.activeMembership(boot.recommendedWorkspaceID))
        return activate(*recommended);
    return select(active);
}

bool isUsableMembership(const WorkspaceMembership& membership, const TenantID<UserScope>& userID) {
    return membership.userID == userID && membership.role != WorkspaceRole::unknown &&
           membership.status == WorkspaceMembershipStatus::active &&
           isUsableWorkspace(membership.workspace) && membership.membershipVersion >= 1;
}

// The requested id must appear twice, as the workspace described and as the one the server now
// holds active. Otherwise the client would mount one workspace while the server has another
// selected.
bool isAcceptedActivation(const ActiveWorkspaceContext& answer,
                          const TenantID<WorkspaceScope>& requested,
                          const TenantID<UserScope>& userID) {
    return answer.workspace.id == requested && isUsableGrant(answer.membership, userID) &&
           isUsableWorkspace(answer.workspace) && answer.activeWorkspaceID == requested;
}

// Decides how much of the local copy survives. Only accessRevoked deletes the cache, and only the
// three outage codes may open it without a server answer. The switch names the codes one by one
// without a default, so a compiler can warn when a new one is added.
ActivationFailureAction activationFailureAction(WorkspaceAccessError::Code code) {
    using Code = WorkspaceAccessError::Code;
    switch (code) {
        case Code::accessRevoked:
            return ActivationFailureAction::purgeCacheAndBlock;
        case Code::workspaceUnavailable:
        case Code::workspaceNotActive:
            return ActivationFailureAction::blockKeepingCache;
        case Code::internalError:
        case Code::backendUnavailable:
        case Code::offline:
            return ActivationFailureAction::mountFromCache;
        case Code::versionConflict:
            return ActivationFailureAction::reselect;
        case Code::unauthenticated:
            return ActivationFailureAction::signOutKeepingCache;
        case Code::invalidRequest:
        case Code::idempotencyKeyReused:
        case Code::lastOwner:
        case Code::nameInvalid:
        case Code::rateLimited:
        case Code::malformedResponse:
        case Code::unknown:
            break;
    }
    return ActivationFailureAction::retryable;
}

bool isEligibleForNavigation(const WorkspaceMembership& membership,
                             const TenantID<UserScope>& userID) {
    return isUsableMembership(membership, userID);
}

// Yields a picture only when state, store, tenant and bootstrap agree on the mount. Any mismatch
// returns nothing, and validateWorkspaceMutation then rejects fenced commands as unavailable.
std::optional<WorkspaceTenantNavigationSnapshot> navigationSnapshot(const NavigationInputs& in) {
    WorkspaceTenantNavigationMode mode;
    if (in.state.kind == AppRootState::Kind::workspaceReady) {
        mode = WorkspaceTenantNavigationMode::online;
    } else if (in.state.kind == AppRootState::Kind::offlineCachedWorkspace && in.tenant &&
               in.state.workspaceID == in.tenant->workspaceID) {
        mode = WorkspaceTenantNavigationMode::offlineCached;
    } else {
        return std::nullopt;
    }
    if (!in.hasMountedStore || !in.tenant || !in.bootstrap)
        return std::nullopt;
    const auto& tenant = *in.tenant;
    const auto& boot = *in.bootstrap;
    // A profile is optional, but if present it must belong to the mounted user, so that one
    // account's workspaces are not listed under another.
    if (boot.profile && boot.profile->userID != tenant.authUserID)
        return std::nullopt;

    // Holds pointers into boot.memberships, valid because the bootstrap is only read during this
    // call. The counts cover eligible entries alone: with A active twice and B once they are A 2
    // and B 1, while an inactive entry for B adds nothing.
    std::vector<const WorkspaceMembership*> eligible;
    std::unordered_map<TenantID<WorkspaceScope>, int> countByWorkspace;
    for (const auto& membership : boot.memberships) {
        if (!isEligibleForNavigation(membership, tenant.authUserID))
            continue;
        eligible.push_back(&membership);
        ++countByWorkspace[membership.workspace.id];
    }
    if (eligible.empty())
        return std::nullopt;
    const auto current = std::ranges::find_if(
        eligible, [&](const auto* m) { return m->workspace.id == tenant.workspaceID; });
    // The mounted workspace must be listed exactly once. With two entries it would be unclear
    // which role and version the mount stands for.
    if (countByWorkspace[tenant.workspaceID] != 1 || current == eligible.end())
        return std::nullopt;
    const WorkspaceMembership& mounted = **current;
    // If the tenant was mounted with version 3 and the bootstrap now says 4, the mount no longer
    // reflects the current grant and no fence is issued for it.
    if (mounted.membershipID != tenant.membershipID || mounted.role != tenant.role ||
        mounted.membershipVersion != tenant.membershipVersion)
        return std::nullopt;

    std::vector<WorkspaceNavigationCandidate> candidates;
    for (const auto* membership : eligible) {
        // A workspace listed twice is left out entirely rather than guessed at.
        if (countByWorkspace[membership->workspace.id] == 1)
            candidates.push_back({membership->workspace, membership->membershipVersion});
    }
    const auto mountedCandidates = std::ranges::count_if(
        candidates, [&](const auto& c) { return c.workspace.id == tenant.workspaceID; });
    if (mountedCandidates != 1)
        return std::nullopt;

    WorkspaceTenantNavigationSnapshot snapshot;
    snapshot.currentWorkspace = {mounted.workspace, mounted.membershipVersion};
    snapshot.availableWorkspaces = std::move(candidates);
    // This is the value a command must hand back unchanged. The mount generation tells two mounts
    // of the same workspace apart.
    snapshot.fence = {tenant.workspaceID, mounted.membershipVersion, in.mountGeneration};
    snapshot.mode = mode;
    snapshot.isMutatingWorkspace = in.isMutatingWorkspace;
    snapshot.failure = in.createError;
    return snapshot;
}

// Accepts a creation answer only if it matches what was submitted and does not collide with what
// is already known. The result is the membership to merge, and nothing makes the caller report
// malformedResponse.
std::optional<WorkspaceMembership> validatedCreateMembership(
    const ActiveWorkspaceContext& answer, const CreateWorkspaceInput& submitted,
    const TenantID<UserScope>& userID, const std::optional<WorkspaceBootstrap>& bootstrap,
    const std::optional<TenantContext>& mounted) {
    const std::string name = text::trimmed(submitted.name);
    // Length is counted in graphemes, so a letter with a combining accent counts as one. A name
    // that trims to nothing has length 0 and is refused, 80 passes and 81 does not.
    const auto length = text::graphemeCount(name);
    if (length < 1 || length > 80)
        return std::nullopt;
    // Compared with the trimmed form, so the server must return the name exactly as it stands
    // after trimming.
    if (answer.workspace.name != name)
        return std::nullopt;
    if (!V1RequestID::isValid(answer.requestID))
        return std::nullopt;
    if (!isUsableWorkspace(answer.workspace))
        return std::nullopt;
    const auto& grant = answer.membership;
    // Whoever creates a workspace must come back as its owner. Any other role means the answer
    // does not describe this creation.
    if (grant.userID != userID || grant.role != WorkspaceRole::owner ||
        grant.status != WorkspaceMembershipStatus::active || grant.membershipVersion < 1)
        return std::nullopt;
    if (answer.activeWorkspaceID != answer.workspace.id)
        return std::nullopt;
    // This tests whether the replay marker is present, not its value. The check further down
    // dereferences it and relies on that.
    if (!answer.replayed)
        return std::nullopt;
    const WorkspaceMembership membership = answer.membershipEntry();
    if (bootstrap) {
        std::vector<const WorkspaceMembership*> sameWorkspace;
        for (const auto& existing : bootstrap->memberships) {
            if (existing.workspace.id == answer.workspace.id)
                sameWorkspace.push_back(&existing);
            else if (existing.membershipID == grant.membershipID)
                return std::nullopt;
        }
        // A workspace already in the list is acceptable only as a replay of an earlier creation:
        // one entry, equal in every compared field, and replayed set to true. A supposedly new
        // workspace with a known id is refused.
        if (!sameWorkspace.empty() && !(sameWorkspace.size() == 1 &&
                                        *sameWorkspace.front() == membership && *answer.replayed))
            return std::nullopt;
    }
    // A newly created workspace cannot be the mounted one, nor can it share that mount's
    // membership id, even when the bootstrap knows nothing of it.
    if (mounted && (mounted->workspaceID == answer.workspace.id ||
                    mounted->membershipID == grant.membershipID))
        return std::nullopt;
    return membership;
}

bool isAdoptableInvitation(const ActiveWorkspaceContext& context,
                           const TenantID<UserScope>& userID) {
    return isUsableGrant(context.membership, userID) && isUsableWorkspace(context.workspace) &&
           context.activeWorkspaceID == context.workspace.id;
}

void mergeMembership(std::optional<WorkspaceBootstrap>& bootstrap,
                     const WorkspaceMembership& membership) {
    if (!bootstrap) {
        WorkspaceBootstrap fresh;
        fresh.version = 1;
        fresh.memberships = {membership};
        bootstrap = std::move(fresh);
        return;
    }
    // Removing every entry for the workspace before adding the new one keeps it listed once. A
    // second entry would make navigationSnapshot leave the workspace out.
    std::erase_if(bootstrap->memberships,
                  [&](const auto& m) { return m.workspace.id == membership.workspace.id; });
    bootstrap->memberships.push_back(membership);
    bootstrap->activeWorkspaceID = membership.workspace.id;
}

void removeMembership(std::optional<WorkspaceBootstrap>& bootstrap,
                      const TenantID<WorkspaceScope>& workspaceID) {
    if (!bootstrap)
        return;
    std::erase_if(bootstrap->memberships,
                  [&](const auto& m) { return m.workspace.id == workspaceID; });
    // The active and recommended ids are cleared along with the entries, so the bootstrap does not
    // go on pointing at a workspace it no longer lists.
    if (bootstrap->activeWorkspaceID == workspaceID)
        bootstrap->activeWorkspaceID.reset();
    if (bootstrap->recommendedWorkspaceID == workspaceID)
        bootstrap->recommendedWorkspaceID.reset();
}

}  // namespace velnor::session_reducers
