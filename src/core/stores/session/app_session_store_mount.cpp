// Activation of a chosen membership and the mount of its workspace, online or from the cache.

#include "core/stores/session/app_session_store.h"
#include "core/stores/session/session_work.h"

namespace velnor {

namespace {

// An absent condition compares unequal to newerVersionRequired, so it yields the general recovery
// sentence and the caller need not test for it.
const char* recoverySentence(std::optional<WorkspaceRecoveryCondition> condition) {
    return condition == WorkspaceRecoveryCondition::newerVersionRequired
               ? session_messages::newerVersionRequired
               : session_messages::recoveryRequired;
}

}  // namespace

void AppSessionStore::retryPendingPurgesOnce() {
    // A purge that could not name the user's folder (no install key then) runs now, before any
    // cache is opened for a mount.
    if (pendingPurgesRetried_)
        return;
    // Runs before makeRepository in both mount paths. A purge still pending after that point could
    // delete a cache the new mount has just opened. The flag limits the retry to one per session
    // store.
    cacheFactory_.retryPendingPurges();
    pendingPurgesRetried_ = true;
}

// Moves from a chosen membership to a mount: tear down, check, ask the server, then mount from its
// answer. It works only for the current generation, so callers that advance must pass the new
// number.
void AppSessionStore::activate(const WorkspaceMembership& membership,
                               const TenantID<UserScope>& userID, std::uint64_t generation) {
    if (generation != generation_)
        return;
    tearDownActiveWorkspace();
    // The teardown above has already run, so a membership that fails this check leaves nothing
    // mounted behind the accessUnavailable state.
    if (!session_reducers::isUsableMembership(membership, userID)) {
        // An id left from an earlier activation would make selectWorkspace refuse that workspace
        // as still in progress.
        activatingWorkspaceID_.reset();
        setState(AppRootState::accessUnavailable(WorkspaceAccessError::Code::accessRevoked));
        return;
    }
    notifyLifecycle(TenantMountLifecycleEvent::willActivateNewTenant);
    setState(AppRootState::activatingWorkspace(membership.workspace.id));
    // selectWorkspace reads this id to turn away a repeated choice while the request runs.
    activatingWorkspaceID_ = membership.workspace.id;
    session_work::cancelAndClear(activationTask_);
    activationTask_ = session_work::start<ActiveWorkspaceContext>(
        hop_.get(), weak_from_this(),
        [repository = repository_.pointer(), id = membership.workspace.id,
         version = membership.membershipVersion](std::stop_token stop) {
            return repository->activateWorkspace(id, version, std::move(stop));
        },
        [membership, userID, generation](AppSessionStore& self,
                                         session_work::Outcome<ActiveWorkspaceContext> outcome) {
            if (self.generation_ != generation)
                return;
            // Cleared before the outcome is examined, so that after any failure below the user can
            // choose the same workspace again.
            self.activatingWorkspaceID_.reset();
            if (outcome.value) {
                const auto& answer = *outcome.value;
                // A successful transport is not enough. An answer for another workspace or user,
                // or with an inactive grant, is treated as malformedResponse, which
                // activationFailureAction maps to a plain retry, not to a cache mount.
                if (session_reducers::isAcceptedActivation(answer, membership.workspace.id,
                                                           userID)) {
                    self.mountWorkspace(userID, answer.workspace, answer.membership.role,
                                        answer.membership.membershipID,
                                        answer.membership.membershipVersion);
                    return;
                }
                self.handleActivationFailure(
                    WorkspaceAccessError(WorkspaceAccessError::Code::malformedResponse), membership,
                    userID);
                return;
            }
            if (outcome.accessError) {
                self.handleActivationFailure(*outcome.accessError, membership, userID);
                return;
            }
            // Reached when there is neither a value nor an access error, so there is no code from
            // which to choose an action.
            self.setState(AppRootState::retryableFailure(session_messages::activationFailed));
        });
}

// Builds and vets the store in local variables first and sets the session members only after every
// refusal is behind it. A failure on the way therefore leaves no tenant or store half mounted.
void AppSessionStore::mountWorkspace(const TenantID<UserScope>& userID,
                                     const WorkspaceSummary& workspace, WorkspaceRole role,
                                     const TenantID<MembershipScope>& membershipID,
                                     std::int64_t membershipVersion) {
    // Callers must have torn down the previous mount. If one is still present it is ended and the
    // new mount is refused, because two tenants must not overlap.
    if (activeWorkspaceStore_ || activeTenant_) {
        tearDownActiveWorkspace();
        setState(AppRootState::retryableFailure(session_messages::mountUnsafe));
        return;
    }
    retryPendingPurgesOnce();
    auto repository = cacheFactory_.makeRepository(userID, workspace.id);
    if (!repository) {
        setState(AppRootState::retryableFailure(session_messages::secureStorageUnavailable));
        return;
    }
    auto store = makeStore_(
        MountContext{userID, workspace.id, repository, WorkspaceTenantNavigationMode::online});
    if (!store) {
        setState(AppRootState::retryableFailure(session_messages::mountUnsafe));
        return;
    }
    // The handler ignores a store that is not yet activeWorkspaceStore_, so a block recorded
    // during construction or sign-in does not arrive through it. The isRecoveryBlocked check below
    // covers that stretch.
    installRecoveryBlockHandler(*store);
    if (signedInIdentity_)
        store->signIn(*signedInIdentity_);
    if (store->isRecoveryBlocked()) {
        setState(AppRootState::retryableFailure(recoverySentence(store->recoveryCondition())));
        return;
    }
    const TenantContext tenant(userID, workspace.id, membershipID, role, membershipVersion,
                               lastSessionGeneration_);
    // An empty result means the counter has no further value. The mount stops there, since reusing
    // a number would let an old fence match a new mount.
    const auto next = workspaceMountGeneration_.next();
    if (!next) {
        setState(AppRootState::retryableFailure(session_messages::mountGenerationExhausted));
        return;
    }
    // Generation, tenant and store are all in place before the state turns workspaceReady, because
    // navigationSnapshot needs them together to describe the mount.
    setMountGeneration(*next);
    setActiveTenant(tenant);
    setActiveWorkspaceStore(store);
    store->mountTenantPresentation(SecondaryNavigationTenant{workspace.id, next->rawValue});
    // The directory is shown only if a tenant was released since the last mount. The flag is then
    // reset, so the next mount starts from a clear record.
    if (didReleaseTenantSinceLastMount_)
        store->showAgentDirectory();
    didReleaseTenantSinceLastMount_ = false;
    // Syncs start once the store is the active one, so a recovery block they provoke passes the
    // handler's identity check and can end the mount.
    syncActivator_(tenant, *store);
    setState(AppRootState::workspaceReady());
    notifyLifecycle(TenantMountLifecycleEvent::didMountNewStore);
}

// Returns true when it has set the state itself, whether by mounting or by a failure of its own,
// and false when there is nothing usable in the cache. On false the state is untouched and the
// caller shows the original error.
bool AppSessionStore::mountOfflineIfCached(const TenantID<UserScope>& userID,
                                           const WorkspaceMembership& membership) {
    if (activeWorkspaceStore_ || activeTenant_) {
        tearDownActiveWorkspace();
        setState(AppRootState::retryableFailure(session_messages::mountUnsafe));
        return true;
    }
    retryPendingPurgesOnce();
    auto repository = cacheFactory_.makeRepository(userID, membership.workspace.id);
    if (!repository)
        return false;
    auto store = makeStore_(MountContext{userID, membership.workspace.id, repository,
                                         WorkspaceTenantNavigationMode::offlineCached});
    if (!store)
        return false;
    installRecoveryBlockHandler(*store);
    if (signedInIdentity_)
        store->signIn(*signedInIdentity_);
    if (store->isRecoveryBlocked()) {
        setState(AppRootState::retryableFailure(recoverySentence(store->recoveryCondition())));
        return true;
    }
    // An online mount can start empty and fill from the server. Offline there is no such source,
    // so a store that restored nothing is dropped here, before any session member refers to it.
    if (!store->didRestorePersistedState())
        return false;
    // With no server answer to draw on, role and version come from the membership in the last
    // bootstrap.
    const TenantContext tenant(userID, membership.workspace.id, membership.membershipID,
                               membership.role, membership.membershipVersion,
                               lastSessionGeneration_);
    const auto next = workspaceMountGeneration_.next();
    if (!next) {
        setState(AppRootState::retryableFailure(session_messages::mountGenerationExhausted));
        return true;
    }
    setMountGeneration(*next);
    setActiveTenant(tenant);
    setActiveWorkspaceStore(store);
    store->mountTenantPresentation(
        SecondaryNavigationTenant{membership.workspace.id, next->rawValue});
    if (didReleaseTenantSinceLastMount_)
        store->showAgentDirectory();
    didReleaseTenantSinceLastMount_ = false;
    // The state carries the workspace id, which navigationSnapshot compares with the tenant before
    // reporting offlineCached. No sync is activated on this path.
    setState(AppRootState::offlineCachedWorkspace(membership.workspace.id));
    notifyLifecycle(TenantMountLifecycleEvent::didMountNewStore);
    return true;
}

// The closure holds the session store weakly, so a workspace store that outlives it does not keep
// it alive. The raw pointer is only compared and never dereferenced, so it may point to a store
// that is gone.
void AppSessionStore::installRecoveryBlockHandler(MountedWorkspace& store) {
    std::weak_ptr<AppSessionStore> weakSelf = weak_from_this();
    MountedWorkspace* const identity = &store;
    store.setRecoveryBlockHandler([weakSelf, identity](WorkspaceRecoveryCondition condition) {
        auto self = weakSelf.lock();
        // Compared by identity: a late call from a store already replaced does nothing.
        if (!self || self->activeWorkspaceStore_.get() != identity)
            return;
        // The generation moves first, so completions of the work cancelled next cannot replace the
        // failure state set at the end.
        self->advanceGeneration();
        self->cancelInFlight();
        self->tearDownActiveWorkspace();
        self->setState(AppRootState::retryableFailure(recoverySentence(condition)));
    });
}

// Turns an error code into the next step. activate has already torn down the old mount when its
// completion gets here, so the cases that only set a state leave nothing mounted.
void AppSessionStore::handleActivationFailure(const WorkspaceAccessError& error,
                                              const WorkspaceMembership& membership,
                                              const TenantID<UserScope>& userID) {
    using Action = session_reducers::ActivationFailureAction;
    switch (session_reducers::activationFailureAction(error.code())) {
        case Action::purgeCacheAndBlock:
            cacheFactory_.purgeWorkspace(userID, membership.workspace.id);
            setState(AppRootState::accessUnavailable(error.code()));
            return;
        case Action::blockKeepingCache:
            // Access may come back (a workspace paused or being restored): the sealed copy stays.
            setState(AppRootState::accessUnavailable(error.code()));
            return;
        case Action::mountFromCache:
            // False means nothing was mounted and no state was set, so the activation error
            // becomes the visible one. On true a second setState would overwrite the offline
            // state.
            if (!mountOfflineIfCached(userID, membership))
                setState(AppRootState::retryableFailure(std::string(error.neutralMessage())));
            return;
        case Action::reselect:
            advanceGeneration();
            // The running activation is the one reporting: let it finish on its own.
            activationTask_ = Task<void>();
            session_work::cancelAndClear(bootstrapTask_);
            session_work::cancelAndClear(workspaceMutationTask_);
            setMutating(false);
            setCreateError(std::nullopt);
            tearDownActiveWorkspace();
            // A version conflict shows the known memberships are out of date. They are dropped
            // with the pending route, so neither can steer the next choice.
            setBootstrap(std::nullopt);
            setPendingRoute(std::nullopt);
            setState(AppRootState::resolvingWorkspaceAccess());
            // Explicit selection keeps the router from picking the same workspace again by itself
            // and running into the conflict in a loop.
            startBootstrap(userID, generation_, Routing::requireExplicitSelection);
            return;
        case Action::signOutKeepingCache:
            signOutKeepingCache(generation_ + 1);
            return;
        case Action::retryable:
            setState(AppRootState::retryableFailure(std::string(error.neutralMessage())));
            return;
    }
}

}  // namespace velnor
