#pragma once

// The application session: turns the signed-in identity the shell hands over into a mounted
// workspace, online or from its encrypted cache, runs the workspace commands, and tears the mount
// down again. It owns at most one mounted workspace store at a time.
//
// How a view model reaches this state: it holds a std::shared_ptr to the session store, reads
// the getters below on the main thread, and observes the aspects it shows (the root gate follows
// `state`, the workspace menu follows `navigation`, the content follows `activeWorkspace`).
//
// Confined to the main executor. Bootstrap, activation and the create or leave of a workspace run
// on workers and hop back with the request generation they started under; a result whose
// generation moved is dropped. Operations live in the files beside this one: identity and
// suspension here, bootstrap and routing, activation and mount, commands, and routes.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/services/auth/auth_session.h"
#include "core/stores/session/app_root_state.h"
#include "core/stores/session/mounted_workspace.h"
#include "core/stores/session/session_reducers.h"
#include "core/stores/store_support.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"
#include "core/tenancy/tenant_context.h"
#include "core/tenancy/workspace_bootstrap.h"
#include "core/tenancy/workspace_deep_link_router.h"
#include "core/tenancy/workspace_repository.h"

namespace velnor {

// What changed. `navigation` is announced with every change that can change the navigation
// snapshot, so the workspace menu follows one aspect.
enum class AppSessionAspect {
    state,
    mountGeneration,
    activeWorkspace,
    activeTenant,
    bootstrap,
    mutation,  // isMutatingWorkspace, createError
    pendingRoute,
    clientPolicy,
    navigation,
};

enum class TenantMountLifecycleEvent {
    didTearDownOldStore,
    didReleaseOldStore,
    willActivateNewTenant,
    didMountNewStore,
};

namespace session_messages {
inline constexpr const char* accountUnverified =
    "Your account could not be verified. Sign in again.";
inline constexpr const char* workspacesUnreachable = "Couldn't reach your workspaces. Try again.";
inline constexpr const char* activationFailed = "Couldn't open that workspace. Try again.";
inline constexpr const char* mountUnsafe = "This workspace couldn't be mounted safely. Try again.";
inline constexpr const char* secureStorageUnavailable =
    "Secure storage is unavailable on this Mac. Try again.";
inline constexpr const char* newerVersionRequired =
    "This workspace was saved by a newer Velnor version. Update Velnor to continue.";
inline constexpr const char* recoveryRequired =
    "Workspace recovery is required before this workspace can open. Try again.";
inline constexpr const char* mountGenerationExhausted =
    "This workspace session couldn't be mounted safely. Try again.";
inline constexpr const char* unconfirmedResponse =
    "The response could not be confirmed. Try again.";
}  // namespace session_messages

class AppSessionStore : public std::enable_shared_from_this<AppSessionStore> {
  public:
    using SyncActivator = std::function<void(const TenantContext&, MountedWorkspace&)>;
    using SyncDeactivator = std::function<void(MountedWorkspace&)>;
    using LifecycleObserver = std::function<void(TenantMountLifecycleEvent)>;

    struct Dependencies {
        // Shared with the workers, which may run on a while after the store is gone.
        Shared<WorkspaceRepository> repository;
        WorkspaceCacheFactory& cacheFactory;
        MainExecutor& executor;
        MountedWorkspaceFactory makeStore;
        // The one-time sealing of legacy unencrypted state; its outcome is its own business.
        std::function<void()> quarantineIfNeeded = [] {};
        SyncActivator syncActivator = [](const TenantContext&, MountedWorkspace&) {};
        SyncDeactivator syncDeactivator = [](MountedWorkspace&) {};
        LifecycleObserver lifecycleObserver = [](TenantMountLifecycleEvent) {};
        // Where the counters start: a fresh process starts both at 0.
        WorkspaceMountGeneration initialMountGeneration = WorkspaceMountGeneration::initial();
        std::uint64_t initialRequestGeneration = 0;
    };

    // Retries the cache purges a previous run could not finish, before anything is mounted.
    static std::shared_ptr<AppSessionStore> create(Dependencies dependencies);
    ~AppSessionStore();
    AppSessionStore(const AppSessionStore&) = delete;
    AppSessionStore& operator=(const AppSessionStore&) = delete;

