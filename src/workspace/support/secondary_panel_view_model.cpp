/*
 * Decides which secondary page shows and turns events from the connectors page into store
 * commands. Drawing the connectors page records the navigation fence and the selected connector;
 * handlers compare a fence with the store's current one, so an event from a page that has since
 * been navigated away from does nothing. A handler that passes builds a command context from live
 * store state, and the store answers with an optional reduction. That reduction is applied in a
 * fixed order: presentation first, then focus, because focus depends on which primary surface
 * ended up mounted. The store owns the navigation state, while the focused anchor and the search
 * focus token are kept here.
 */
#include "workspace/support/secondary_panel_view_model.h"

namespace velnor {

namespace Integration = WorkspaceSecondaryPresentationIntegration;
using Command = SecondaryNavigationCommand;
using Anchor = SecondaryFocusAnchor;
using Surface = SecondaryFocusSurface;
using Availability = SecondaryFocusCandidateAvailability;

// The tenant context callback is called without a check, so it must be callable. The reduce-motion
// callback may be empty, which counts as false.
SecondaryPanelViewModel::SecondaryPanelViewModel(Dependencies dependencies)
    : store_(std::move(dependencies.store)),
      primaryNavigation_(dependencies.primaryNavigation),
      tenantContext_(std::move(dependencies.tenantContext)),
      reduceMotion_(std::move(dependencies.reduceMotion)) {}

// Falls back to the workspace detail page whenever there is no presentation, no active
// destination, or a destination with no page of its own here.
SecondaryPanelViewModel::Page SecondaryPanelViewModel::page() const {
    const auto& presentation = store_->tenantPresentation();
    if (!presentation || !presentation->navigation().activeDestination)
        return Page::workspaceDetail;
    const auto& destination = *presentation->navigation().activeDestination;
    if (destination.asExtensions())
        return Page::pluginsAndSkills;
    // Connectors need a tenant context as well as the route. Without one the route stays as it is
    // in the store, but the workspace detail page is shown.
    if (destination.asConnectors() && tenantContext_())
        return Page::connectors;
    return Page::workspaceDetail;
}

std::optional<SecondarySurfaceHost> SecondaryPanelViewModel::drawConnectors() {
    if (page() != Page::connectors)
        return std::nullopt;
    // These dereferences rely on the page check above: it reports connectors only with a
    // presentation, an active connectors destination and a tenant context.
    const auto& presentation = *store_->tenantPresentation();
    const auto context = connectorCommandContext(presentation);
    // Remembered for handlers that receive no fence with their event. Both values stay from the
    // last drawn connectors page, since the early return above leaves them untouched; comparing
    // the fence with the current one is what rejects stale ones.
    drawTimeFence_ = context.focus.fence;
    drawTimeSelection_ =
        presentation.navigation().activeDestination->asConnectors()->selectedConnectorID;
    // The callbacks capture this object, so it must outlive any use the host makes of them.
    return SecondarySurfaceHost(
        presentation, tenantContext_(), context,
        [this](const SecondaryNavigationAction& a, const SecondaryNavigationFence& f) {
            onAction(a, f);
        },
        [this](const Command& c, const SecondaryNavigationFence& f,
               const SecondaryCommandContext& hostContext) { onCommand(c, f, hostContext); });
}

std::optional<SecondaryFocusAnchor> SecondaryPanelViewModel::primaryFocusAnchor() const {
    const auto origin = Integration::primaryOrigin(*store_);
    // A files fallback is not a real origin, so no anchor is given rather than one pointing at the
    // files list.
    if (origin.usedFilesFallback)
        return std::nullopt;
    return Anchor::primaryList(Surface::primary(origin.destination));
}

// ---- command context and focus application ---------------------------------------------------

SecondaryFocusAnchor SecondaryPanelViewModel::connectorReturnSurfaceAnchor(
    const TenantPresentationState& p) {
    // Without a return token there is nothing to go back to, so the files list stands in.
    // Otherwise a primary origin gives its list and a secondary origin gives its page heading.
    const auto& token = p.navigation().returnToken;
    if (!token)
        return Anchor::primaryList(Surface::primary(SecondaryPrimaryDestination::files()));
    if (const auto* primary = token->origin.asPrimary())
        return Anchor::primaryList(Surface::primary(*primary));
    // The heading of the secondary page the connectors were opened over.
    const auto& origin = *token->origin.asSecondary();
    if (const auto* passport = origin.asAgentPassport())
        return Anchor::heading(passport->page.asUsage()
                                   ? Surface::agentUsage(passport->agentInstallationID)
                                   : Surface::agentPassport(passport->agentInstallationID));
    if (origin.asConnectors())
        return Anchor::heading(Surface::connectors());
    // Reached after passport and connectors origins are handled; whatever remains is read as
    // extensions, so a new kind of secondary origin needs its own case before this line.
    return Anchor::heading(Surface::extensions(origin.asExtensions()->destination.tab()));
}

SecondaryCommandContext SecondaryPanelViewModel::connectorCommandContext(
    const TenantPresentationState& p) const {
    const auto& route = p.navigation();
    // The control that opened the page comes from the return token. The default constant is
    // dereferenced straight after parsing, so it must remain a valid control ID.
    const auto opener = route.returnToken ? route.returnToken->focusOrigin.controlID
                                          : *SecondaryFocusControlID::parse(kDefaultOpener);
    SecondaryFocusFallback fallback;
    // Taken from the same route as the candidates below, so the fence and the fallbacks describe
    // one state.
    fallback.fence = route.currentFence();
    const auto* connectors =
        route.activeDestination ? route.activeDestination->asConnectors() : nullptr;
    // With a connector selected, focus can fall back to its row and then the connectors heading.
    // With none selected there is no row candidate, and the surface default is the place the page
    // was opened from.
    if (connectors && connectors->selectedConnectorID) {
        fallback.row = SecondaryFocusCandidate{
            Anchor::forRow(SecondaryRowIdentity::connector(*connectors->selectedConnectorID)),
            Availability::enabled};
        fallback.surfaceDefault =
            SecondaryFocusCandidate{Anchor::heading(Surface::connectors()), Availability::enabled};
    } else {
        fallback.surfaceDefault =
            SecondaryFocusCandidate{connectorReturnSurfaceAnchor(p), Availability::enabled};
    }
    // A control of the settings surface cannot take focus back in the pane.
    const bool inSettings = opener.rawValue().rfind(kSettingsPrefix, 0) == 0;
    // The opener stays in the fallback even when it is a settings control, but marked hidden. The
    // test above is a prefix match: rfind from position 0 can only match at the start of the
    // string.
    fallback.opener = SecondaryFocusCandidate{
        Anchor::control(opener), inSettings ? Availability::hidden : Availability::enabled};
    fallback.search = SecondaryFocusCandidate{Anchor::search(SecondarySearchRoot::connectors()),
                                              Availability::enabled};
    return {Integration::topLayer(*store_), std::move(fallback),
            reduceMotion_ ? reduceMotion_() : false};
}

// Gives a context only while the presentation is mounted, the route still carries the required
// fence and connectors are the active destination. Handlers treat an empty result as a stale event
// and drop it.
std::optional<SecondaryCommandContext> SecondaryPanelViewModel::liveConnectorCommandContext(
    const SecondaryNavigationFence& requiring) const {
    const auto& presentation = store_->tenantPresentation();
    if (!presentation || !presentation->isMounted())
        return std::nullopt;
    const auto& route = presentation->navigation();
    if (route.currentFence() != requiring)
        return std::nullopt;
    if (!route.activeDestination || !route.activeDestination->asConnectors())
        return std::nullopt;
    return connectorCommandContext(*presentation);
}

void SecondaryPanelViewModel::applySecondaryReduction(const SecondaryCommandReduction& reduction) {
    // Presentation goes first because it reports the primary surface that was actually mounted,
    // which the focus step needs.
    auto mounted = Integration::apply(reduction.presentationIntent, *store_, primaryNavigation_);
    if (reduction.presentationIntent.kind != SecondaryPresentationIntent::Kind::returnToPrimary) {
        // Other intents can still carry a returned primary. When one does, applying it replaces
        // the mounted result from the first step; for returnToPrimary the first result stands.
        if (const auto primary = Integration::returnedPrimary(reduction))
            mounted = Integration::applyPrimary(*primary, *store_, primaryNavigation_);
    }
    applyFocusIntent(reduction, mounted);
}

void SecondaryPanelViewModel::applyFocusIntent(
    const SecondaryCommandReduction& reduction,
    const std::optional<SecondaryPrimaryDestination>& mountedPrimary) {
    using K = SecondaryFocusIntent::Kind;
    switch (reduction.focusIntent.kind) {
        case K::none:
        case K::preserveCurrent:
            return;
        case K::clear:
            setFocusedAnchor(std::nullopt);
            return;
        case K::request:
            break;
    }
    // Only a request intent gets this far, so the request is present to dereference.
    const auto& anchor = reduction.focusIntent.request->anchor;
    // Focus follows the primary surface really on screen when it differs from the one asked for.
    if (anchor.kind == Anchor::Kind::primaryList && anchor.surface &&
        anchor.surface->kind == Surface::Kind::primary && mountedPrimary &&
        *mountedPrimary != *anchor.surface->primaryDestination) {
        // For example, if the reduction asks for the files list but another primary surface was
        // mounted, focus goes to the list of that other surface.
        setFocusedAnchor(Anchor::primaryList(Surface::primary(*mountedPrimary)));
        return;
    }
    setFocusedAnchor(anchor);
}

void SecondaryPanelViewModel::setFocusedAnchor(std::optional<SecondaryFocusAnchor> anchor) {
    // An unchanged anchor stops here, so an observer that reports the same anchor back does not
    // start a loop. The field is set before the observer runs, so a nested call compares against
    // the new value.
    if (focusedAnchor_ == anchor)
        return;
    focusedAnchor_ = std::move(anchor);
    if (focusObserver_)
        focusObserver_(focusedAnchor_);
}

void SecondaryPanelViewModel::resetViewState() {
    setFocusedAnchor(std::nullopt);
    connectorSearchFocusRequest_ = Uuid::random();
}

// ---- page events ---------------------------------------------------------------------------

void SecondaryPanelViewModel::selectExtensionsTab(ExtensionsTab tab) {
    store_->openExtensionsFromRail(tab);
}

void SecondaryPanelViewModel::exitExtensions() {
    primaryNavigation_.selectTab(WorkspaceTab::files);
}

// ---- handlers -----------------------------------------------------------------------------

bool SecondaryPanelViewModel::drawTimeFenceHolds() const {
    // True only while the route is the one last drawn. It also proves a presentation exists, which
    // lets callers dereference freshContext() right after it.
    const auto& presentation = store_->tenantPresentation();
    return presentation && drawTimeFence_ &&
           presentation->navigation().currentFence() == *drawTimeFence_;
}

// Checks only that a presentation exists, not the fence, the mount or the destination. Callers
// must establish first that the route is still the one they mean.
std::optional<SecondaryCommandContext> SecondaryPanelViewModel::freshContext() const {
    const auto& presentation = store_->tenantPresentation();
    if (!presentation)
        return std::nullopt;
    return connectorCommandContext(*presentation);
}

void SecondaryPanelViewModel::onAction(const SecondaryNavigationAction& action,
                                       const SecondaryNavigationFence& fence) {  // H1
    // Other kinds of action are ignored here.
    const auto* select = std::get_if<SecondaryNavigationAction::SelectConnector>(&action.value);
    if (!select)
        return;
    const auto live = liveConnectorCommandContext(fence);
    if (!live)
        return;
    if (auto reduction = store_->selectConnector(
            select->id, SecondaryFocusReadinessID{Uuid::random()}, *live, fence))
        applySecondaryReduction(*reduction);
}

void SecondaryPanelViewModel::onCommand(const Command& command,
                                        const SecondaryNavigationFence& fence,
                                        const SecondaryCommandContext&) {  // H2
    // The host's context is a copy from when it was drawn: the store gets the live one, and a
    // route that moved on since refuses the command.
    const auto live = liveConnectorCommandContext(fence);
    // The fence comes with the event from the host, not from the recorded draw, so it identifies
    // the page the command was issued on.
    if (!live)
        return;
    if (auto reduction = store_->performSecondaryCommand(command, *live))
        applySecondaryReduction(*reduction);
}

void SecondaryPanelViewModel::onCloseDetail(const SecondaryFocusAnchor& anchor) {  // H3
    // Closes only when the anchor is the row of the connector selected at the last draw; an anchor
    // for another row, or a draw with no selection, does nothing.
    if (!drawTimeSelection_ ||
        !(anchor == Anchor::forRow(SecondaryRowIdentity::connector(*drawTimeSelection_))))
        return;
    if (!drawTimeFenceHolds())
        return;
    if (auto reduction =
            store_->performSecondaryCommand(Command{Command::CloseDetail{}}, *freshContext()))
        applySecondaryReduction(*reduction);
}

void SecondaryPanelViewModel::onDetailContentReady() {  // H4
    if (!drawTimeFenceHolds())
        return;
    const auto& pending = store_->tenantPresentation()->focus().pendingFocusTransfer;
    // A transfer with no expected focus cannot be checked against the user's current focus, so it
    // is not completed here.
    if (!pending || !pending->expectedCurrentFocus)
        return;
    // The user moved focus since the transfer was planned: leave it.
    if (!focusedAnchor_ || !(*focusedAnchor_ == pending->expectedCurrentFocus->anchor))
        return;
    if (auto reduction = store_->performSecondaryCommand(
            Command{Command::ContentReady{pending->id}}, *freshContext()))
        applySecondaryReduction(*reduction);
}

void SecondaryPanelViewModel::onSelectionVisibilityChanged(bool isPresent, bool isVisible,
                                                           GalleryAnswer answer) {  // H5
    if (!drawTimeFenceHolds())
        return;
    const auto context = *freshContext();
    const auto request = store_->beginConnectorSelectionRefresh(
        StableSelectionRefreshRequestID{Uuid::random()}, context.focus.fence);
    // When the store does not open a refresh there is no request to resolve, so the selection is
    // left alone.
    if (!request)
        return;
    // Visible wins over present. Present but not visible counts as filtered for now. Neither one
    // invalidates the selection as removed only if the gallery's answer is authoritative; with any
    // other answer nothing is concluded, so an incomplete gallery does not drop the selection.
    auto resolution = StableSelectionRefreshResolution::noAuthoritativeConclusion();
    if (isVisible)
        resolution = StableSelectionRefreshResolution::visible();
    else if (isPresent)
        resolution = StableSelectionRefreshResolution::temporarilyFiltered();
    else if (answer == GalleryAnswer::authoritative)
        resolution = StableSelectionRefreshResolution::invalidated(
            StableSelectionInvalidationReason::removed);
    const auto result = store_->resolveConnectorSelectionRefresh(*request, resolution, context);
    if (result && result->focus)
        applySecondaryReduction(*result->focus);
}

bool SecondaryPanelViewModel::onFindKey(const KeyModifiers& m) {  // H6
    // Accepts the command modifier alone. False tells the caller the key was not handled here, as
    // do a stale page and a command the store refuses.
    if (!m.command || m.shift || m.option || m.control || m.other)
        return false;
    if (!drawTimeFence_)
        return false;
    const auto live = liveConnectorCommandContext(*drawTimeFence_);
    if (!live)
        return false;
    const auto reduction =
        store_->performSecondaryCommand(Command{Command::FocusLocalSearch{}}, *live);
    if (!reduction)
        return false;
    applySecondaryReduction(*reduction);
    const auto search = Anchor::search(SecondarySearchRoot::connectors());
    if (reduction->focusIntent.kind == SecondaryFocusIntent::Kind::request &&
        reduction->focusIntent.request->anchor == search) {
        setFocusedAnchor(search);
        // A new token asks the section again even when focus already sat on the search field.
        connectorSearchFocusRequest_ = Uuid::random();
    }
    return true;
}

void SecondaryPanelViewModel::onAppear() {  // H7
    // With a connector selected at draw time the heading is not recorded as focus.
    if (drawTimeSelection_ || !drawTimeFence_)
        return;
    const auto live = liveConnectorCommandContext(*drawTimeFence_);
    if (!live)
        return;
    if (auto reduction = store_->performSecondaryCommand(
            Command{Command::RecordFocusChange{
                {Anchor::heading(Surface::connectors()), Availability::enabled}}},
            *live))
        applySecondaryReduction(*reduction);
}

void SecondaryPanelViewModel::onFocusedAnchorChanged(std::optional<SecondaryFocusAnchor> anchor) {
    // The local anchor is updated before any check, so it follows the view even when the store is
    // not told. Losing focus is kept here only and is not recorded in the store.
    setFocusedAnchor(anchor);  // H8
    if (!anchor)
        return;
    const auto& presentation = store_->tenantPresentation();
    if (!presentation || !presentation->navigation().activeDestination)
        return;
    const auto& current = presentation->focus().currentFocus;
    if (current && current->anchor == *anchor)
        return;  // the store already knows
    // The check for a presentation above makes this dereference valid. Unlike the fenced handlers,
    // this one records focus for whichever destination is active.
    if (auto reduction = store_->performSecondaryCommand(
            Command{Command::RecordFocusChange{{*anchor, Availability::enabled}}}, *freshContext()))
        applySecondaryReduction(*reduction);
}

}  // namespace velnor
