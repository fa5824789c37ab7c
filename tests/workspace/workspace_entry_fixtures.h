/*
 * Supplies ready-made snapshots, each paired with a short name, so that entry screens can be shown
 * without a real session. A root state is wrapped in an otherwise default snapshot, and the few
 * screens that depend on more than the state get further fields set afterwards. Workspace IDs are
 * derived from small numbers, so they are the same in each run.
 */
#pragma once

// The session states the workspace entry screens are shown in, as the snapshots the entry view
// model reads, named for the renders and the load test.

#include <string>
#include <utility>
#include <vector>

#include "workspace/viewmodels/entry/workspace_entry_view_model.h"

namespace velnor::testing_entry {

// n must be a single digit from 0 to 9: 1 completes the last group as 000000000001. A second digit
// would make the text too long for a UUID, and the parse result is dereferenced unchecked.
inline TenantID<WorkspaceScope> workspaceID(int n) {
    return *TenantID<WorkspaceScope>::parse("aaaaaaaa-0000-4000-8000-00000000000" +
                                            std::to_string(n));
}

// Shares its ID with workspaceID(n), so a summary and a state built from the same number refer to
// the same workspace.
inline WorkspaceSummary summary(int n, std::string name) {
    return {workspaceID(n), std::move(name), "w" + std::to_string(n), WorkspaceStatus::active, 1};
}

inline WorkspaceEntrySnapshot snapshotOf(AppRootState state) {
    WorkspaceEntrySnapshot snapshot;
    snapshot.state = std::move(state);
    return snapshot;
}

// One snapshot per screen, with a name.
inline std::vector<std::pair<std::string, WorkspaceEntrySnapshot>> everyScreen() {
    // The invitation count is a field of the snapshot, not of the state, so it is set after
    // wrapping.
    auto noWorkspace = snapshotOf(AppRootState::noWorkspace());
    noWorkspace.pendingInvitationCount = 2;
    auto ready = snapshotOf(AppRootState::workspaceReady());
    ready.hasMountedWorkspace = true;
    // Being offline does not unmount the workspace here: the flag is set just as for the ready
    // screen.
    auto offline = snapshotOf(AppRootState::offlineCachedWorkspace(workspaceID(1)));
    offline.hasMountedWorkspace = true;
    // The second picker name contains HTML tags, so a view that took names as rich text would show
    // a bold word where the tags should appear literally.
    return {
        {"checking", snapshotOf(AppRootState::resolvingWorkspaceAccess())},
        {"signing-out", snapshotOf(AppRootState::signedOut())},
        {"opening", snapshotOf(AppRootState::activatingWorkspace(workspaceID(1)))},
        {"no-workspace", noWorkspace},
        {"picker", snapshotOf(AppRootState::selectingWorkspace({summary(1, "Product Delivery Pod"),
                                                                summary(2, "Acme <b>Research</b>"),
                                                                summary(3, "Studio")}))},
        {"access-unavailable",
         snapshotOf(AppRootState::accessUnavailable(WorkspaceAccessError::Code::accessRevoked))},
        {"retryable-failure",
         snapshotOf(AppRootState::retryableFailure("Couldn't reach your workspaces. Try again."))},
        {"configuration-blocked",
         snapshotOf(AppRootState::configurationBlocked("blocked", "AUTH-CONFIG-001"))},
        {"ready", ready},
        {"offline", offline},
    };
}

}  // namespace velnor::testing_entry