    [[nodiscard]] ObservationToken observe(std::function<void(AppSessionAspect)> callback);
    [[nodiscard]] ObservationToken observe(std::initializer_list<AppSessionAspect> aspects,
                                           std::function<void()> callback);

    // Observed state.
    const AppRootState& state() const;
    WorkspaceMountGeneration workspaceMountGeneration() const;
    const std::shared_ptr<MountedWorkspace>& activeWorkspaceStore() const;
    const std::optional<TenantContext>& activeTenant() const;
    const std::optional<WorkspaceBootstrap>& bootstrap() const;
    bool isMutatingWorkspace() const;
    const std::optional<WorkspaceAccessError>& createError() const;
    const std::optional<WorkspaceRoute>& pendingRoute() const;
    bool isClientPolicySuspended() const;
    // The request generation every bootstrap and activation result is checked against.
    std::uint64_t generation() const;

    // Derived on every read (navigation aspect).
    std::optional<WorkspaceTenantNavigationSnapshot> tenantNavigationSnapshot() const;
    std::optional<WorkspaceSummary> activeWorkspaceSummary() const;
    std::vector<WorkspaceSummary> switchableWorkspaces() const;

    // Identity and lifecycle.
    void apply(const std::optional<SignedInIdentity>& identity, std::uint64_t sessionGeneration);
    void retry();
    // The user's explicit sign-out: the only sign-out that deletes the user's cached workspaces.
    void signOut();
    void suspendForClientPolicy();
    void resumeAfterClientPolicy();

    // Workspace commands.
    WorkspaceMountCommandResult selectWorkspace(const TenantID<WorkspaceScope>& id);
    WorkspaceMountCommandResult switchWorkspace(const TenantID<WorkspaceScope>& id) {
        return selectWorkspace(id);
    }
    WorkspaceMountCommandResult switchWorkspace(const TenantID<WorkspaceScope>& id,
                                                std::int64_t expectedMembershipVersion,
                                                const WorkspaceMountFence& fence);
    WorkspaceMountCommandResult createWorkspace(const CreateWorkspaceInput& input,
                                                const std::string& idempotencyKey,
                                                const WorkspaceMountFence& fence);
    void createWorkspace(const CreateWorkspaceInput& input, const std::string& idempotencyKey);
    void leaveWorkspace(const TenantID<WorkspaceScope>& id);
    void adoptAcceptedInvitation(const ActiveWorkspaceContext& context);
    void handleAccessRevoked(const TenantID<WorkspaceScope>& workspaceID);

    // Routes and links.
    bool handleDeepLink(std::string_view url);
    void submit(const WorkspaceRoute& route);

  private:
    using Routing = session_reducers::BootstrapRouting;

    explicit AppSessionStore(Dependencies dependencies);

    // Identity and clean-up (app_session_store.cpp).
    bool applyResolvedIdentity(const std::optional<SignedInIdentity>& identity,
                               std::uint64_t sessionGeneration);
    void cancelInFlight();
    // `purgeFollows`: the mounted workspace's cache is deleted right after, so its unwritten
    // state is dropped rather than flushed.
    void tearDownActiveWorkspace(bool purgeFollows = false);
    // The mounted workspace is `workspaceID`, whose cache is about to be deleted.
    bool isMounted(const TenantID<WorkspaceScope>& workspaceID) const {
        return activeTenant_ && activeTenant_->workspaceID == workspaceID;
    }
    void clearTenantIdentity();
    // Deletes every cached workspace of the current user, then clears the tenant identity.
    void purgeAndClearTenantIdentity();
    // The backend no longer accepts the session: sign out, keep the sealed cache.
    void signOutKeepingCache(std::uint64_t nextGeneration);
    void advanceGeneration() { ++generation_; }  // wraps, as every request generation does

