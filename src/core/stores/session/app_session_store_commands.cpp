// The user's workspace commands: select, fenced switch and create, create, leave, adoption of an
// accepted invitation, and revoked access.

#include "core/stores/session/app_session_store.h"
#include "core/stores/session/session_work.h"

namespace velnor {

using Rejection = WorkspaceMountCommandRejection;
using Result = WorkspaceMountCommandResult;

// Shared gate of the fenced commands. The order decides which reason the caller sees: a stale
// fence is reported before offline mode, and offline mode before a running mutation. It changes
// nothing, so a rejected command leaves the session as it was.
std::optional<Rejection> AppSessionStore::validateWorkspaceMutation(
    const WorkspaceMountFence& fence) const {
    const auto snapshot = tenantNavigationSnapshot();
    if (!snapshot)
        return Rejection::unavailable;
    // The fence holds the workspace, membership version and mount generation the menu was built
    // from. If the same workspace was mounted again in between, the generation differs and the
    // command is stale, even though the id still matches.
    if (fence != snapshot->fence)
        return Rejection::staleMount;
    if (snapshot->mode == WorkspaceTenantNavigationMode::offlineCached)
        return Rejection::offline;
    if (isClientPolicySuspended_)
        return Rejection::unavailable;
    // Both the flag and the task handle are tested, so either one alone is enough to hold back a
    // second mutation.
    if (isMutatingWorkspace_ || workspaceMutationTask_.isValid())
        return Rejection::mutationInProgress;
    return std::nullopt;
}

Result AppSessionStore::selectWorkspace(const TenantID<WorkspaceScope>& id) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_)
        return Result::rejected(Rejection::unavailable);
    // Repeating the choice that is already activating is refused, since going on would cancel that
    // request just to start the same one again. Choosing a different workspace passes and replaces
    // it.
    if (activatingWorkspaceID_ == id)
        return Result::rejected(Rejection::mutationInProgress);
    // Without a signed-in subject or a bootstrap there is no membership to look up, so that case
    // ends in the same refusal as an unknown id.
    const auto membership =
        currentSubject_ && bootstrap_ ? bootstrap_->activeMembership(id) : std::nullopt;
    if (!membership) {
        setState(AppRootState::accessUnavailable(WorkspaceAccessError::Code::workspaceUnavailable));
        return Result::rejected(Rejection::unavailable);
    }
    // The generation moves before the cancellation, so a completion that still arrives fails its
    // generation check. activate then gets the new number, which it requires to equal generation_.
    advanceGeneration();
    cancelInFlight();
    activate(*membership, *currentSubject_, generation_);
    return Result::accepted();
}

// Adds the menu's preconditions to selectWorkspace: a matching fence, a target other than the
// mounted workspace, and a membership version equal to the one the user saw. Each check returns
// before anything is torn down.
Result AppSessionStore::switchWorkspace(const TenantID<WorkspaceScope>& id,
                                        std::int64_t expectedMembershipVersion,
                                        const WorkspaceMountFence& fence) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (auto reason = validateWorkspaceMutation(fence))
        return Result::rejected(*reason);
    const auto snapshot = tenantNavigationSnapshot();
    if (!snapshot)
        return Result::rejected(Rejection::unavailable);
    if (id == snapshot->currentWorkspace.workspace.id)
        return Result::rejected(Rejection::currentWorkspace);
    const auto& available = snapshot->availableWorkspaces;
    const auto target = std::ranges::find_if(
        available, [&](const auto& candidate) { return candidate.workspace.id == id; });
    if (target == available.end())
        return Result::rejected(Rejection::unavailable);
    // If the menu showed version 4 and the bootstrap now holds 5, role or status may have changed
    // since, so the caller is told to look again instead of switching.
    if (target->membershipVersion != expectedMembershipVersion)
        return Result::rejected(Rejection::membershipChanged);
    return selectWorkspace(id);
}

