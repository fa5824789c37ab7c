// Workspace links and routes, and the navigation picture the workspace menu reads.

#include "core/stores/session/app_session_store.h"

namespace velnor {

// True means the link was recognised and submitted, not that its workspace opened. That is decided
// later by routing and activation.
bool AppSessionStore::handleDeepLink(std::string_view url) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_)
        return false;
    const auto route = WorkspaceDeepLinkRouter::route(url);
    if (!route)
        return false;
    submit(*route);
    return true;
}

void AppSessionStore::submit(const WorkspaceRoute& route) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_)
        return;
    // A link to the workspace mounted now is already where it asks to go: tearing the mount down
    // to activate it again would cancel its work in flight, so the mount stays as it is.
    if (state_.mountsContentView() && activeWorkspaceStore_ && isMounted(route.workspaceID)) {
        setPendingRoute(std::nullopt);
        return;
    }
    // Stored before the switch because routeAfterBootstrap takes the route from this member. In
    // states without a case of their own it simply waits for the next bootstrap to finish. A
    // second link replaces the first.
    setPendingRoute(route);
    switch (state_.kind) {
        case AppRootState::Kind::selectingWorkspace:
        case AppRootState::Kind::noWorkspace:
            if (bootstrap_ && currentSubject_) {
                const auto boot = *bootstrap_;
                routeAfterBootstrap(*currentSubject_, boot, generation_, Routing::automatic);
            }
            return;
        case AppRootState::Kind::workspaceReady:
        case AppRootState::Kind::offlineCachedWorkspace:
            // A different workspace is mounted here, so its work is invalidated and its mount
            // ended before routing. The stored bootstrap is reused without a new request.
            advanceGeneration();
            cancelInFlight();
            tearDownActiveWorkspace();
            if (bootstrap_ && currentSubject_) {
                const auto boot = *bootstrap_;
                routeAfterBootstrap(*currentSubject_, boot, generation_, Routing::automatic);
            }
            return;
        default:
            return;
    }
}

// Gathers the members into one input and leaves the judgement to the reducer. Nothing is cached,
// so each call reflects the current state.
std::optional<WorkspaceTenantNavigationSnapshot> AppSessionStore::tenantNavigationSnapshot() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return session_reducers::navigationSnapshot(
        {state_, activeWorkspaceStore_ != nullptr, activeTenant_, bootstrap_,
         workspaceMountGeneration_, isMutatingWorkspace_, createError_});
}

std::optional<WorkspaceSummary> AppSessionStore::activeWorkspaceSummary() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!activeTenant_ || !bootstrap_)
        return std::nullopt;
    // Reads the name and status from the bootstrap, since the tenant holds only ids, role and
    // versions. A mounted workspace missing from the list yields nothing.
    for (const auto& membership : bootstrap_->memberships) {
        if (membership.workspace.id == activeTenant_->workspaceID)
            return membership.workspace;
    }
    return std::nullopt;
}

std::vector<WorkspaceSummary> AppSessionStore::switchableWorkspaces() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::vector<WorkspaceSummary> out;
    if (!bootstrap_)
        return out;
    // The mounted workspace is not filtered out, and the duplicate checks of the navigation
    // snapshot do not apply here.
    for (const auto& membership : bootstrap_->activeMemberships())
        out.push_back(membership.workspace);
    return out;
}

}  // namespace velnor
