/*
 * Computes the next state of the secondary pane from the current state, one action and the
 * caller's fence, leaving its inputs untouched and returning a new state with an applied,
 * unchanged or rejected outcome. `reduce` checks the fence, then hands the action to the function
 * for its type. Applied changes go through `advance`, which raises the route generation, so a
 * fence taken before a change no longer passes `validate` after it and the next action needs one
 * built from the returned state. Tenant invalidation is the exception: it has its own fence checks
 * and still works when the generation can rise no further.
 */
#include "core/navigation/secondary_navigation_reducer.h"

namespace velnor {

namespace {

using State = SecondaryNavigationState;
using Reduction = SecondaryNavigationReduction;
using Outcome = SecondaryNavigationOutcome;
using Effect = SecondaryNavigationEffect;
using EK = SecondaryNavigationEffect::Kind;
using R = SecondaryNavigationRejection;
using N = SecondaryNavigationNoChange;
using Action = SecondaryNavigationAction;

// Hands back the state as received, so a pending request survives a rejected action and the
// caller's fence stays current.
Reduction rejected(const State& state, R reason) {
    return {state, Outcome::rejected(reason)};
}
// Like a rejection, this keeps the generation and any pending request; only the outcome tells the
// caller that the action was valid but had nothing to do.
Reduction unchanged(const State& state, N reason) {
    return {state, Outcome::unchanged(reason)};
}

bool exhausted(const State& state) {
    return state.routeGeneration.rawValue == kLargestGeneration;
}

// One applied change: generation + 1 and no pending request unless the caller sets one again.
Reduction advance(const State& state, Effect effect, const auto& change) {
    // At the largest value the increment below would wrap to 0, and generations used long ago
    // could match again. Refusing here keeps every generation of a mount distinct.
    if (exhausted(state))
        return rejected(state, R::generationExhausted);
    State next = state;
    ++next.routeGeneration.rawValue;
    next.pendingRequest.reset();
    // Runs last so that the callback sees the new generation and can set a pending request without
    // the reset above erasing it; `beginRequest` relies on both.
    change(next);
    return {std::move(next), Outcome::applied(std::move(effect))};
}

// Swaps the destination inside the current root. The return token stays, so leaving the root later
// still goes back to where it was first opened from.
Reduction advanceTo(const State& state, SecondaryDestination destination, EK effect) {
    return advance(state, Effect::of(effect),
                   [&](State& next) { next.activeDestination = std::move(destination); });
}

// Tests run from the widest mismatch to the narrowest, and the first one names the reason. A fence
// from another workspace therefore reports `wrongTenant` even if its generations differ too.
std::optional<R> validate(const State& state, const SecondaryNavigationFence& fence) {
    if (!state.isMounted)
        return R::unmountedTenant;
    if (fence.tenant.workspaceID != state.tenant.workspaceID)
        return R::wrongTenant;
    if (fence.tenant.mountGeneration != state.tenant.mountGeneration)
        return R::staleMountGeneration;
    if (fence.routeGeneration != state.routeGeneration)
        return R::staleRouteGeneration;
    return std::nullopt;
}

// Ends the mount. The fence's route generation is deliberately not compared: a caller that missed
// some route changes can still invalidate, as long as workspace and mount generation match.
Reduction invalidateTenant(const State& state, const SecondaryNavigationFence& fence) {
    if (!state.isMounted)
        return rejected(state, R::unmountedTenant);
    if (fence.tenant.workspaceID != state.tenant.workspaceID)
        return rejected(state, R::wrongTenant);
    if (fence.tenant.mountGeneration != state.tenant.mountGeneration)
        return rejected(state, R::staleMountGeneration);
    State next = state;
    next.activeDestination.reset();
    next.returnToken.reset();
    next.pendingRequest.reset();
    next.isMounted = false;
    // Unlike `advance`, an exhausted generation does not block this change. The generation then
    // stays at its largest value, and `isMounted` being false is what makes `validate` reject
    // later actions.
    if (!exhausted(state))
        ++next.routeGeneration.rawValue;
    return {std::move(next), Outcome::applied(Effect::of(EK::invalidatedTenant))};
}

// Drops the request by way of the reset in `advance`, hence the empty callback. The shown
// destination and the return token stay, but the generation still rises by one.
Reduction clearingPendingRequest(const State& state, EK effect) {
    if (!state.pendingRequest)
        return rejected(state, R::noPendingRequest);
    return advance(state, Effect::of(effect), [](State&) {});
}

// Names the change between two destinations by comparing their kinds. Installation identifiers are
// not compared, so callers first establish that both share a root. For extensions, going from a
// plugin to another plugin is `changedDetail`, while going from a plugin to a skill is
// `switchedExtensionsTab`.
EK sameRootEffect(const SecondaryDestination& from, const SecondaryDestination& to) {
    if (from.asAgentPassport() && to.asAgentPassport())
        return EK::changedPassportPage;
    if (from.asConnectors() && to.asConnectors())
        return EK::changedDetail;
    if (from.asExtensions() && to.asExtensions())
        return from.asExtensions()->destination.tab() == to.asExtensions()->destination.tab()
                   ? EK::changedDetail
                   : EK::switchedExtensionsTab;
    return EK::replacedRoot;
}

// Two destinations of the same root: one passport installation, connectors, extensions.
bool isSameLogicalRoot(const SecondaryDestination& a, const SecondaryDestination& b) {
    // Passports of two different installations are separate roots, so opening one from the other
    // records a new return token.
    if (a.asAgentPassport() && b.asAgentPassport())
        return a.asAgentPassport()->agentInstallationID == b.asAgentPassport()->agentInstallationID;
    return (a.asConnectors() && b.asConnectors()) || (a.asExtensions() && b.asExtensions());
}

// Handles three cases in order: the destination already shown, another place in the same root, and
// a new root. Only the last one writes a return token; within the same root the action's primary
// origin and focus control are ignored.
Reduction openRoot(const State& state, const Action::OpenRoot& a) {
    const auto& active = state.activeDestination;
    if (active && *active == a.destination) {
        // Opening what is already shown still counts as a newer wish than a waiting request, so
        // the request is cancelled; with none waiting, nothing changes.
        if (!state.pendingRequest)
            return unchanged(state, N::duplicateDestination);
        return clearingPendingRequest(state, EK::cancelledRequest);
    }
    if (active && isSameLogicalRoot(*active, a.destination))
        return advanceTo(state, a.destination, sameRootEffect(*active, a.destination));
    if (exhausted(state))
        return rejected(state, R::generationExhausted);
    // Built from the state before the change, so with generation 7 the focus token carries 7 while
    // the new state has 8. A shown destination takes precedence over the action's primary origin,
    // and it replaces the earlier token instead of stacking on it.
    SecondaryReturnToken token{
        state.tenant,
        active ? SecondaryNavigationOrigin::secondary(*active)
               : SecondaryNavigationOrigin::primary(a.primaryOrigin),
        SecondaryFocusOriginToken{state.tenant, state.routeGeneration, a.focusControlID}};
    return advance(state, Effect::of(active ? EK::replacedRoot : EK::openedRoot), [&](State& next) {
        next.activeDestination = a.destination;
        next.returnToken = std::move(token);
    });
}

Reduction beginRequest(const State& state, const SecondaryNavigationRequest& request) {
    // Repeating a request with the same identifier and content is harmless, but reusing the
    // identifier for other content is rejected. A different identifier replaces the waiting
    // request.
    if (state.pendingRequest && state.pendingRequest->request.id == request.id) {
        if (state.pendingRequest->request == request)
            return unchanged(state, N::duplicateRequest);
        return rejected(state, R::requestMismatch);
    }
    if (exhausted(state))
        return rejected(state, R::generationExhausted);
    const auto effect = state.pendingRequest ? EK::replacedRequest : EK::beganRequest;
    return advance(state, Effect::of(effect), [&](State& next) {
        // `next.routeGeneration` is already raised here: beginning at generation 4 stores 5, the
        // value `resolveRequest` later expects to find in the state.
        next.pendingRequest =
            SecondaryPendingNavigationRequest{request, state.tenant, next.routeGeneration};
    });
}

Reduction resolveRequest(const State& state, const Action::ResolveRequest& a) {
    if (!state.pendingRequest)
        return rejected(state, R::noPendingRequest);
    const auto& pending = *state.pendingRequest;
    // A result counts only for the very request that is waiting, under the same tenant and with no
    // route change since it was accepted.
    if (pending.request.id != a.id || pending.tenant != state.tenant ||
        pending.generation != state.routeGeneration)
        return rejected(state, R::requestMismatch);
    switch (a.resolution) {
        case SecondaryNavigationRequestResolution::failed:
            return clearingPendingRequest(state, EK::failedRequest);
        case SecondaryNavigationRequestResolution::cancelled:
            return clearingPendingRequest(state, EK::cancelledRequest);
        case SecondaryNavigationRequestResolution::succeeded:
            break;
    }
    // Must come before `openRoot`, which would report this same situation as a cancelled request.
    if (state.activeDestination && *state.activeDestination == pending.request.destination)
        return clearingPendingRequest(state, EK::completedRequest);
    auto opened =
        openRoot(state, Action::OpenRoot{pending.request.destination, pending.request.primaryOrigin,
                                         pending.request.focusControlID});
    // With the duplicate case handled above, the remaining way to fail is an exhausted generation;
    // the returned state then still holds the pending request.
    if (!opened.outcome.isApplied())
        return opened;
    // Keeps the state `openRoot` produced but replaces its effect, so the caller learns that a
    // request completed and not which kind of opening it caused.
    return {std::move(opened.state), Outcome::applied(Effect::of(EK::completedRequest))};
}

// The five actions inside the shown root: check the root, build the new destination, then
// duplicateState or advance.
Reduction withinRoot(const State& state, const std::optional<SecondaryDestination>& next,
                     EK effect) {
    // An empty `next` means that the shown root does not fit the action. Callers supply a value
    // only when a destination is active, which the dereference below depends on.
    if (!next)
        return rejected(state, R::invalidHierarchy);
    if (*state.activeDestination == *next)
        return unchanged(state, N::duplicateState);
    return advanceTo(state, *next, effect);
}

// Rebuilds the shown passport with the page `makePage` derives from the current one, keeping the
// installation. Gives nothing when another root, or none, is shown.
std::optional<SecondaryDestination> passportWith(const State& state, const auto& makePage) {
    if (!state.activeDestination)
        return std::nullopt;
    const auto* passport = state.activeDestination->asAgentPassport();
    if (!passport)
        return std::nullopt;
    return SecondaryDestination::agentPassport(passport->agentInstallationID,
                                               makePage(passport->page));
}

Reduction showPassportOverview(const State& state, AgentPassportTab tab) {
    return withinRoot(
        state,
        passportWith(state,
                     [&](const AgentPassportPage&) { return AgentPassportPage::overview(tab); }),
        EK::changedPassportPage);
}

Reduction showUsage(const State& state, AgentUsageRange range) {
    return withinRoot(state,
                      passportWith(state,
                                   [&](const AgentPassportPage& page) {
                                       // Changing the range on a usage page carries the old return
                                       // tab along. From the skills tab, opening 14 days and then
                                       // 30 days still returns to skills.
                                       const auto returnTab = page.asUsage()
                                                                  ? page.asUsage()->returnTab
                                                                  : page.asOverview()->tab;
                                       return AgentPassportPage::usage(range, returnTab);
                                   }),
                      EK::changedPassportPage);
}

Reduction selectConnector(const State& state, const ConnectorID& id) {
    std::optional<SecondaryDestination> next;
    if (state.activeDestination && state.activeDestination->asConnectors())
        next = SecondaryDestination::connectors(id);
    return withinRoot(state, next, EK::changedDetail);
}

Reduction switchExtensionsTab(const State& state, ExtensionsTab tab) {
    std::optional<SecondaryDestination> next;
    // No selection is passed, so none can belong to the wrong tab and `make` has a value to
    // dereference. Switching to the tab already shown clears its selection, or is `duplicateState`
    // if there was none.
    if (state.activeDestination && state.activeDestination->asExtensions())
        next = SecondaryDestination::extensions(*ExtensionsDestination::make(tab, std::nullopt));
    return withinRoot(state, next, EK::switchedExtensionsTab);
}

Reduction selectExtension(const State& state, const ExtensionSelection& selection) {
    std::optional<SecondaryDestination> next;
    const auto* extensions =
        state.activeDestination ? state.activeDestination->asExtensions() : nullptr;
    // A skill cannot be selected while the plugins tab is shown: `next` stays empty and the action
    // is rejected. Taking the tab from the selection itself keeps the pair passed to `make`
    // consistent.
    if (extensions && extensions->destination.tab() == selection.tab())
        next = SecondaryDestination::extensions(
            *ExtensionsDestination::make(selection.tab(), selection));
    return withinRoot(state, next, EK::changedDetail);
}

// Leaves the root through its return token, or through a fixed fallback when there is no token for
// the current tenant. The destination stays empty when the origin was a primary surface, which
// closes the pane.
Reduction returnFromRoot(const State& state, const SecondaryDestination& active) {
    if (exhausted(state))
        return rejected(state, R::generationExhausted);
    std::optional<SecondaryDestination> destination;
    std::optional<SecondaryNavigationReturnResolution> resolution;
    if (state.returnToken && state.returnToken->tenant == state.tenant) {
        resolution = SecondaryNavigationReturnResolution::token(*state.returnToken);
        if (const auto* origin = state.returnToken->origin.asSecondary())
            destination = *origin;
    } else {
        // Passports fall back to agents, while connectors and extensions fall back to files.
        resolution = SecondaryNavigationReturnResolution::fallback(
            active.asAgentPassport() ? SecondaryPrimaryDestination::agents()
                                     : SecondaryPrimaryDestination::files());
    }
    return advance(state, Effect::returned(*resolution), [&](State& next) {
        next.activeDestination = std::move(destination);
        // The token is spent even when a secondary origin is restored. If extensions were opened
        // from connectors, leaving extensions shows connectors again, and leaving those uses the
        // files fallback.
        next.returnToken.reset();
    });
}

// Removes one layer per command: first a waiting request, then the nested level, then the root.
// `closeRoot` skips the nested level, and `closeDetail` never leaves the root.
Reduction unwind(const State& state, SecondaryUnwindAction command) {
    using U = SecondaryUnwindAction;
    const bool backOrEscape = command == U::back || command == U::escape;
    // Back and escape cancel the waiting request and leave the shown destination alone, so a
    // second press is needed to unwind it.
    if (state.pendingRequest && backOrEscape)
        return clearingPendingRequest(state, EK::cancelledRequest);
    if (!state.activeDestination) {
        // With nothing shown, closing the root cancels the request that would have opened one.
        // `closeDetail` leaves such a request waiting.
        if (command == U::closeRoot && state.pendingRequest)
            return clearingPendingRequest(state, EK::cancelledRequest);
        return unchanged(state, N::nothingToUnwind);
    }
    const auto& active = *state.activeDestination;
    if (command == U::closeRoot)
        return returnFromRoot(state, active);
    // The destination without its nested level, when it has one.
    std::optional<SecondaryDestination> parent;
    // A usage page is a nested level for back and escape but not a detail for `closeDetail`, so it
    // is told apart from a selected connector or extension.
    bool nestedIsUsagePage = false;
    if (const auto* passport = active.asAgentPassport()) {
        if (const auto* usage = passport->page.asUsage()) {
            parent = SecondaryDestination::agentPassport(
                passport->agentInstallationID, AgentPassportPage::overview(usage->returnTab));
            nestedIsUsagePage = true;
        }
    } else if (const auto* connectors = active.asConnectors()) {
        if (connectors->selectedConnectorID)
            parent = SecondaryDestination::connectors();
    } else if (const auto* extensions = active.asExtensions()) {
        if (extensions->destination.selection())
            parent = SecondaryDestination::extensions(
                *ExtensionsDestination::make(extensions->destination.tab(), std::nullopt));
    }
    if (command == U::closeDetail) {
        // Reached also when a request is waiting, which this outcome leaves in place; the applied
        // case below drops it through `advance`.
        if (!parent || nestedIsUsagePage)
            return unchanged(state, N::noDetail);
        return advanceTo(state, *parent, EK::unwoundNested);
    }
    if (parent)
        return advanceTo(state, *parent, EK::unwoundNested);
    return returnFromRoot(state, active);
}

}  // namespace

SecondaryNavigationReduction SecondaryNavigationReducer::reduce(
    const SecondaryNavigationState& state, const SecondaryNavigationAction& action,
    const SecondaryNavigationFence& fence) {
    // Taken before `validate`, which would reject an invalidation whose route generation is out of
    // date.
    if (std::holds_alternative<Action::InvalidateTenant>(action.value))
        return invalidateTenant(state, fence);
    if (auto rejection = validate(state, fence))
        return rejected(state, *rejection);
    // Picks the branch at compile time from the action's type. The final `else` takes whatever has
    // no branch of its own and invalidates the tenant, so a new action type needs its own branch
    // before it.
    return std::visit(
        [&](const auto& a) -> Reduction {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, Action::OpenRoot>)
                return openRoot(state, a);
            else if constexpr (std::is_same_v<T, Action::BeginRequest>)
                return beginRequest(state, a.request);
            else if constexpr (std::is_same_v<T, Action::ResolveRequest>)
                return resolveRequest(state, a);
            else if constexpr (std::is_same_v<T, Action::ShowPassportOverview>)
                return showPassportOverview(state, a.tab);
            else if constexpr (std::is_same_v<T, Action::ShowUsage>)
                return showUsage(state, a.range);
            else if constexpr (std::is_same_v<T, Action::SelectConnector>)
                return selectConnector(state, a.id);
            else if constexpr (std::is_same_v<T, Action::SwitchExtensionsTab>)
                return switchExtensionsTab(state, a.tab);
            else if constexpr (std::is_same_v<T, Action::SelectExtension>)
                return selectExtension(state, a.selection);
            else if constexpr (std::is_same_v<T, Action::Unwind>)
                return unwind(state, a.action);
            else
                return invalidateTenant(state, fence);
        },
        action.value);
}

}  // namespace velnor
