/*
 * Carries the session through identity changes, sign-outs and client-policy suspension, and
 * decides at each one whether the user's cached workspaces stay or go. The paths that replace an
 * identity or end it share one sequence: move generation_, cancel the running tasks, tear down the
 * mount, then clear or replace the subject and set the root state. Members that observers follow
 * are written through the setters at the end, which announce the change. Suspension holds back a
 * new identity and stops sync but leaves the mount in place, and resuming picks the cheapest way
 * back that is still correct.
 */
#include "core/stores/session/app_session_store.h"

#include "core/stores/session/session_work.h"

namespace velnor {

// The private constructor rules out std::make_shared. The purge retry runs here rather than in the
// constructor because weak_from_this() and shared_from_this() work only once a shared_ptr owns the
// object.
std::shared_ptr<AppSessionStore> AppSessionStore::create(Dependencies dependencies) {
    auto store = std::shared_ptr<AppSessionStore>(new AppSessionStore(std::move(dependencies)));
    store->retryPendingPurgesOnce();
    return store;
}

// hop_ is missing from this list because its default initializer builds it from executor_. Members
// are initialized in declaration order, so executor_ must stay declared before hop_.
AppSessionStore::AppSessionStore(Dependencies dependencies)
    : repository_(dependencies.repository),
      cacheFactory_(dependencies.cacheFactory),
      executor_(dependencies.executor),
      makeStore_(std::move(dependencies.makeStore)),
      quarantineIfNeeded_(std::move(dependencies.quarantineIfNeeded)),
      syncActivator_(std::move(dependencies.syncActivator)),
      syncDeactivator_(std::move(dependencies.syncDeactivator)),
      lifecycleObserver_(std::move(dependencies.lifecycleObserver)),
      workspaceMountGeneration_(dependencies.initialMountGeneration),
      generation_(dependencies.initialRequestGeneration) {}

// Nothing is cancelled: each task holds the repository, the hop and a weak reference, so it runs
// to its end and its outcome, finding the hop closed or the store gone, is dropped.
AppSessionStore::~AppSessionStore() {
    bootstrapTask_.release();
    activationTask_.release();
    workspaceMutationTask_.release();
}

ObservationToken AppSessionStore::observe(std::function<void(AppSessionAspect)> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(std::move(callback));
}

ObservationToken AppSessionStore::observe(std::initializer_list<AppSessionAspect> aspects,
                                          std::function<void()> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(aspects, std::move(callback));
}

const AppRootState& AppSessionStore::state() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_;
}
WorkspaceMountGeneration AppSessionStore::workspaceMountGeneration() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return workspaceMountGeneration_;
}
// The reference is to the member itself, which a teardown sets to null. A caller that needs the
// store beyond that point must copy the shared_ptr.
const std::shared_ptr<MountedWorkspace>& AppSessionStore::activeWorkspaceStore() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return activeWorkspaceStore_;
}
const std::optional<TenantContext>& AppSessionStore::activeTenant() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return activeTenant_;
}
const std::optional<WorkspaceBootstrap>& AppSessionStore::bootstrap() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return bootstrap_;
}
bool AppSessionStore::isMutatingWorkspace() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isMutatingWorkspace_;
}
const std::optional<WorkspaceAccessError>& AppSessionStore::createError() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return createError_;
}
const std::optional<WorkspaceRoute>& AppSessionStore::pendingRoute() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return pendingRoute_;
}
bool AppSessionStore::isClientPolicySuspended() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isClientPolicySuspended_;
}
std::uint64_t AppSessionStore::generation() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return generation_;
}

// --- identity -----------------------------------------------------------------------------------

void AppSessionStore::apply(const std::optional<SignedInIdentity>& identity,
                            std::uint64_t sessionGeneration) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_) {
        // Only the latest application is held. If A arrives under session generation 4 and B under
        // 5 while suspended, resuming applies B alone.
        pendingIdentityApplication_ = PendingIdentityApplication{identity, sessionGeneration};
        return;
    }
    applyResolvedIdentity(identity, sessionGeneration);
}