    // Bootstrap and routing (app_session_store_bootstrap.cpp).
    void startBootstrap(const TenantID<UserScope>& userID, std::uint64_t generation,
                        Routing routing);
    void routeAfterBootstrap(const TenantID<UserScope>& userID, const WorkspaceBootstrap& boot,
                             std::uint64_t generation, Routing routing);

    // Activation and mount (app_session_store_mount.cpp).
    void activate(const WorkspaceMembership& membership, const TenantID<UserScope>& userID,
                  std::uint64_t generation);
    void mountWorkspace(const TenantID<UserScope>& userID, const WorkspaceSummary& workspace,
                        WorkspaceRole role, const TenantID<MembershipScope>& membershipID,
                        std::int64_t membershipVersion);
    bool mountOfflineIfCached(const TenantID<UserScope>& userID,
                              const WorkspaceMembership& membership);
    void installRecoveryBlockHandler(MountedWorkspace& store);
    void handleActivationFailure(const WorkspaceAccessError& error,
                                 const WorkspaceMembership& membership,
                                 const TenantID<UserScope>& userID);
    void retryPendingPurgesOnce();

    // Commands (app_session_store_commands.cpp).
    std::optional<WorkspaceMountCommandRejection> validateWorkspaceMutation(
        const WorkspaceMountFence& fence) const;

    // Setters that announce only real changes.
    void setState(AppRootState state);
    void setActiveTenant(std::optional<TenantContext> tenant);
    void setActiveWorkspaceStore(std::shared_ptr<MountedWorkspace> store);
    void setMountGeneration(WorkspaceMountGeneration generation);
    void setBootstrap(std::optional<WorkspaceBootstrap> bootstrap);
    void setMutating(bool mutating);
    void setCreateError(std::optional<WorkspaceAccessError> error);
    void setPendingRoute(std::optional<WorkspaceRoute> route);
    void setSuspended(bool suspended);
    void notifyLifecycle(TenantMountLifecycleEvent event) { lifecycleObserver_(event); }

    ThreadChecker thread_;
    Observable<AppSessionAspect> changes_;

    Shared<WorkspaceRepository> repository_;
    WorkspaceCacheFactory& cacheFactory_;
    MainExecutor& executor_;
    StoreMainHopHandle hop_{executor_};
    MountedWorkspaceFactory makeStore_;
    std::function<void()> quarantineIfNeeded_;
    SyncActivator syncActivator_;
    SyncDeactivator syncDeactivator_;
    LifecycleObserver lifecycleObserver_;

    // Observed.
    AppRootState state_;
    WorkspaceMountGeneration workspaceMountGeneration_;
    std::shared_ptr<MountedWorkspace> activeWorkspaceStore_;
    std::optional<TenantContext> activeTenant_;
    std::optional<WorkspaceBootstrap> bootstrap_;
    bool isMutatingWorkspace_ = false;
    std::optional<WorkspaceAccessError> createError_;
    std::optional<WorkspaceRoute> pendingRoute_;
    bool isClientPolicySuspended_ = false;

    // Private.
    std::uint64_t generation_ = 0;
    bool didReleaseTenantSinceLastMount_ = false;
    std::optional<TenantID<UserScope>> currentSubject_;
    // The user whose cache stays on this machine after a sign-out that kept it; a later sign-in of
    // another account deletes it.
    std::optional<TenantID<UserScope>> previousSubject_;
    std::uint64_t lastSessionGeneration_ = 0;
    std::optional<SignedInIdentity> signedInIdentity_;
    Task<void> bootstrapTask_;
    Task<void> activationTask_;
    std::optional<TenantID<WorkspaceScope>> activatingWorkspaceID_;
    Task<void> workspaceMutationTask_;
    struct PendingIdentityApplication {
        std::optional<SignedInIdentity> identity;
        std::uint64_t sessionGeneration = 0;
    };
    std::optional<PendingIdentityApplication> pendingIdentityApplication_;
    bool requiresAuthoritativeBootstrapAfterClientPolicy_ = false;
    bool isActiveWorkspaceSyncStoppedForClientPolicy_ = false;
    bool requiresExplicitSelectionAfterBootstrap_ = false;
    bool pendingPurgesRetried_ = false;
};

}  // namespace velnor
