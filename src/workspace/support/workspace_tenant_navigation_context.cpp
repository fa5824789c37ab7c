/*
 * Turns a session snapshot into a self-contained menu context, and later checks a chosen workspace
 * against that context before a switch is asked for. Building stops early for an unmounted or
 * inconsistent snapshot, and leaves the two actions empty when offline. The actions carry a copy
 * of the mount fence, so the session store receives the mount they were made for.
 */
#include "workspace/support/workspace_tenant_navigation_context.h"

namespace velnor {

namespace {
using Result = WorkspaceMountCommandResult;
using Rejection = WorkspaceMountCommandRejection;
}  // namespace

std::optional<WorkspaceTenantNavigationContext> WorkspaceTenantNavigationContext::make(
    const std::shared_ptr<AppSessionStore>& session) {
    // No session gives no context; the snapshot is read once, so all fields describe the same
    // moment.
    if (!session)
        return std::nullopt;
    return fromSnapshot(session->tenantNavigationSnapshot(), session);
}

std::optional<WorkspaceTenantNavigationContext> WorkspaceTenantNavigationContext::fromSnapshot(
    const std::optional<WorkspaceTenantNavigationSnapshot>& snapshot,
    std::weak_ptr<AppSessionStore> session) {
    // The initial generation counts as nothing mounted.
    if (!snapshot || snapshot->fence.generation == WorkspaceMountGeneration::initial())
        return std::nullopt;
    const auto& current = snapshot->currentWorkspace;
    if (current.id() != snapshot->fence.workspaceID ||
        current.membershipVersion != snapshot->fence.membershipVersion)
        return std::nullopt;  // the snapshot does not describe the mount
    WorkspaceTenantNavigationContext context;
    context.currentWorkspace = {current.id(), current.workspace.name, current.membershipVersion};
    // The current workspace is left out, so switchWorkspace has to treat it separately.
    for (const auto& candidate : snapshot->availableWorkspaces)
        if (candidate.id() != current.id())
            context.switchableWorkspaces.push_back(
                {candidate.id(), candidate.workspace.name, candidate.membershipVersion});
    context.tenant = {snapshot->fence.workspaceID, snapshot->fence.generation.rawValue};
    context.mutationState = {snapshot->isMutatingWorkspace, snapshot->failure};
    // Returning before the actions are set is what marks the context as offline for
    // switchWorkspace.
    if (snapshot->mode == WorkspaceTenantNavigationMode::offlineCached) {
        context.availability = Availability::offlineCached;
        return context;
    }
    // Copied because the actions outlive the snapshot.
    const auto fence = snapshot->fence;
    context.createAction = [session, fence](const CreateWorkspaceInput& input,
                                            const std::string& idempotencyKey) {
        // Locked for the length of the call; a session already destroyed yields a rejection
        // instead of a dangling access.
        const auto store = session.lock();
        if (!store)
            return Result::rejected(Rejection::unavailable);
        return store->createWorkspace(input, idempotencyKey, fence);
    };
    context.switchAction = [session, fence](const TenantID<WorkspaceScope>& id,
                                            std::int64_t expectedMembershipVersion) {
        const auto store = session.lock();
        if (!store)
            return Result::rejected(Rejection::unavailable);
        return store->switchWorkspace(id, expectedMembershipVersion, fence);
    };
    return context;
}

WorkspaceMountCommandResult WorkspaceTenantNavigationContext::switchWorkspace(
    const WorkspaceItem& item) const {
    // Tested first, so offline wins over every other reason.
    if (!switchAction)
        return Result::rejected(Rejection::offline);
    // With the current workspace at version 3, an item of version 3 is rejected as current, but
    // one of version 2 as a changed membership.
    if (item.id == currentWorkspace.id)
        return Result::rejected(item.membershipVersion == currentWorkspace.membershipVersion
                                    ? Rejection::currentWorkspace
                                    : Rejection::membershipChanged);
    for (const auto& listed : switchableWorkspaces) {
        if (listed.id != item.id)
            continue;
        // The item may come from an older context; only ID and version count, not the name.
        if (listed.membershipVersion != item.membershipVersion)
            return Result::rejected(Rejection::membershipChanged);
        return switchAction(listed.id, listed.membershipVersion);
    }
    // The ID is neither current nor listed.
    return Result::rejected(Rejection::unavailable);
}

}  // namespace velnor
