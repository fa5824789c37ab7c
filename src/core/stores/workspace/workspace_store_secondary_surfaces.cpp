// The store's side of the secondary pane's surfaces and commands: opening connectors and the
// plugins and skills page, every keyboard and accessibility command, selecting a connector and
// refreshing the connector selection. Each reduces a copy of the mounted presentation and stores
// it only when `adopt` admits every part; a refusal at any step leaves the stored value as it was.
// Every adopted route change is followed by the passport sync, so the presented passport member
// always follows the route the command left behind.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

// The caller took its fence when it looked at the route; equality shows that the route has not
// moved on since, so a late command cannot act on a route its sender did not see.
bool fenceMatches(const SecondaryNavigationFence& fence, const SecondaryNavigationState& route) {
    return fence == route.currentFence();
}

// Computes the cleared selection without storing it; the caller passes it to adopt along with the
// route. Only a rejection gives an empty result, so a selection that needed no clearing still
// counts as success.
std::optional<ConnectorSelectionReduction> clearedConnectorSelection(
    const TenantPresentationState& state) {
    auto cleared = ConnectorSelectionReducer::reduce(
        state.connectorSelection(), ConnectorSelectionReducer::Action::clearSelection(),
        state.connectorSelection().currentFence());
    if (cleared.outcome.isRejected())
        return std::nullopt;
    return cleared;
}

}  // namespace

// Callers can tell two refusals apart: an empty result means that the mount, the fence, the
// selection or the admission stood in the way, while a returned reduction with a rejected outcome
// is the route reducer's own answer.
std::optional<SecondaryNavigationReduction> WorkspaceStore::openConnectors(
    const SecondaryPrimaryDestination& from, const SecondaryFocusControlID& opener,
    const SecondaryNavigationFence& requiring) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || !tenantPresentation_ || !tenantPresentation_->isMounted())
        return std::nullopt;
    auto copy = *tenantPresentation_;
    if (!copy.navigation().isMounted || !fenceMatches(requiring, copy.navigation()))
        return std::nullopt;
    auto route = SecondaryNavigationReducer::reduce(
        copy.navigation(),
        SecondaryNavigationAction::openRoot(SecondaryDestination::connectors(), from, opener),
        requiring);
    if (route.outcome.isRejected())
        return route;
    // Worked out before anything is stored, so that a selection which cannot be cleared stops the
    // opening as a whole and does not leave a new route beside an old selection.
    const auto cleared = clearedConnectorSelection(copy);
    if (!cleared)
        return std::nullopt;
    if (route.outcome.isApplied()) {
        SecondaryNavigationFocusState focus(route.state, SecondaryFocusAnchor::control(opener));
        if (!commitPresentation(copy, copy.adopt(route.state, focus, cleared->state)))
            return std::nullopt;
        // Connectors now take the pane, so a passport or profile card presented before must not
        // stay behind as the current one.
        setPresentedPassportAgent(std::nullopt);
        setPresentedAgentProfile(std::nullopt);
        return route;
    }
    // Neither rejected nor applied: no new focus is passed and the presented members stay, but the
    // cleared selection still goes along.
    commitPresentation(copy, copy.adopt(route.state, std::nullopt, cleared->state));
    return route;
}