bool AppSessionStore::applyResolvedIdentity(const std::optional<SignedInIdentity>& identity,
                                            std::uint64_t sessionGeneration) {
    // The same identity under the same session generation is a repeat and must not disturb the
    // mount. The launching test lets the first call through: no identity at generation 0 equals
    // the members' initial values, and without the test the state would stay launching instead of
    // becoming signedOut.
    if (state_.kind != AppRootState::Kind::launching && identity == signedInIdentity_ &&
        sessionGeneration == lastSessionGeneration_)
        return false;
    pendingIdentityApplication_.reset();
    requiresAuthoritativeBootstrapAfterClientPolicy_ = false;
    requiresExplicitSelectionAfterBootstrap_ = false;
    // Another valid account on this machine: the previous user's cached workspaces go, so the
    // departing store's unwritten state is dropped rather than written into them.
    const auto userID = identity ? TenantID<UserScope>::parse(identity->userID) : std::nullopt;
    // After a sign-out that kept the cache, currentSubject_ is empty and previousSubject_ names
    // the cache's owner. If A's session expires and B signs in, previous is A and A's cache is
    // purged; if A returns, nothing is purged. An id that does not parse never counts as another
    // account.
    const auto previous = currentSubject_ ? currentSubject_ : previousSubject_;
    const bool accountChanges = userID && previous && *previous != *userID;
    // Moved before the next request starts, so a late result is recognised: one started under 7
    // finds 8 and is dropped.
    advanceGeneration();
    cancelInFlight();
    tearDownActiveWorkspace(accountChanges);
    lastSessionGeneration_ = sessionGeneration;
    setCreateError(std::nullopt);
    setMutating(false);

    if (!identity) {
        // The sign-in layer lost the session (expiry, revocation, or a sign-out it performed).
        // The sealed cache stays: only the explicit signOut() or another account deletes it.
        clearTenantIdentity();
        setState(AppRootState::signedOut());
        return true;
    }
    quarantineIfNeeded_();
    if (!userID) {
        // signedInIdentity_ ends up empty, so the same identity handed over again is not taken for
        // a repeat and gets another attempt.
        clearTenantIdentity();
        setState(AppRootState::retryableFailure(session_messages::accountUnverified));
        return true;
    }
    // Comes after the teardown, so the departing store has already discarded its pending writes
    // when its cache is deleted.
    if (accountChanges)
        cacheFactory_.purgeAll(*previous);
    previousSubject_.reset();
    currentSubject_ = *userID;
    signedInIdentity_ = identity;
    setState(AppRootState::resolvingWorkspaceAccess());
    startBootstrap(*userID, generation_, Routing::automatic);
    return true;
}

void AppSessionStore::cancelInFlight() {
    session_work::cancelAndClear(bootstrapTask_);
    session_work::cancelAndClear(activationTask_);
    activatingWorkspaceID_.reset();
    session_work::cancelAndClear(workspaceMutationTask_);
    // A cancelled create or leave has its result dropped, so the flag is lowered here rather than
    // left to that result.
    setMutating(false);
}

void AppSessionStore::tearDownActiveWorkspace(bool purgeFollows) {
    // The local copy keeps the store alive through the whole block, even after the member is
    // cleared. didReleaseOldStore therefore means that the session let go of the store, not that
    // it has been destroyed.
    if (auto store = activeWorkspaceStore_) {
        store->invalidateTenantPresentation();
        if (purgeFollows)
            store->discardPendingPersistence();
        else
            store->flushPersistence();
        store->tearDownTenantWork();
        didReleaseTenantSinceLastMount_ = true;
        // suspendForClientPolicy() has already run the deactivator for this store when the flag is
        // set, so it is not run a second time.
        if (!isActiveWorkspaceSyncStoppedForClientPolicy_)
            syncDeactivator_(*store);
        notifyLifecycle(TenantMountLifecycleEvent::didTearDownOldStore);
        setActiveWorkspaceStore(nullptr);
        setActiveTenant(std::nullopt);
        notifyLifecycle(TenantMountLifecycleEvent::didReleaseOldStore);
    } else {
        setActiveTenant(std::nullopt);
    }
    // The flag describes the store that has just gone. Left set, it would make the teardown of the
    // next mount skip its deactivator.
    isActiveWorkspaceSyncStoppedForClientPolicy_ = false;
}

