// Bootstrap of the user's workspaces and the routing that follows its answer.

#include "core/stores/session/app_session_store.h"
#include "core/stores/session/session_work.h"

namespace velnor {

// Replaces the bootstrap in flight and ties its answer to the given generation. The completion
// stores the memberships first and then routes on them. A failed attempt keeps the earlier
// bootstrap_ and ends in a retryable state, or in a sign-out when the code is unauthenticated.
void AppSessionStore::startBootstrap(const TenantID<UserScope>& userID, std::uint64_t generation,
                                     Routing routing) {
    if (isClientPolicySuspended_)
        return;
    // Explicit selection sticks until a bootstrap completes.
    if (routing == Routing::requireExplicitSelection)
        requiresExplicitSelectionAfterBootstrap_ = true;
    // The sticky flag outranks the argument: after a requireExplicitSelection attempt fails, a
    // later call with automatic still resolves to requireExplicitSelection.
    const Routing effective =
        requiresExplicitSelectionAfterBootstrap_ ? Routing::requireExplicitSelection : routing;
    session_work::cancelAndClear(bootstrapTask_);
    bootstrapTask_ = session_work::start<WorkspaceBootstrap>(
        hop_.get(), weak_from_this(),
        [repository = repository_.pointer()](std::stop_token stop) {
            return repository->bootstrap(std::move(stop));
        },
        [userID, generation, effective](AppSessionStore& self,
                                        session_work::Outcome<WorkspaceBootstrap> outcome) {
            // An answer from an older generation belongs to a session state that has since been
            // replaced, so it may touch neither the state nor the sticky flag.
            if (self.generation_ != generation)
                return;
            if (outcome.value) {
                self.setBootstrap(*outcome.value);
                self.routeAfterBootstrap(userID, *outcome.value, generation, effective);
                // Cleared only on success. The failure branches return without reaching this line,
                // so the demand for a choice survives until a bootstrap answers.
                self.requiresExplicitSelectionAfterBootstrap_ = false;
                return;
            }
            if (outcome.accessError) {
                if (outcome.accessError->code() == WorkspaceAccessError::Code::unauthenticated) {
                    self.signOutKeepingCache(generation + 1);
                } else {
                    self.setState(AppRootState::retryableFailure(
                        std::string(outcome.accessError->neutralMessage())));
                }
                return;
            }
            self.setState(AppRootState::retryableFailure(session_messages::workspacesUnreachable));
        });
}

void AppSessionStore::routeAfterBootstrap(const TenantID<UserScope>& userID,
                                          const WorkspaceBootstrap& boot, std::uint64_t generation,
                                          Routing routing) {
    // The route is copied out before the member is cleared, so it is used at most once. With
    // explicit selection it is dropped unused, and an old link cannot bypass the choice.
    const auto pending = routing == Routing::automatic ? pendingRoute_ : std::nullopt;
    setPendingRoute(std::nullopt);
    const auto decision = session_reducers::route(boot, pending, routing);
    using Kind = session_reducers::RoutingDecision::Kind;
    switch (decision.kind) {
        case Kind::activate:
            activate(*decision.membership, userID, generation);
            return;
        case Kind::select:
            setState(AppRootState::selectingWorkspace(decision.workspaces));
            return;
        case Kind::noWorkspace:
            setState(AppRootState::noWorkspace());
            return;
        case Kind::workspaceUnavailable:
            setState(
                AppRootState::accessUnavailable(WorkspaceAccessError::Code::workspaceUnavailable));
            return;
    }
}

}  // namespace velnor