// Accepted means the command passed the gate and was handed on, not that a workspace exists. The
// outcome shows later, as a new mount or as the create error.
Result AppSessionStore::createWorkspace(const CreateWorkspaceInput& input,
                                        const std::string& idempotencyKey,
                                        const WorkspaceMountFence& fence) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (auto reason = validateWorkspaceMutation(fence))
        return Result::rejected(*reason);
    createWorkspace(input, idempotencyKey);
    return Result::accepted();
}

// The caller supplies the idempotency key, so a repeated attempt can carry the same one, whereas
// leaveWorkspace makes a new key on each call. Calls made while suspended, signed out or already
// mutating are dropped silently.
void AppSessionStore::createWorkspace(const CreateWorkspaceInput& input,
                                      const std::string& idempotencyKey) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_ || !currentSubject_ || isMutatingWorkspace_)
        return;
    setMutating(true);
    setCreateError(std::nullopt);
    // Generation and user are captured by value, because the completion must judge the answer
    // against the session that sent the request, not against whichever one is current by then.
    const auto generation = generation_;
    const auto userID = *currentSubject_;
    workspaceMutationTask_ = session_work::start<ActiveWorkspaceContext>(
        hop_.get(), weak_from_this(),
        [repository = repository_.pointer(), input, idempotencyKey](std::stop_token stop) {
            return repository->createWorkspace(input, idempotencyKey, std::move(stop));
        },
        [generation, userID, input](AppSessionStore& self,
                                    session_work::Outcome<ActiveWorkspaceContext> outcome) {
            if (self.generation_ != generation || self.isClientPolicySuspended_)
                return;
            std::optional<WorkspaceAccessError> error = outcome.accessError;
            if (outcome.value) {
                const auto& answer = *outcome.value;
                // The answer is checked against the submitted input, the user, the known
                // memberships and the mounted tenant before any teardown, so an answer that fails
                // leaves the current mount running.
                if (auto membership = session_reducers::validatedCreateMembership(
                        answer, input, userID, self.bootstrap_, self.activeTenant_)) {
                    // The creation answer is itself the activation.
                    self.workspaceMutationTask_ = Task<void>();
                    self.setMutating(false);
                    // The old mount has to go first, because mountWorkspace refuses to run while a
                    // store or tenant is still set.
                    self.tearDownActiveWorkspace();
                    self.notifyLifecycle(TenantMountLifecycleEvent::willActivateNewTenant);
                    // The merge works on a copy that is then handed to setBootstrap. The new
                    // membership must be in the bootstrap, since navigationSnapshot gives no
                    // picture for a mounted workspace it cannot find there.
                    auto boot = self.bootstrap_;
                    session_reducers::mergeMembership(boot, *membership);
                    self.setBootstrap(std::move(boot));
                    self.mountWorkspace(userID, answer.workspace, answer.membership.role,
                                        answer.membership.membershipID,
                                        answer.membership.membershipVersion);
                    return;
                }
                // An answer that arrived but failed validation is reported like a failed request,
                // and so shares the error path below.
                error = WorkspaceAccessError(WorkspaceAccessError::Code::malformedResponse);
            }
            // A lost sign-in ends the whole session, so it is handled before the code that would
            // only show a create error.
            if (error && error->code() == WorkspaceAccessError::Code::unauthenticated) {
                self.signOutKeepingCache(self.generation_ + 1);
                return;
            }
            self.workspaceMutationTask_ = Task<void>();
            self.setMutating(false);
            self.setCreateError(error ? *error
                                      : WorkspaceAccessError(WorkspaceAccessError::Code::unknown));
        });
}