// Opens the plugins and skills page on the given tab with nothing selected. It follows
// openConnectors, but clears the extension selection and passes no part for the connector
// selection.
std::optional<SecondaryNavigationReduction> WorkspaceStore::openExtensions(
    ExtensionsTab tab, const SecondaryPrimaryDestination& from,
    const SecondaryFocusControlID& opener, const SecondaryNavigationFence& requiring) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || !tenantPresentation_ || !tenantPresentation_->isMounted())
        return std::nullopt;
    auto copy = *tenantPresentation_;
    if (!fenceMatches(requiring, copy.navigation()))
        return std::nullopt;
    // The route reducer itself answers for a route that is no longer mounted.
    auto route = SecondaryNavigationReducer::reduce(
        copy.navigation(),
        SecondaryNavigationAction::openRoot(
            SecondaryDestination::extensions(*ExtensionsDestination::make(tab, std::nullopt)), from,
            opener),
        copy.navigation().currentFence());
    if (route.outcome.isRejected())
        return route;
    auto cleared = ExtensionSelectionReducer::reduce(
        copy.extensionSelection(), ExtensionSelectionReducer::Action::clearSelection(),
        copy.extensionSelection().currentFence());
    if (cleared.outcome.isRejected())
        return std::nullopt;
    // An applied route is offered together with its focus and the cleared selection, so that they
    // are admitted or refused as one. Otherwise the selection is the only part, and the empty
    // arguments say that route and focus are not being changed.
    const auto admission =
        route.outcome.isApplied()
            ? copy.adopt(
                  route.state,
                  SecondaryNavigationFocusState(route.state, SecondaryFocusAnchor::control(opener)),
                  std::nullopt, cleared.state)
            : copy.adopt(std::nullopt, std::nullopt, std::nullopt, cleared.state);
    if (!commitPresentation(copy, admission))
        return std::nullopt;
    // Done in both cases, while openConnectors drops the presented members only when its route
    // change was applied.
    setPresentedPassportAgent(std::nullopt);
    setPresentedAgentProfile(std::nullopt);
    return route;
}

void WorkspaceStore::openConnectorsFromRail() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!tenantPresentation_)
        return;
    // Taken before the surface changes and the overlays close. Those writes notify observers, and
    // if one of them moves the route, the fence no longer matches and openConnectors refuses
    // instead of opening over the newer route.
    const auto fence = tenantPresentation_->navigation().currentFence();
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace,
        WorkspaceStoreAspect::Kind::selection);
    dismissAuxiliarySurfaces();
    openConnectors(SecondaryPrimaryDestination::files(),
                   *SecondaryFocusControlID::parse(kRailConnectorsOpener), fence);
}

void WorkspaceStore::openExtensionsFromRail(ExtensionsTab tab) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!tenantPresentation_)
        return;
    // As for connectors, the fence has to be older than the writes below, or a route change caused
    // by them would go unnoticed.
    const auto fence = tenantPresentation_->navigation().currentFence();
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace,
        WorkspaceStoreAspect::Kind::selection);
    dismissAuxiliarySurfaces();
    openExtensions(tab, SecondaryPrimaryDestination::files(),
                   *SecondaryFocusControlID::parse(kRailPluginsOpener), fence);
}

// Runs a command against the focus and route the sender saw. An empty result means the command was
// not taken on or could not be stored; a reduction that was not applied is returned as it is, with
// the presentation unchanged.
std::optional<SecondaryCommandReduction> WorkspaceStore::performSecondaryCommand(
    const SecondaryNavigationCommand& command, const SecondaryCommandContext& context) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using Command = SecondaryNavigationCommand;
    // Selecting a connector, reconciling a selection and retiring the tenant have their own entry
    // points, which keep the selection and the lifecycle in step.
    if (const auto* activate = command.as<Command::ActivateFocusedRow>();
        activate && activate->activation.kind == SecondaryRowActivation::Kind::selectConnector)
        return std::nullopt;
    if (command.is<Command::ReconcileSelection>() || command.is<Command::InvalidateTenant>())
        return std::nullopt;
    if (!isTenantWorkActive_ || !tenantPresentation_ || !tenantPresentation_->isMounted())
        return std::nullopt;
    auto copy = *tenantPresentation_;
    const auto& fence = context.focus.fence;
    // The fence comes from the sender's focus context and must match the mounted route and its
    // tenant. The reducer is given this same fence, so the context and the route it works on
    // belong together.
    if (!copy.navigation().isMounted || !copy.focus().isMounted ||
        !fenceMatches(fence, copy.navigation()) || fence.tenant != copy.tenant())
        return std::nullopt;
    auto reduction = SecondaryNavigationFocusReducer::reduce(copy.focus(), copy.navigation(),
                                                             command, fence, context);
    if (!reduction.outcome.isApplied())
        return reduction;
    const auto& before = copy.navigation().activeDestination;
    std::optional<ConnectorSelectionState> connectorSelection;
    // Leaving connectors ends the connector selection. A move from connectors to another
    // destination clears it; a command that stays on the same destination, or one that starts
    // elsewhere, passes no selection and leaves it alone.
    if (before && before->asConnectors() && reduction.navigation &&
        reduction.navigation->state.activeDestination != before) {
        const auto cleared = clearedConnectorSelection(copy);
        if (!cleared)
            return std::nullopt;
        connectorSelection = cleared->state;
    }
    std::optional<SecondaryNavigationState> route;
    if (reduction.navigation)
        route = reduction.navigation->state;
    if (!commitPresentation(copy, copy.adopt(route, reduction.state, connectorSelection)))
        return std::nullopt;
    // A command that moved focus alone has no new route, so the presented passport needs no sync.
    // With a route, the sync must follow the commit because it reads the stored presentation.
    if (route)
        syncPresentedPassportToRoute();
    return reduction;
}