void AppSessionStore::clearTenantIdentity() {
    // An empty current subject must not overwrite the remembered one: after two sign-outs in a
    // row, the owner of the kept cache is still known.
    if (currentSubject_)
        previousSubject_ = currentSubject_;
    currentSubject_.reset();
    signedInIdentity_.reset();
    setBootstrap(std::nullopt);
    setPendingRoute(std::nullopt);
    pendingIdentityApplication_.reset();
    requiresExplicitSelectionAfterBootstrap_ = false;
}

// Purging comes first because clearing empties currentSubject_. The comparison avoids purging one
// user twice, and still covers a user whose session expired earlier and who is now only in
// previousSubject_. Clearing copies the current subject into previousSubject_, so that is reset
// last; no cache is left for it to point to.
void AppSessionStore::purgeAndClearTenantIdentity() {
    if (currentSubject_)
        cacheFactory_.purgeAll(*currentSubject_);
    if (previousSubject_ && previousSubject_ != currentSubject_)
        cacheFactory_.purgeAll(*previousSubject_);
    clearTenantIdentity();
    previousSubject_.reset();
}

void AppSessionStore::signOutKeepingCache(std::uint64_t nextGeneration) {
    generation_ = nextGeneration;
    cancelInFlight();
    // Without purgeFollows the store flushes, so the cache that stays behind receives its pending
    // state.
    tearDownActiveWorkspace();
    clearTenantIdentity();
    setState(AppRootState::signedOut());
}

void AppSessionStore::retry() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_ || !currentSubject_)
        return;
    advanceGeneration();
    cancelInFlight();
    quarantineIfNeeded_();
    setState(AppRootState::resolvingWorkspaceAccess());
    startBootstrap(*currentSubject_, generation_, Routing::automatic);
}

void AppSessionStore::signOut() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    pendingIdentityApplication_.reset();
    requiresAuthoritativeBootstrapAfterClientPolicy_ = false;
    advanceGeneration();
    cancelInFlight();
    // Tearing down before the purge lets the store drop its unwritten state first. Sign-out is not
    // held back by a suspension, which stays in force afterwards.
    tearDownActiveWorkspace(/*purgeFollows=*/true);
    purgeAndClearTenantIdentity();
    setState(AppRootState::signedOut());
}

// --- client-version policy ---------------------------------------------------------------------

void AppSessionStore::suspendForClientPolicy() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_)
        return;
    // Read before cancelInFlight(), which clears both the task and the flag. A cancelled create or
    // leave may still have taken effect on the server while its result is dropped, so the
    // bootstrap held here can no longer be relied on and resuming must fetch a new one.
    const bool mutationInFlight = workspaceMutationTask_.isValid() || isMutatingWorkspace_;
    setSuspended(true);
    advanceGeneration();
    if (mutationInFlight) {
        requiresAuthoritativeBootstrapAfterClientPolicy_ = true;
        setCreateError(std::nullopt);
    }
    cancelInFlight();
    if (state_.kind == AppRootState::Kind::workspaceReady && activeWorkspaceStore_) {
        auto& mounted = *activeWorkspaceStore_;
        mounted.stopChannelSync();
        mounted.stopChannelMessageSync();
        mounted.stopBoardSync();
        mounted.stopUserStateSync();
        mounted.stopAgentUsageSync();
        syncDeactivator_(*activeWorkspaceStore_);
        // The root state stays workspaceReady and the store stays mounted; this flag tells
        // resuming to start sync again and a teardown not to stop it twice.
        isActiveWorkspaceSyncStoppedForClientPolicy_ = true;
    }
}

