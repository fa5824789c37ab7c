#pragma once

// What the session store needs of the store of a mounted workspace, and nothing more. The
// workspace store implements it; tests use a fake. Every member is called on the main thread.

#include <functional>
#include <memory>
#include <optional>

#include "core/models/tenant_id.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/services/auth/auth_session.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/stores/session/app_root_state.h"

namespace velnor {

class MountedWorkspace {
  public:
    virtual ~MountedWorkspace() = default;

    // The condition restoring the persisted state left behind during construction; nothing when
    // the state was read normally or nothing was stored.
    virtual std::optional<WorkspaceRecoveryCondition> recoveryCondition() const = 0;

    // True when construction restored a stored state (current or last-known-good). An offline
    // mount needs one: without it there is nothing cached to show.
    virtual bool didRestorePersistedState() const = 0;

    // Installs the closure the store calls when it later records a blocking recovery condition;
    // replaces an earlier one. The session store ends the mount from it.
    virtual void setRecoveryBlockHandler(
        std::function<void(WorkspaceRecoveryCondition)> handler) = 0;

    // Hands the signed-in identity to the store, right after construction.
    virtual void signIn(const SignedInIdentity& identity) = 0;

    // Mounts a fresh per-workspace presentation for this mount (workspace and mount generation);
    // keeps the current one when equal.
    virtual void mountTenantPresentation(const SecondaryNavigationTenant& tenant) = 0;

    // Drops the mounted presentation and its pending work; first step of a tear-down.
    virtual void invalidateTenantPresentation() = 0;

    // Shows the agent directory: the first screen after a switch from another workspace.
    virtual void showAgentDirectory() = 0;

    // Hands the newest state to the store's writer so it is written even though the mount ends;
    // must not wait for the disk. Called during a tear-down that keeps the cache, before the
    // tenant work ends, since a store whose tenant work has ended persists nothing.
    virtual void flushPersistence() = 0;

    // Called instead of flushPersistence() when the session deletes this workspace's cache right
    // after the tear-down (explicit sign-out, another account, revoked access, a left workspace):
    // the state not yet written is dropped, and the store's writer must write nothing for this
    // store afterwards, so the deletion is final and no record reappears sealed under a key that
    // is gone.
    virtual void discardPendingPersistence() = 0;

    // Ends all tenant work, once and for good: the fence flips first, then the ordered tear-down.
    // A store whose tenant work has ended is never mounted again.
    virtual void tearDownTenantWork() = 0;

    // The store's five syncs, stopped one by one by a client-policy suspension (the session store
    // owns their order); each leaves the tenant work active, and the sync activator starts them
    // again.
    virtual void stopChannelSync() = 0;
    virtual void stopChannelMessageSync() = 0;
    virtual void stopBoardSync() = 0;
    virtual void stopUserStateSync() = 0;
    virtual void stopAgentUsageSync() = 0;

    // recoveryRequired and newerVersionRequired block the store.
    bool isRecoveryBlocked() const {
        const auto condition = recoveryCondition();
        return condition && blocksPersistence(*condition);
    }
};

// What a store is built from at a mount.
struct MountContext {
    TenantID<UserScope> userID;
    TenantID<WorkspaceScope> workspaceID;
    // The workspace's encrypted cache; the store restores from it inside its construction.
    std::shared_ptr<WorkspaceStateRepository> stateRepository;
    WorkspaceTenantNavigationMode mode = WorkspaceTenantNavigationMode::online;
};

// Builds the store of one mount. Returning nothing refuses the mount.
using MountedWorkspaceFactory =
    std::function<std::shared_ptr<MountedWorkspace>(const MountContext& context)>;

}  // namespace velnor