// Selects a connector and moves focus to its row as one change. The selection, the recorded focus
// and the activation are each reduced in turn and must give the expected effect; any other outcome
// returns empty before the commit, so no half of the change is stored.
std::optional<SecondaryCommandReduction> WorkspaceStore::selectConnector(
    const ConnectorID& id, const SecondaryFocusReadinessID& readinessID,
    const SecondaryCommandContext& context, const SecondaryNavigationFence& requiring) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using Command = SecondaryNavigationCommand;
    if (!isTenantWorkActive_ || !tenantPresentation_ || !tenantPresentation_->isMounted())
        return std::nullopt;
    auto copy = *tenantPresentation_;
    const auto& route = copy.navigation();
    if (!fenceMatches(requiring, route) || !fenceMatches(context.focus.fence, route) ||
        context.focus.fence.tenant != copy.tenant() || !route.activeDestination ||
        !route.activeDestination->asConnectors())
        return std::nullopt;
    auto selection = ConnectorSelectionReducer::reduce(
        copy.connectorSelection(), ConnectorSelectionReducer::Action::select(id),
        copy.connectorSelection().currentFence());
    // An outcome without an effect is refused as well. Checking the identity besides the kind
    // makes sure that the reducer selected the connector asked for and not another one.
    const auto* selected = selection.outcome.effect();
    if (!selected || selected->kind != StableSelectionEffect<ConnectorID>::Kind::selected ||
        selected->identity != id)
        return std::nullopt;
    const auto row = SecondaryRowIdentity::connector(id);
    // The activation below acts on the focused row, so focus is first recorded on this connector's
    // row and the second reduction starts from recorded.state. Starting from copy.focus() would
    // activate against the focus held before the call.
    auto recorded = SecondaryNavigationFocusReducer::reduce(
        copy.focus(), route,
        Command{Command::RecordFocusChange{
            {SecondaryFocusAnchor::forRow(row), SecondaryFocusCandidateAvailability::enabled}}},
        requiring, context);
    const auto* recordedEffect = recorded.outcome.effect();
    if (!recordedEffect ||
        recordedEffect->kind != SecondaryCommandEffect::Kind::recordedFocusChange)
        return std::nullopt;
    auto activated = SecondaryNavigationFocusReducer::reduce(
        recorded.state, route,
        Command{Command::ActivateFocusedRow{
            SecondaryRowActivationTrigger::enter, SecondaryRowActivation::selectConnector(id),
            SecondaryFocusCandidateAvailability::enabled, readinessID}},
        requiring, context);
    const auto* activatedEffect = activated.outcome.effect();
    // The effect must name the very row recorded above; a payload of another type or another row
    // counts as a refusal.
    if (!activatedEffect || activatedEffect->kind != SecondaryCommandEffect::Kind::activatedRow ||
        !(activatedEffect->payloadAs<SecondaryRowIdentity>() &&
          *activatedEffect->payloadAs<SecondaryRowIdentity>() == row))
        return std::nullopt;
    std::optional<SecondaryNavigationState> nextRoute;
    if (activated.navigation)
        nextRoute = activated.navigation->state;
    if (!commitPresentation(copy, copy.adopt(nextRoute, activated.state, selection.state)))
        return std::nullopt;
    if (nextRoute)
        syncPresentedPassportToRoute();
    return activated;
}

