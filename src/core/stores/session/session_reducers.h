#pragma once

// The session store's decisions as pure functions: which workspace a bootstrap answer leads to,
// whether a membership or a backend answer may be mounted, what an activation failure does, the
// navigation snapshot, and the bookkeeping of the last bootstrap answer. No state, never throw.

#include <optional>
#include <string>
#include <vector>

#include "core/stores/session/app_root_state.h"
#include "core/tenancy/active_workspace_context.h"
#include "core/tenancy/create_workspace_input.h"
#include "core/tenancy/tenant_context.h"
#include "core/tenancy/workspace_bootstrap.h"
#include "core/tenancy/workspace_deep_link_router.h"

namespace velnor::session_reducers {

enum class BootstrapRouting { automatic, requireExplicitSelection };

struct RoutingDecision {
    enum class Kind { activate, select, noWorkspace, workspaceUnavailable };
    Kind kind = Kind::noWorkspace;
    std::optional<WorkspaceMembership> membership;  // activate
    std::vector<WorkspaceSummary> workspaces;       // select

    bool operator==(const RoutingDecision&) const = default;
};

// Where a bootstrap answer leads. A pending route is consumed whatever the decision.
RoutingDecision route(const WorkspaceBootstrap& boot, const std::optional<WorkspaceRoute>& pending,
                      BootstrapRouting routing);

// Role known, membership and workspace active, both versions at least 1, and the user's own.
bool isUsableMembership(const WorkspaceMembership& membership, const TenantID<UserScope>& userID);

// The activation answer names the requested workspace and user, is usable, and makes that
// workspace the active one.
bool isAcceptedActivation(const ActiveWorkspaceContext& answer,
                          const TenantID<WorkspaceScope>& requested,
                          const TenantID<UserScope>& userID);

// What a failed activation does.
enum class ActivationFailureAction {
    purgeCacheAndBlock,  // access is gone for good: the cached copy goes too
    blockKeepingCache,   // access may come back: block the mount, keep the sealed copy
    mountFromCache,      // the backend cannot be reached
    reselect,            // membership changed: bootstrap again and let the user choose
    signOutKeepingCache,
    retryable,
};
ActivationFailureAction activationFailureAction(WorkspaceAccessError::Code code);

struct NavigationInputs {
    const AppRootState& state;
    bool hasMountedStore = false;
    const std::optional<TenantContext>& tenant;
    const std::optional<WorkspaceBootstrap>& bootstrap;
    WorkspaceMountGeneration mountGeneration;
    bool isMutatingWorkspace = false;
    const std::optional<WorkspaceAccessError>& createError;
};

// Nothing unless a workspace is consistently mounted and the last bootstrap answer agrees.
std::optional<WorkspaceTenantNavigationSnapshot> navigationSnapshot(const NavigationInputs& in);

// Eligible for navigation: the tenant user's, role known, active, versions at least 1.
bool isEligibleForNavigation(const WorkspaceMembership& membership,
                             const TenantID<UserScope>& userID);

// The membership a creation answer grants, when it is exactly what was asked for; nothing means
// the answer is malformed.
std::optional<WorkspaceMembership> validatedCreateMembership(
    const ActiveWorkspaceContext& answer, const CreateWorkspaceInput& submitted,
    const TenantID<UserScope>& userID, const std::optional<WorkspaceBootstrap>& bootstrap,
    const std::optional<TenantContext>& mounted);

// An accepted invitation's context may be mounted for this user.
bool isAdoptableInvitation(const ActiveWorkspaceContext& context,
                           const TenantID<UserScope>& userID);

// A gained membership, last in the answer and the active workspace; a new answer when none.
void mergeMembership(std::optional<WorkspaceBootstrap>& bootstrap,
                     const WorkspaceMembership& membership);
// A lost membership; preferred workspace identifiers naming it are cleared.
void removeMembership(std::optional<WorkspaceBootstrap>& bootstrap,
                      const TenantID<WorkspaceScope>& workspaceID);

}  // namespace velnor::session_reducers