// Leaves on the server first and touches the local mount and cache only once that has succeeded.
// It then fetches a new bootstrap, because the remaining memberships decide where the user goes
// next.
void AppSessionStore::leaveWorkspace(const TenantID<WorkspaceScope>& id) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_ || !currentSubject_ || isMutatingWorkspace_)
        return;
    setMutating(true);
    setCreateError(std::nullopt);
    const auto key = WorkspaceIdempotencyKey::make();
    const auto generation = generation_;
    const auto userID = *currentSubject_;
    workspaceMutationTask_ = session_work::start<void>(
        hop_.get(), weak_from_this(),
        [repository = repository_.pointer(), id, key](std::stop_token stop) {
            repository->leaveWorkspace(id, key, std::move(stop));
        },
        [generation, userID, id](AppSessionStore& self, session_work::Outcome<void> outcome) {
            if (self.generation_ != generation || self.isClientPolicySuspended_)
                return;
            self.workspaceMutationTask_ = Task<void>();
            self.setMutating(false);
            if (!outcome.value) {
                // Whatever the code, a failed leave changes nothing but the error shown.
                self.setCreateError(outcome.accessError ? *outcome.accessError
                                                        : WorkspaceAccessError(
                                                              WorkspaceAccessError::Code::unknown));
                return;
            }
            // The flag is true only when the workspace left is the mounted one. Its unwritten
            // state must then be discarded, since a late write would bring back records the purge
            // below deletes. If another workspace is mounted, that mount ends as well, but without
            // the flag.
            self.tearDownActiveWorkspace(self.isMounted(id));
            self.cacheFactory_.purgeWorkspace(userID, id);
            auto boot = self.bootstrap_;
            // The membership is removed locally before the new bootstrap answers, so the workspace
            // just left is not offered in the meantime, nor afterwards if that request fails.
            session_reducers::removeMembership(boot, id);
            self.setBootstrap(std::move(boot));
            // Must come before startBootstrap, which captures generation_ and would otherwise
            // share its number with completions of work started earlier.
            self.advanceGeneration();
            self.setState(AppRootState::resolvingWorkspaceAccess());
            self.startBootstrap(userID, self.generation_, Routing::automatic);
        });
}

void AppSessionStore::adoptAcceptedInvitation(const ActiveWorkspaceContext& context) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isClientPolicySuspended_ || !currentSubject_)
        return;
    // Checked before the generation moves, so a context for another user or an inactive workspace
    // cancels no work and tears nothing down. It only sets the failure state.
    if (!session_reducers::isAdoptableInvitation(context, *currentSubject_)) {
        setState(AppRootState::retryableFailure(session_messages::unconfirmedResponse));
        return;
    }
    advanceGeneration();
    cancelInFlight();
    tearDownActiveWorkspace();
    notifyLifecycle(TenantMountLifecycleEvent::willActivateNewTenant);
    auto membership = context.membershipEntry();
    // isUsableMembership accepts no status but active, so the merged entry is marked active here
    // to stay selectable later.
    membership.status = WorkspaceMembershipStatus::active;
    auto boot = bootstrap_;
    session_reducers::mergeMembership(boot, membership);
    setBootstrap(std::move(boot));
    mountWorkspace(*currentSubject_, context.workspace, context.membership.role,
                   context.membership.membershipID, context.membership.membershipVersion);
}

// Ends the mount and purges the cache of the named workspace, then looks for another place to go.
// accessUnavailable is set before the new bootstrap starts and stays visible until that bootstrap
// answers.
void AppSessionStore::handleAccessRevoked(const TenantID<WorkspaceScope>& workspaceID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    advanceGeneration();
    cancelInFlight();
    // Whatever is mounted is torn down, but the flag is true only if it is the revoked workspace,
    // the one whose cache is purged next.
    tearDownActiveWorkspace(currentSubject_ && isMounted(workspaceID));
    if (currentSubject_)
        cacheFactory_.purgeWorkspace(*currentSubject_, workspaceID);
    setState(AppRootState::accessUnavailable(WorkspaceAccessError::Code::accessRevoked));
    // Without a signed-in user there is nobody to bootstrap for, and the session stays at
    // accessUnavailable.
    if (currentSubject_) {
        advanceGeneration();
        startBootstrap(*currentSubject_, generation_, Routing::automatic);
    }
}

}  // namespace velnor