// First half of a refresh. The returned request has to be given back to
// resolveConnectorSelectionRefresh, and it carries the route fence, so an answer that arrives
// after the route has moved can be recognised and refused.
std::optional<ConnectorSelectionRefreshRequest> WorkspaceStore::beginConnectorSelectionRefresh(
    const StableSelectionRefreshRequestID& id, const SecondaryNavigationFence& requiring) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || !tenantPresentation_ || !tenantPresentation_->isMounted())
        return std::nullopt;
    auto copy = *tenantPresentation_;
    if (!fenceMatches(requiring, copy.navigation()) || !connectorSelectionMatchesRoute(copy))
        return std::nullopt;
    const auto& selection = copy.connectorSelection();
    // Built from the selection as it is before the refresh begins, so the request names the
    // context and the connector that were being tracked when it was asked for.
    ConnectorSelectionRefreshRequest request{id, selection.context,
                                             selection.selection.trackedIdentity(), requiring};
    auto begun = ConnectorSelectionReducer::reduce(
        selection, ConnectorSelectionReducer::Action::beginRefresh(request, requiring),
        selection.currentFence());
    if (begun.outcome.isRejected())
        return std::nullopt;
    if (!commitPresentation(copy, copy.adopt(std::nullopt, std::nullopt, begun.state)))
        return std::nullopt;
    return request;
}

// Second half of a refresh: settles the selection first, then moves focus to suit. An empty result
// means a stale fence, a failed focus step or a refused admission. A selection outcome that was
// not applied is returned without a focus part, and nothing is stored.
std::optional<ConnectorSelectionRefreshResolutionResult>
WorkspaceStore::resolveConnectorSelectionRefresh(const ConnectorSelectionRefreshRequest& request,
                                                 const StableSelectionRefreshResolution& resolution,
                                                 const SecondaryCommandContext& context) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using Command = SecondaryNavigationCommand;
    if (!isTenantWorkActive_ || !tenantPresentation_ || !tenantPresentation_->isMounted())
        return std::nullopt;
    auto copy = *tenantPresentation_;
    // Two separate ages are checked: the sender's focus context and the request made when the
    // refresh began. Both have to match the current route, because the focus step below combines
    // them.
    if (!fenceMatches(context.focus.fence, copy.navigation()) ||
        !fenceMatches(request.routeFence, copy.navigation()))
        return std::nullopt;
    auto selection = ConnectorSelectionReducer::reduce(
        copy.connectorSelection(),
        ConnectorSelectionReducer::Action::resolveRefresh(request, resolution, request.routeFence),
        copy.connectorSelection().currentFence());
    if (!selection.outcome.isApplied())
        return ConnectorSelectionRefreshResolutionResult{std::move(selection), std::nullopt};
    // Carries the generation of the selection just reduced, not the one still in copy, because the
    // event below reports the result of that reduction.
    const SecondarySelectionFocusFence selectionFence{
        copy.tenant(), SecondarySelectionFocusScope::connectors(), selection.state.generation};
    const auto event = SecondarySelectionFocusEvent::connector(*selection.outcome.effect(),
                                                               request.routeFence, selectionFence);
    std::optional<SecondaryCommandReduction> focus;
    // Stays empty when the selection effect gives no focus event; the new selection is then
    // offered for admission by itself.
    if (event) {
        auto reconciled = SecondaryNavigationFocusReducer::reduce(
            copy.focus(), copy.navigation(),
            Command{Command::ReconcileSelection{*event, selectionFence}}, request.routeFence,
            context);
        // A selection that survived the refresh needs no change of focus, and that counts as
        // success. Any other outcome that was not applied drops the whole refresh, the new
        // selection included, so selection and focus do not part ways.
        const auto* noChange = reconciled.outcome.noChange();
        const bool preserved =
            noChange && noChange->kind == SecondaryCommandNoChange::Kind::selectionPreserved;
        if (!reconciled.outcome.isApplied() && !preserved)
            return std::nullopt;
        focus = std::move(reconciled);
    }
    std::optional<SecondaryNavigationState> route;
    std::optional<SecondaryNavigationFocusState> focusState;
    if (focus && focus->navigation)
        route = focus->navigation->state;
    if (focus)
        focusState = focus->state;
    if (!commitPresentation(copy, copy.adopt(route, focusState, selection.state)))
        return std::nullopt;
    if (route)
        syncPresentedPassportToRoute();
    return ConnectorSelectionRefreshResolutionResult{std::move(selection), std::move(focus)};
}

}  // namespace velnor