void AppSessionStore::resumeAfterClientPolicy() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isClientPolicySuspended_)
        return;
    const auto pending = std::exchange(pendingIdentityApplication_, std::nullopt);
    setSuspended(false);
    // A held identity goes first, and suspension is lifted before it is applied. True means it
    // replaced the session and reset the flags below. False means it repeated the current
    // identity, so resuming goes on as if nothing had been held.
    if (pending && applyResolvedIdentity(pending->identity, pending->sessionGeneration))
        return;
    if (requiresAuthoritativeBootstrapAfterClientPolicy_) {
        requiresAuthoritativeBootstrapAfterClientPolicy_ = false;
        tearDownActiveWorkspace();
        setBootstrap(std::nullopt);
        if (currentSubject_) {
            advanceGeneration();
            setState(AppRootState::resolvingWorkspaceAccess());
            startBootstrap(*currentSubject_, generation_, Routing::automatic);
        }
        return;
    }
    // The mount survived the suspension, so sync restarts on the same store without a new
    // bootstrap or a new mount generation.
    if (state_.kind == AppRootState::Kind::workspaceReady && activeTenant_ &&
        activeWorkspaceStore_) {
        if (isActiveWorkspaceSyncStoppedForClientPolicy_) {
            isActiveWorkspaceSyncStoppedForClientPolicy_ = false;
            syncActivator_(*activeTenant_, *activeWorkspaceStore_);
        }
        return;
    }
    isActiveWorkspaceSyncStoppedForClientPolicy_ = false;
    if (state_.kind == AppRootState::Kind::offlineCachedWorkspace)
        return;
    // The remaining states start over, since suspending cancelled any bootstrap or activation they
    // were waiting for. A user who was at selectingWorkspace also goes through a new bootstrap; a
    // signed-out session has no subject and stays as it is.
    if (currentSubject_) {
        advanceGeneration();
        setState(AppRootState::resolvingWorkspaceAccess());
        startBootstrap(*currentSubject_, generation_, Routing::automatic);
    }
}

// --- observed setters ---------------------------------------------------------------------------

void AppSessionStore::setState(AppRootState state) {
    // navigation follows only when the value really changed. Payloads count: a retryableFailure
    // with a different message is a change, one with the same message is not.
    if (changes_.set(state_, std::move(state), AppSessionAspect::state))
        changes_.notify(AppSessionAspect::navigation);
}
void AppSessionStore::setActiveTenant(std::optional<TenantContext> tenant) {
    if (changes_.set(activeTenant_, std::move(tenant), AppSessionAspect::activeTenant))
        changes_.notify(AppSessionAspect::navigation);
}
void AppSessionStore::setActiveWorkspaceStore(std::shared_ptr<MountedWorkspace> store) {
    // A store is a reference: every write is announced.
    activeWorkspaceStore_ = std::move(store);
    changes_.notify(AppSessionAspect::activeWorkspace);
    changes_.notify(AppSessionAspect::navigation);
}
void AppSessionStore::setMountGeneration(WorkspaceMountGeneration generation) {
    if (changes_.set(workspaceMountGeneration_, generation, AppSessionAspect::mountGeneration))
        changes_.notify(AppSessionAspect::navigation);
}
void AppSessionStore::setBootstrap(std::optional<WorkspaceBootstrap> bootstrap) {
    if (changes_.set(bootstrap_, std::move(bootstrap), AppSessionAspect::bootstrap))
        changes_.notify(AppSessionAspect::navigation);
}
void AppSessionStore::setMutating(bool mutating) {
    if (changes_.set(isMutatingWorkspace_, mutating, AppSessionAspect::mutation))
        changes_.notify(AppSessionAspect::navigation);
}
void AppSessionStore::setCreateError(std::optional<WorkspaceAccessError> error) {
    if (changes_.set(createError_, std::move(error), AppSessionAspect::mutation))
        changes_.notify(AppSessionAspect::navigation);
}
// Announces its own aspect alone, as setSuspended() does; the navigation snapshot has no field for
// either value.
void AppSessionStore::setPendingRoute(std::optional<WorkspaceRoute> route) {
    changes_.set(pendingRoute_, std::move(route), AppSessionAspect::pendingRoute);
}
void AppSessionStore::setSuspended(bool suspended) {
    changes_.set(isClientPolicySuspended_, suspended, AppSessionAspect::clientPolicy);
}

}  // namespace velnor
