/*
 * Turns one command of the secondary pane into a new focus state plus the focus, announcement and
 * presentation intents that go with it; the inputs are never changed. `reduce` checks the fences,
 * lets a covering layer or settings claim the command, then dispatches to a handler. Handlers that
 * move the route go through `SecondaryNavigationReducer` and continue from the state it returns,
 * so new focus requests carry the new fence. Row activation and the settings hand-off take two
 * steps: they store a pending transfer, which a later `ContentReady` or `ContentFailed` consumes.
 */
#include "core/navigation/secondary_focus_reducer.h"

namespace velnor {

namespace {

using State = SecondaryNavigationFocusState;
using Nav = SecondaryNavigationState;
using Fence = SecondaryNavigationFence;
using Context = SecondaryCommandContext;
using Reduction = SecondaryCommandReduction;
using Command = SecondaryNavigationCommand;
using Outcome = SecondaryCommandOutcome;
using Effect = SecondaryCommandEffect;
using EK = SecondaryCommandEffect::Kind;
using RK = SecondaryCommandRejection::Kind;
using NK = SecondaryCommandNoChange::Kind;
using Anchor = SecondaryFocusAnchor;
using Surface = SecondaryFocusSurface;
using Rail = SecondaryPrimaryRailControl;
using Row = SecondaryRowIdentity;
using Back = SecondaryBackDestination;
using Announcement = SecondaryAnnouncementIntent;
using Presentation = SecondaryPresentationIntent;
using FocusIntent = SecondaryFocusIntent;
using Destination = SecondaryDestination;
using Primary = SecondaryPrimaryDestination;
using Origin = SecondaryNavigationOrigin;
using NavReduction = SecondaryNavigationReduction;
using NavAction = SecondaryNavigationAction;

SecondaryFocusTransitionPolicy policy(const Context& context) {
    return context.reduceMotion ? SecondaryFocusTransitionPolicy::nonMotion
                                : SecondaryFocusTransitionPolicy::standard;
}

// A command answered without being reduced.
Reduction plain(const State& state, Outcome outcome, const Context& context) {
    // Hands the input state back with no route result and empty intents. Refusals and no-change
    // answers are built here.
    return {state,          std::nullopt,         std::move(outcome), FocusIntent::none(),
            Announcement{}, Presentation::none(), policy(context)};
}
Reduction rejectedPlain(const State& state, RK kind, const Context& context) {
    return plain(state, Outcome::rejected(SecondaryCommandRejection::of(kind)), context);
}
Reduction unchangedPlain(const State& state, NK kind, const Context& context) {
    return plain(state, Outcome::unchanged(SecondaryCommandNoChange::of(kind)), context);
}

// `navigation` stays empty when the command did not reduce the route. State and intents are taken
// by value and moved on, so a caller must be done with them, and with pointers into them, before
// the call.
Reduction applied(State state, std::optional<NavReduction> navigation, Effect effect,
                  FocusIntent focus, Announcement announcement, Presentation presentation,
                  const Context& context) {
    return {std::move(state), std::move(navigation),   Outcome::applied(std::move(effect)),
            std::move(focus), std::move(announcement), std::move(presentation),
            policy(context)};
}

// A route reduction that did not do what the command needed.
Reduction mapNavigationFailure(const State& state, const NavReduction& route,
                               const Context& context) {
    // This default stands when the route did apply but with an effect other than the one needed,
    // as `invalidateTenant` can find; a route rejection or no-change replaces it with its own
    // reason.
    Outcome outcome = Outcome::rejected(SecondaryCommandRejection::of(RK::readinessMismatch));
    if (const auto* r = route.outcome.rejection())
        outcome = Outcome::rejected(SecondaryCommandRejection::route(*r));
    else if (const auto* n = route.outcome.noChange())
        outcome = Outcome::unchanged(SecondaryCommandNoChange::route(*n));
    auto reduction = plain(state, std::move(outcome), context);
    // `plain` leaves the route result empty, so it is attached afterwards for the caller to see.
    reduction.navigation = route;
    return reduction;
}

// Uses the navigation's own current fence, so the fence matches by construction. It serves route
// steps worked out in this reducer; unwinding and row activation pass the fence their command came
// with.
NavReduction reduceRoute(const Nav& navigation, NavAction action) {
    return SecondaryNavigationReducer::reduce(navigation, action, navigation.currentFence());
}

// ---- destination and origin mappings --------------------------------------------------------

std::optional<Surface> surfaceFor(const std::optional<Destination>& destination) {
    // No destination means that a primary view is showing, which has no secondary surface.
    if (!destination)
        return std::nullopt;
    if (const auto* p = destination->asAgentPassport())
        return p->page.asUsage() ? Surface::agentUsage(p->agentInstallationID)
                                 : Surface::agentPassport(p->agentInstallationID);
    if (destination->asConnectors())
        return Surface::connectors();
    // A destination is a passport, connectors or extensions. With the first two ruled out,
    // `asExtensions` is dereferenced unchecked, here and in the mappings below; a fourth case
    // would need its own branch in each of them.
    return Surface::extensions(destination->asExtensions()->destination.tab());
}

std::optional<Rail> railFor(const std::optional<Destination>& destination) {
    if (!destination)
        return std::nullopt;
    // Connectors and extensions both belong to the files rail.
    return destination->asAgentPassport() ? Rail::agents : Rail::files;
}

// The list row that stands for what the destination shows. A passport gives its agent's
// installation row even on the usage page; connectors or extensions with nothing selected give
// none.
std::optional<Row> rootSourceRow(const std::optional<Destination>& destination) {
    if (!destination)
        return std::nullopt;
    if (const auto* p = destination->asAgentPassport())
        return Row::agentInstallation(p->agentInstallationID);
    if (const auto* c = destination->asConnectors())
        return c->selectedConnectorID ? std::optional(Row::connector(*c->selectedConnectorID))
                                      : std::nullopt;
    const auto& selection = destination->asExtensions()->destination.selection();
    return selection ? std::optional(Row::extensionSelection(*selection)) : std::nullopt;
}

// Differs from `rootSourceRow` only for a passport, where the step being undone lies inside it:
// the usage page came from the usage summary row, and the overview page has no such row.
std::optional<Row> nestedSourceRow(const std::optional<Destination>& destination) {
    if (destination && destination->asAgentPassport()) {
        const auto* p = destination->asAgentPassport();
        return p->page.asUsage() ? std::optional(Row::agentUsageSummary(p->agentInstallationID))
                                 : std::nullopt;
    }
    return rootSourceRow(destination);
}

// One level up inside the same destination: usage goes back to the passport tab it remembers, a
// selected item to its list. A page already at the top of its destination gives none, and the way
// back then depends on where it was opened from.
std::optional<Back> backDestinationFrom(const std::optional<Destination>& destination) {
    if (!destination)
        return std::nullopt;
    if (const auto* p = destination->asAgentPassport())
        return p->page.asUsage() ? std::optional(Back::passport(p->page.asUsage()->returnTab))
                                 : std::nullopt;
    if (const auto* c = destination->asConnectors())
        return c->selectedConnectorID ? std::optional(Back::connectors()) : std::nullopt;
    const auto& extensions = destination->asExtensions()->destination;
    return extensions.selection() ? std::optional(Back::extensions(extensions.tab()))
                                  : std::nullopt;
}

// A primary destination that is neither agents nor files falls to the channels rail.
Rail railOfPrimary(const Primary& p) {
    if (p.isAgents())
        return Rail::agents;
    if (p.isFiles())
        return Rail::files;
    return Rail::channels;
}

// A primary origin names a view but no item in it, so it yields no row.
std::optional<Row> rowFrom(const Origin& origin) {
    if (const auto* d = origin.asSecondary())
        return rootSourceRow(*d);
    return std::nullopt;
}

Surface surfaceFrom(const Origin& origin) {
    if (const auto* p = origin.asPrimary())
        return Surface::primary(*p);
    // An origin is either primary or secondary, and `surfaceFor` has a value for any destination
    // it is given, so both dereferences hold.
    return *surfaceFor(*origin.asSecondary());
}

Rail railFrom(const Origin& origin) {
    if (const auto* p = origin.asPrimary())
        return railOfPrimary(*p);
    return origin.asSecondary()->asAgentPassport() ? Rail::agents : Rail::files;
}

Back backDestinationFrom(const Origin& origin) {
    if (const auto* p = origin.asPrimary())
        return Back::primary(*p);
    return Back::secondary(*surfaceFor(*origin.asSecondary()));
}

// Whether a row can be shown on the expected surface. Agent rows fit the agents view or a passport
// or usage page of the same agent; connector and extension rows fit the files view or their own
// list, and an extension row also needs the same tab. With no surface expected, any row fits.
bool isRowCompatible(const Row& row, const std::optional<Surface>& surface) {
    if (!surface)
        return true;
    using SK = Surface::Kind;
    // The kind is tested first because `primaryDestination` is only dereferenced for a primary
    // surface.
    const bool primaryAgents =
        surface->kind == SK::primary && surface->primaryDestination->isAgents();
    const bool primaryFiles =
        surface->kind == SK::primary && surface->primaryDestination->isFiles();
    switch (row.kind) {
        case Row::Kind::agentInstallation:
        case Row::Kind::agentUsageSummary:
            return primaryAgents ||
                   ((surface->kind == SK::agentPassport || surface->kind == SK::agentUsage) &&
                    surface->agentID == row.agentID);
        case Row::Kind::connector:
            return primaryFiles || surface->kind == SK::connectors;
        case Row::Kind::extensionSelection:
            return primaryFiles ||
                   (surface->kind == SK::extensions && surface->tab == row.extension->tab());
    }
    return false;
}

// ---- the fallback chain ----------------------------------------------------------------------

struct RowPolicy {
    // `exact` wants the given row and nothing else, `nearestCompatible` wants any row except the
    // given one, and `none` turns all rows down. The first two are built with a row, which
    // `accepts` relies on when it dereferences it.
    enum class Kind { exact, nearestCompatible, none };
    Kind kind = Kind::none;
    std::optional<Row> row;

    static RowPolicy exact(Row r) { return {Kind::exact, std::move(r)}; }
    // For a row that is leaving the list: focus must not land on it, but a neighbour will do.
    static RowPolicy nearestCompatible(Row excluding) {
        return {Kind::nearestCompatible, std::move(excluding)};
    }
    static RowPolicy none() { return {}; }
    // Lets a plan without a known source row skip the row step instead of taking an arbitrary one.
    static RowPolicy exactOrNone(const std::optional<Row>& r) { return r ? exact(*r) : none(); }
    bool accepts(const Row& candidate) const {
        switch (kind) {
            case Kind::exact:
                return candidate == *row;
            case Kind::nearestCompatible:
                return !(candidate == *row);
            case Kind::none:
                return false;
        }
        return false;
    }
};

// Chooses where focus goes, trying the opener, a row, the surface's default and the rail in that
// order. A candidate counts only if it is enabled and its anchor is the one expected, so leftovers
// of another page are passed over. For example, when a connector's detail closes without a known
// opener, its row in the list is taken if enabled, else the heading of the connectors surface,
// else the files rail. No match gives no request, and callers then clear the focus.
std::optional<SecondaryFocusRequest> resolveFallback(
    const SecondaryFocusFallback& fallback, const Fence& postFence,
    const std::optional<SecondaryFocusControlID>& expectedOpener, const RowPolicy& rowPolicy,
    const std::optional<Surface>& expectedSurface, const std::optional<Rail>& expectedRail) {
    auto usable = [](const std::optional<SecondaryFocusCandidate>& c) {
        return c && c->isEnabled();
    };
    auto take = [&](const SecondaryFocusCandidate& c) {
        // The candidates were gathered before the route moved, so the request is stamped with the
        // fence that holds afterwards, not with the snapshot's.
        return SecondaryFocusRequest{postFence, c.anchor};
    };
    // The opener must be the very control asked for; one recorded for another control is ignored.
    if (expectedOpener && usable(fallback.opener) &&
        fallback.opener->anchor == Anchor::control(*expectedOpener))
        return take(*fallback.opener);
    // The kind is checked before `anchor.row` is dereferenced. The row then has to pass two tests:
    // it fits the surface, and the policy accepts it.
    if (usable(fallback.row) && fallback.row->anchor.kind == Anchor::Kind::row) {
        const auto& row = *fallback.row->anchor.row;
        if (isRowCompatible(row, expectedSurface) && rowPolicy.accepts(row))
            return take(*fallback.row);
    }
    // Either the heading or the primary list of the expected surface may serve as its default.
    if (expectedSurface && usable(fallback.surfaceDefault) &&
        (fallback.surfaceDefault->anchor == Anchor::heading(*expectedSurface) ||
         fallback.surfaceDefault->anchor == Anchor::primaryList(*expectedSurface)))
        return take(*fallback.surfaceDefault);
    if (expectedRail && usable(fallback.rail) &&
        fallback.rail->anchor == Anchor::forRail(*expectedRail))
        return take(*fallback.rail);
    return std::nullopt;
}

// What `resolveFallback` is to look for after an unwind. `backDestination` takes no part in that
// search; it only feeds the announcement.
struct UnwindFocusPlan {
    std::optional<SecondaryFocusControlID> opener;
    std::optional<Row> row;
    std::optional<Surface> surface;
    std::optional<Rail> rail;
    std::optional<Back> backDestination;
};

UnwindFocusPlan unwindFocusPlan(const Nav& before, const Nav& after,
                                const SecondaryNavigationEffect& effect) {
    using NEK = SecondaryNavigationEffect::Kind;
    // The root was closed and the route went back to where it had been opened from.
    if (effect.kind == NEK::returned) {
        if (const auto* token = effect.resolution->asToken()) {
            // From a primary origin, the row is the one for the destination just left: closing a
            // passport opened in the agents view looks for that agent's row. From a secondary
            // origin, the row is the item that origin had selected, such as the connector from
            // which the passport was opened.
            return {token->focusOrigin.controlID,
                    token->origin.asSecondary() ? rowFrom(token->origin)
                                                : rootSourceRow(before.activeDestination),
                    surfaceFrom(token->origin), railFrom(token->origin),
                    backDestinationFrom(token->origin)};
        }
        // Without a token only a primary view is known, so there is no opener to return to, but
        // the row of the closed destination can still be found there.
        const auto& p = *effect.resolution->asFallback();
        return {std::nullopt, rootSourceRow(before.activeDestination), Surface::primary(p),
                railOfPrimary(p), Back::primary(p)};
    }
    // A step back inside one destination. From an agent's usage page, the row is the usage
    // summary, the surface is that agent's passport, and the back destination is the passport tab
    // the usage page remembered. Row and back destination come from `before`, as they describe the
    // page being left.
    if (effect.kind == NEK::unwoundNested)
        return {std::nullopt, nestedSourceRow(before.activeDestination),
                surfaceFor(after.activeDestination), railFor(after.activeDestination),
                backDestinationFrom(before.activeDestination)};
    // Other effects name only the surface and rail now showing; without a back destination,
    // `unwindCommand` announces nothing.
    UnwindFocusPlan plan{std::nullopt, std::nullopt, surfaceFor(after.activeDestination),
                         railFor(after.activeDestination), std::nullopt};
    // The request is read from `before`, where it was still pending; focus goes back to the
    // control that made it.
    if (effect.kind == NEK::cancelledRequest && before.pendingRequest)
        plan.opener = before.pendingRequest->request.focusControlID;
    return plan;
}

// ---- entry checks -----------------------------------------------------------------------------

std::optional<RK> validate(const State& state, const Nav& navigation, const Fence& fence,
                           const Context& context) {
    // The checks go from the widest mismatch to the narrowest, so the reason names the outermost
    // one: a fence from an earlier mount with an old route number is reported as a stale mount,
    // not as a stale route.
    if (!state.isMounted || !navigation.isMounted)
        return RK::unmountedTenant;
    if (state.tenant.workspaceID != navigation.tenant.workspaceID ||
        fence.tenant.workspaceID != navigation.tenant.workspaceID)
        return RK::wrongTenant;
    if (state.tenant.mountGeneration != navigation.tenant.mountGeneration ||
        fence.tenant.mountGeneration != navigation.tenant.mountGeneration)
        return RK::staleMountGeneration;
    if (fence.routeGeneration != navigation.routeGeneration)
        return RK::staleRouteGeneration;
    // The focus snapshot has a fence of its own and may lag behind the command's. Once this passes
    // the two agree, which is why handlers may use `context.focus.fence` as the current fence.
    const auto& snapshot = context.focus.fence;
    if (snapshot.tenant.workspaceID != fence.tenant.workspaceID ||
        snapshot.tenant.mountGeneration != state.tenant.mountGeneration ||
        snapshot.routeGeneration != fence.routeGeneration)
        return RK::staleFocusSnapshot;
    return std::nullopt;
}

// Results that arrive on their own rather than by a key press. `reduce` lets them through a
// covering layer, and their handlers then leave the focus in that layer alone.
bool isAsynchronousLifecycleCommand(const Command& command) {
    return command.is<Command::ContentReady>() || command.is<Command::ContentFailed>() ||
           command.is<Command::ReconcileSelection>();
}

// `Back` and `Escape` are not in the list: while settings is open they are answered with
// `settingsOwnsCommand`, and the way out is `SettingsBackToApp`.
bool passesSettingsRule(const Command& command) {
    return command.is<Command::RecordFocusChange>() || isAsynchronousLifecycleCommand(command) ||
           command.is<Command::HandoffToSettings>() || command.is<Command::SettingsBackToApp>();
}

Reduction invalidateTenant(const State& state, const Nav& navigation, const Fence& fence,
                           const Context& context) {
    // `reduce` calls this before `validate`, so mount and tenant are checked here. The route
    // generation and the focus snapshot are not compared; the fence is passed on to the route
    // reducer.
    if (!state.isMounted || !navigation.isMounted)
        return rejectedPlain(state, RK::unmountedTenant, context);
    if (state.tenant.workspaceID != navigation.tenant.workspaceID ||
        fence.tenant.workspaceID != navigation.tenant.workspaceID)
        return rejectedPlain(state, RK::wrongTenant, context);
    if (state.tenant.mountGeneration != navigation.tenant.mountGeneration ||
        fence.tenant.mountGeneration != navigation.tenant.mountGeneration)
        return rejectedPlain(state, RK::staleMountGeneration, context);
    auto route =
        SecondaryNavigationReducer::reduce(navigation, NavAction::invalidateTenant(), fence);
    // Applied is not enough: the effect must be the invalidation itself, or the focus state stays
    // as it was.
    const auto* effect = route.outcome.effect();
    if (!effect || effect->kind != SecondaryNavigationEffect::Kind::invalidatedTenant)
        return mapNavigationFailure(state, route, context);
    // Everything that refers to the tenant's content is dropped together. With `isMounted` false,
    // later commands on this state are answered with `unmountedTenant`.
    State next = state;
    next.currentFocus.reset();
    next.pendingFocusTransfer.reset();
    next.settingsHandoff.reset();
    next.filteredRouteToken.reset();
    next.isMounted = false;
    return applied(std::move(next), std::move(route), Effect::of(EK::invalidatedTenant),
                   FocusIntent::clear(), Announcement{},
                   Presentation::of(Presentation::Kind::purgeTenant), context);
}

// ---- unwinding, transient layers, content failure --------------------------------------------

Reduction unwindCommand(const State& state, const Nav& navigation, SecondaryUnwindAction action,
                        const Fence& fence, const Context& context) {
    // Shared by back, escape, close root and close detail; the route reducer decides what the
    // action means, and the effect it reports drives the focus plan.
    auto route = SecondaryNavigationReducer::reduce(navigation, NavAction::unwind(action), fence);
    const auto* effect = route.outcome.effect();
    if (!effect)
        return mapNavigationFailure(state, route, context);
    State next = state;
    // The token serves to reopen a filtered selection from the route as it then stood; an unwind
    // leaves that route, so it is dropped.
    next.filteredRouteToken.reset();
    // Needs the route on both sides of the step: the old one tells which row was left, the new one
    // what is showing now.
    const auto plan = unwindFocusPlan(navigation, route.state, *effect);
    const auto request = resolveFallback(context.focus, route.state.currentFence(), plan.opener,
                                         RowPolicy::exactOrNone(plan.row), plan.surface, plan.rail);
    // An empty request empties the stored focus too, and the intent becomes a clear, so state and
    // intent stay in step.
    next.currentFocus = request;
    const auto announcement =
        plan.backDestination ? Announcement::wentBackTo(*plan.backDestination) : Announcement{};
    // Copied because `effect` points into `route`, which is moved away in the call below.
    const auto navigationEffect = *effect;
    return applied(
        std::move(next), std::move(route), Effect::with(EK::navigation, navigationEffect),
        FocusIntent::requestOrClear(request), announcement, Presentation::none(), context);
}

// Closes only the covering layer and leaves the route alone, so the current fence still holds.
// Focus goes back to the control that opened the layer, else to the surface or rail beneath; no
// row is tried, since no item was left.
Reduction dismissTransient(const State& state, const Nav& navigation,
                           SecondaryDismissibleLayer layer,
                           const SecondaryFocusControlID& initiatingControlID,
                           const Context& context) {
    std::optional<Surface> surface;
    std::optional<Rail> rail;
    // With a hand-off open, the layer lies over settings, so the settings surface is expected and
    // no rail is offered.
    if (state.settingsHandoff) {
        surface = Surface::settings(SecondarySettingsDestination::connectors);
    } else {
        surface = surfaceFor(navigation.activeDestination);
        rail = railFor(navigation.activeDestination);
    }
    const auto request = resolveFallback(context.focus, navigation.currentFence(),
                                         initiatingControlID, RowPolicy::none(), surface, rail);
    State next = state;
    next.currentFocus = request;
    return applied(std::move(next), std::nullopt, Effect::with(EK::dismissedTransient, layer),
                   FocusIntent::requestOrClear(request), Announcement{},
                   Presentation::dismissTransient(layer), context);
}

// Whether focus may move for awaited content: nothing covers it.
bool contentIsUncovered(const Context& context, const SecondaryPendingFocusTransfer& pending) {
    using TK = SecondaryTopLayer::Kind;
    // Settings as the top layer does not cover its own content, but it does cover a passport,
    // connector or extension that finishes loading beneath it.
    return context.topLayer.kind == TK::none ||
           (context.topLayer.kind == TK::settings &&
            pending.content.kind == SecondaryReadyContent::Kind::settings);
}

Reduction contentFailed(const State& state, const Command::ContentFailed& failed,
                        const Context& context) {
    // Nothing is awaited, as after an earlier answer has consumed the transfer, so a repeated
    // report changes nothing.
    if (!state.pendingFocusTransfer)
        return unchangedPlain(state, NK::noPendingFocus, context);
    const auto& pending = *state.pendingFocusTransfer;
    // Identifier and fence must both match. A late failure of an earlier request is refused and
    // leaves the transfer now pending in place.
    if (pending.id != failed.id || pending.fence != context.focus.fence)
        return rejectedPlain(state, RK::readinessMismatch, context);
    State next = state;
    next.pendingFocusTransfer.reset();
    // Focus moves to the retry control only if nothing covers the content, the user has not moved
    // since the request, the initiating control cannot show the result itself, and the snapshot
    // has that very retry control enabled. Otherwise it stays put; the failure is announced in
    // both cases.
    auto intent = FocusIntent::preserveCurrent();
    if (contentIsUncovered(context, pending) &&
        state.currentFocus == pending.expectedCurrentFocus &&
        !failed.initiatingControlCanConveyResult && failed.retryControlID && context.focus.retry &&
        context.focus.retry->isEnabled() &&
        context.focus.retry->anchor == Anchor::control(*failed.retryControlID)) {
        SecondaryFocusRequest request{context.focus.fence, context.focus.retry->anchor};
        next.currentFocus = request;
        intent = FocusIntent::requesting(request);
    }
    return applied(std::move(next), std::nullopt, Effect::of(EK::announcedTerminalFailure), intent,
                   Announcement::terminalFailure(failed.reason), Presentation::none(), context);
}

// ---- movement and local search ----------------------------------------------------------------

Reduction recordFocusChange(const State& state, const SecondaryFocusCandidate& candidate,
                            const Context& context) {
    // Records where focus has gone. Only availability is tested, so an anchor of any kind is
    // accepted, and the stored focus gets the snapshot's fence for later fence comparisons.
    if (!candidate.isEnabled())
        return rejectedPlain(state, RK::unavailableFocusTarget, context);
    SecondaryFocusRequest request{context.focus.fence, candidate.anchor};
    State next = state;
    next.currentFocus = request;
    return applied(std::move(next), std::nullopt, Effect::of(EK::recordedFocusChange),
                   FocusIntent::requesting(request), Announcement{}, Presentation::none(), context);
}

Reduction moveRow(const State& state, const Command::MoveRow& move, const Context& context) {
    if (!move.candidate.isEnabled())
        return rejectedPlain(state, RK::unavailableFocusTarget, context);
    // Movement goes from row to row, so both ends must be rows. The stored focus must also carry
    // the current fence: one recorded at route generation 4 is refused once the snapshot is at 5.
    if (!state.currentFocus || state.currentFocus->fence != context.focus.fence ||
        state.currentFocus->anchor.kind != Anchor::Kind::row ||
        move.candidate.anchor.kind != Anchor::Kind::row)
        return rejectedPlain(state, RK::invalidFocusAnchor, context);
    SecondaryFocusRequest request{context.focus.fence, move.candidate.anchor};
    State next = state;
    next.currentFocus = request;
    return applied(std::move(next), std::nullopt, Effect::with(EK::movedRow, move.direction),
                   FocusIntent::requesting(request), Announcement{}, Presentation::none(), context);
}

Reduction focusLocalSearch(const State& state, const Nav& navigation, const Context& context) {
    std::optional<SecondarySearchRoot> root;
    // Only connectors and extensions have a local search. On a passport or a primary view the root
    // stays empty, and the command counts as unhandled rather than refused.
    if (navigation.activeDestination) {
        if (navigation.activeDestination->asConnectors())
            root = SecondarySearchRoot::connectors();
        else if (const auto* e = navigation.activeDestination->asExtensions())
            root = SecondarySearchRoot::extensions(e->destination.tab());
    }
    if (!root)
        return unchangedPlain(state, NK::commandUnhandled, context);
    // The search field in the snapshot must belong to this very root; for extensions that includes
    // the tab, so the field of another tab is not focused.
    const auto& search = context.focus.search;
    if (!search || !search->isEnabled() || !(search->anchor == Anchor::search(*root)))
        return rejectedPlain(state, RK::unavailableFocusTarget, context);
    SecondaryFocusRequest request{navigation.currentFence(), Anchor::search(*root)};
    State next = state;
    next.currentFocus = request;
    return applied(std::move(next), std::nullopt, Effect::with(EK::focusedLocalSearch, *root),
                   FocusIntent::requesting(request), Announcement{}, Presentation::none(), context);
}

// ---- row activation and readiness -------------------------------------------------------------

bool activationMatches(const Row& row, const SecondaryRowActivation& activation) {
    using AK = SecondaryRowActivation::Kind;
    // The activation must concern the focused row itself, in kind and identifier. Showing usage
    // needs the usage summary row; the same agent's installation row does not do. Each case
    // dereferences the fields its kind needs, so the activation has to be built with them.
    switch (activation.kind) {
        case AK::openPassport:
            return row == Row::agentInstallation(*activation.agentID);
        case AK::showUsage:
            return row == Row::agentUsageSummary(*activation.agentID);
        case AK::selectConnector:
            return row == Row::connector(*activation.connectorID);
        case AK::selectExtension:
            return row == Row::extensionSelection(*activation.extension);
        case AK::invokeDominantAction:
            return row == *activation.row;
    }
    return false;
}

// Translates an activation into a route action. The dominant action has none, because
// `activateFocusedRow` answers it before coming here.
std::optional<NavAction> navigationAction(const SecondaryRowActivation& activation) {
    using AK = SecondaryRowActivation::Kind;
    switch (activation.kind) {
        case AK::openPassport:
            // A passport opens on its overview page at the requested tab, with the primary view
            // and the control it was opened from passed along for the way back.
            return NavAction::openRoot(
                Destination::agentPassport(*activation.agentID,
                                           AgentPassportPage::overview(*activation.tab)),
                *activation.primaryOrigin, *activation.controlID);
        case AK::showUsage:
            return NavAction::showUsage(*activation.range);
        case AK::selectConnector:
            return NavAction::selectConnector(*activation.connectorID);
        case AK::selectExtension:
            return NavAction::selectExtension(*activation.extension);
        case AK::invokeDominantAction:
            return std::nullopt;
    }
    return std::nullopt;
}

// Names the content whose arrival focus will wait for. A list with nothing selected gives none,
// which `activateFocusedRow` treats as a mismatch.
std::optional<SecondaryReadyContent> readyContent(const std::optional<Destination>& destination) {
    if (!destination)
        return std::nullopt;
    if (const auto* p = destination->asAgentPassport())
        return SecondaryReadyContent::agentPassport(p->agentInstallationID, p->page);
    if (const auto* c = destination->asConnectors())
        return c->selectedConnectorID
                   ? std::optional(SecondaryReadyContent::connector(*c->selectedConnectorID))
                   : std::nullopt;
    const auto& selection = destination->asExtensions()->destination.selection();
    return selection ? std::optional(SecondaryReadyContent::extensionSelection(*selection))
                     : std::nullopt;
}

// The heading that takes focus when the content arrives. A connector or extension detail uses the
// heading of its list's surface, while a passport and its usage page have separate ones.
// `contentReady` compares the snapshot's default anchor with this value, so the two must be equal.
Anchor heading(const SecondaryReadyContent& content) {
    using CK = SecondaryReadyContent::Kind;
    switch (content.kind) {
        case CK::agentPassport:
            return Anchor::heading(content.page->asUsage()
                                       ? Surface::agentUsage(*content.agentID)
                                       : Surface::agentPassport(*content.agentID));
        case CK::connector:
            return Anchor::heading(Surface::connectors());
        case CK::extensionSelection:
            return Anchor::heading(Surface::extensions(content.extension->tab()));
        case CK::settings:
            return Anchor::heading(Surface::settings(*content.settingsDestination));
    }
    return Anchor::heading(Surface::connectors());
}

Back backDestinationForReadyContent(const SecondaryReadyContent& content, const Nav& navigation) {
    using CK = SecondaryReadyContent::Kind;
    switch (content.kind) {
        case CK::agentPassport:
            // A usage page goes back to its passport tab. An overview page goes back to the origin
            // in the return token, or to the agents view if there is no token.
            if (const auto* usage = content.page->asUsage())
                return Back::passport(usage->returnTab);
            if (navigation.returnToken)
                return backDestinationFrom(navigation.returnToken->origin);
            return Back::primary(Primary::agents());
        case CK::connector:
            return Back::connectors();
        case CK::extensionSelection:
            return Back::extensions(content.extension->tab());
        // Settings content does not come this way: the only caller passes the result of
        // `readyContent`, which makes none of that kind.
        case CK::settings:
            break;
    }
    return Back::primary(Primary::files());
}

Reduction activateFocusedRow(const State& state, const Nav& navigation,
                             const Command::ActivateFocusedRow& command, const Fence& fence,
                             const Context& context) {
    using AK = SecondaryRowActivation::Kind;
    const auto& activation = command.activation;
    // Opens or selects what the focused row stands for. The route moves at once, but focus stays
    // on the row and the announcement is held back until the content reports that it is ready.
    if (command.availability != SecondaryFocusCandidateAvailability::enabled)
        return rejectedPlain(state, RK::unavailableFocusTarget, context);
    // Activation acts on the stored focus, which must be a row under the command's fence; a focus
    // left from an earlier route is refused.
    if (!state.currentFocus || state.currentFocus->fence != fence ||
        state.currentFocus->anchor.kind != Anchor::Kind::row)
        return rejectedPlain(state, RK::invalidRowActivation, context);
    const Row row = *state.currentFocus->anchor.row;
    if (!activationMatches(row, activation))
        return rejectedPlain(state, RK::invalidRowActivation, context);
    // The dominant action leaves route and state as they are and only asks the presentation to
    // invoke the control. It has an availability of its own, tested in addition to the command's.
    if (activation.kind == AK::invokeDominantAction) {
        if (activation.availability != SecondaryFocusCandidateAvailability::enabled)
            return rejectedPlain(state, RK::unavailableFocusTarget, context);
        return applied(state, std::nullopt, Effect::of(EK::invokedDominantAction),
                       FocusIntent::preserveCurrent(), Announcement{},
                       Presentation::invokeDominantAction(*activation.controlID), context);
    }
    // The route action built for usage carries a range but no agent, so the open passport must be
    // checked here; otherwise activating one agent's summary could show another agent's usage.
    if (activation.kind == AK::showUsage) {
        const auto* passport = navigation.activeDestination
                                   ? navigation.activeDestination->asAgentPassport()
                                   : nullptr;
        if (!passport || passport->agentInstallationID != *activation.agentID)
            return rejectedPlain(state, RK::invalidRowActivation, context);
    }
    const auto action = navigationAction(activation);
    if (!action)
        return rejectedPlain(state, RK::invalidRowActivation, context);
    // The action runs under the command's fence, and any outcome but applied ends here with the
    // focus state untouched.
    auto route = SecondaryNavigationReducer::reduce(navigation, *action, fence);
    if (!route.outcome.isApplied())
        return mapNavigationFailure(state, route, context);
    const auto content = readyContent(route.state.activeDestination);
    const auto surface = surfaceFor(route.state.activeDestination);
    if (!content || !surface)
        return rejectedPlain(state, RK::readinessMismatch, context);
    const auto target = heading(*content);
    const auto back = backDestinationForReadyContent(*content, route.state);
    const auto routeFence = route.state.currentFence();
    State next = state;
    next.filteredRouteToken.reset();
    // The anchor stays on the row and only the fence is renewed. If the route goes from generation
    // 7 to 8, the stored focus becomes the same row at 8, so the later readiness check compares
    // like with like.
    next.currentFocus = SecondaryFocusRequest{routeFence, state.currentFocus->anchor};
    // Opening an agent is announced as arriving at a destination; the other rows are announced as
    // a selection within the page.
    const auto announcement = row.kind == Row::Kind::agentInstallation
                                  ? Announcement::destination(*surface, back)
                                  : Announcement::selection(row, back);
    // Stores all that `contentReady` needs: the identifier to match, the fence, the heading to
    // focus, the focus expected to be unmoved, and the announcement. For that reason the result
    // below carries an empty announcement.
    next.pendingFocusTransfer = SecondaryPendingFocusTransfer{
        command.readinessID, routeFence, *content, target, next.currentFocus, announcement};
    return applied(std::move(next), std::move(route), Effect::with(EK::activatedRow, row),
                   FocusIntent::preserveCurrent(), Announcement{}, Presentation::none(), context);
}

Reduction contentReady(const State& state, const SecondaryFocusReadinessID& id,
                       const Context& context) {
    if (!state.pendingFocusTransfer)
        return unchangedPlain(state, NK::noPendingFocus, context);
    const auto pending = *state.pendingFocusTransfer;
    // An answer to another request or from another route is refused, and the transfer stays
    // pending for its own answer.
    if (pending.id != id || pending.fence != context.focus.fence)
        return rejectedPlain(state, RK::readinessMismatch, context);
    State next = state;
    // The transfer is consumed in both branches below, so one request is announced once.
    next.pendingFocusTransfer.reset();
    const auto& surfaceDefault = context.focus.surfaceDefault;
    // Focus moves only if nothing covers the content, the user is still where the request left
    // them, and the awaited heading is present and enabled. Comparing the whole focus request,
    // fence included, keeps a late arrival from pulling focus away from where the user has gone.
    if (contentIsUncovered(context, pending) &&
        state.currentFocus == pending.expectedCurrentFocus && surfaceDefault &&
        surfaceDefault->isEnabled() && surfaceDefault->anchor == pending.target) {
        SecondaryFocusRequest request{pending.fence, pending.target};
        next.currentFocus = request;
        return applied(
            std::move(next), std::nullopt, Effect::with(EK::focusedReadyContent, pending.content),
            FocusIntent::requesting(request), pending.announcement, Presentation::none(), context);
    }
    // The content did arrive, so it is announced, but the focus stays where it is.
    return applied(
        std::move(next), std::nullopt, Effect::with(EK::announcedReadyContent, pending.content),
        FocusIntent::preserveCurrent(), pending.announcement, Presentation::none(), context);
}

// ---- selection fallback and filtered routes ---------------------------------------------------

bool tokenMatches(const State& state, const Nav& navigation, const Row& row) {
    // The token counts only for the same tenant, the same row and the exact route that closing the
    // filtered selection left behind. Once the route's fence has moved on, it no longer matches.
    const auto& token = state.filteredRouteToken;
    return token && token->tenant == navigation.tenant &&
           token->restorationFence == navigation.currentFence() && token->row == row;
}

// The primary view that lists this row, used when no secondary destination remains open.
Surface defaultSurface(const Row& row) {
    return Surface::primary(row.isAgentRow() ? Primary::agents() : Primary::files());
}
Rail defaultRail(const Row& row) {
    return row.isAgentRow() ? Rail::agents : Rail::files;
}

// An agent's selection is the passport itself, so its root closes. A connector or extension is a
// detail within a list, and the list stays open.
NavReduction closeSelectionRoute(const Nav& navigation, const Row& row) {
    return reduceRoute(navigation,
                       NavAction::unwind(row.isAgentRow() ? SecondaryUnwindAction::closeRoot
                                                          : SecondaryUnwindAction::closeDetail));
}

// "agent-directory:" and the installation's lower-case UUID.
SecondaryFocusControlID agentDirectoryControl(const AgentInstallationID& id) {
    // The result of `parse` is dereferenced unchecked, so this prefix and a UUID must remain a
    // text that `parse` accepts.
    return *SecondaryFocusControlID::parse("agent-directory:" + id.rawValue.lowercaseString());
}

// Remembers how to reopen a selection hidden by a filter. `navigation` is the route before it was
// closed, while `restorationFence` belongs to the route after it; `tokenMatches` later compares
// against the latter.
std::optional<SecondaryFilteredRouteToken> makeFilteredRouteToken(const Nav& navigation,
                                                                  const Row& row,
                                                                  const Fence& restorationFence) {
    // The list remains open for these rows, so the row itself is enough to select it again.
    if (!row.isAgentRow())
        return SecondaryFilteredRouteToken{navigation.tenant, row,
                                           SecondaryFilteredRouteRestoration::listRoot(),
                                           restorationFence};
    const auto* passport =
        navigation.activeDestination ? navigation.activeDestination->asAgentPassport() : nullptr;
    // The open passport is what will be reopened, so it must be the one of this row's agent.
    if (!passport || passport->agentInstallationID != *row.agentID)
        return std::nullopt;
    // Defaults for a passport without a usable return token: it is reopened as if from the agents
    // view.
    Primary origin = Primary::agents();
    SecondaryFocusControlID controlID = agentDirectoryControl(*row.agentID);
    const auto& token = navigation.returnToken;
    if (token && token->tenant == navigation.tenant &&
        token->focusOrigin.tenant == navigation.tenant) {
        // Reopening takes a primary origin, so a secondary one is reduced to the primary view it
        // belongs to. A passport opened from the connectors list is remembered as coming from
        // files, still with the control that opened it.
        if (const auto* p = token->origin.asPrimary())
            origin = *p;
        else
            origin = token->origin.asSecondary()->asAgentPassport() ? Primary::agents()
                                                                    : Primary::files();
        controlID = token->focusOrigin.controlID;
    }
    return SecondaryFilteredRouteToken{
        navigation.tenant, row,
        SecondaryFilteredRouteRestoration{SecondaryFilteredRouteRestoration::Agent{
            *navigation.activeDestination, origin, controlID}},
        restorationFence};
}

// An empty result means there is nothing to reopen; a result that is not applied means that
// reopening was tried and refused. The caller treats the two differently.
std::optional<NavReduction> restoreSelectionRoute(const Nav& navigation, const Row& row,
                                                  const State& state) {
    const auto& active = navigation.activeDestination;
    if (row.isAgentRow()) {
        // The passport was closed completely, so only a matching token that holds the agent's
        // details can bring it back.
        if (!tokenMatches(state, navigation, row) || !state.filteredRouteToken->restoration.agent)
            return std::nullopt;
        const auto& agent = *state.filteredRouteToken->restoration.agent;
        return reduceRoute(navigation, NavAction::openRoot(agent.destination, agent.primaryOrigin,
                                                           agent.focusControlID));
    }
    if (row.kind == Row::Kind::connector) {
        // The list itself is still open, so no token is needed, but it must have nothing selected,
        // or the user's newer choice would be replaced.
        if (active && active->asConnectors() && !active->asConnectors()->selectedConnectorID)
            return reduceRoute(navigation, NavAction::selectConnector(*row.connectorID));
        return std::nullopt;
    }
    // As for connectors, with the further condition that the list is still on the row's tab.
    const auto* extensions = active ? active->asExtensions() : nullptr;
    if (extensions && !extensions->destination.selection() &&
        extensions->destination.tab() == row.extension->tab())
        return reduceRoute(navigation, NavAction::selectExtension(*row.extension));
    return std::nullopt;
}

// With settings open, a selection may change in the route beneath while the user stays in
// settings. Their focus is kept and only given the new fence. Returns false, with `next`
// untouched, when there is no hand-off.
bool preserveSettingsFocusIfNeeded(const State& old, State& next, const Fence& postFence) {
    if (!old.settingsHandoff)
        return false;
    next.currentFocus = old.currentFocus;
    if (next.currentFocus)
        next.currentFocus->fence = postFence;
    next.pendingFocusTransfer.reset();
    // A wait for settings content is still valid and is carried over. Its own fence and that of
    // the expected focus are both renewed, as `contentReady` compares each of them. A wait for
    // content of the route beneath is dropped.
    if (old.pendingFocusTransfer &&
        old.pendingFocusTransfer->content ==
            SecondaryReadyContent::settings(SecondarySettingsDestination::connectors)) {
        auto pending = *old.pendingFocusTransfer;
        pending.fence = postFence;
        if (pending.expectedCurrentFocus)
            pending.expectedCurrentFocus->fence = postFence;
        next.pendingFocusTransfer = std::move(pending);
    }
    return true;
}

// The focus commit of a reconciled selection change.
FocusIntent commitSelectionFocus(const State& old, State& next, const Fence& postFence,
                                 const std::optional<SecondaryFocusRequest>& target,
                                 const Context& context) {
    if (preserveSettingsFocusIfNeeded(old, next, postFence))
        return FocusIntent::preserveCurrent();
    next.pendingFocusTransfer.reset();
    // A covering layer holds the focus, so nothing is requested. The stored focus is emptied all
    // the same, since it may name a row that the change has removed.
    if (context.topLayer.kind != SecondaryTopLayer::Kind::none) {
        next.currentFocus.reset();
        return FocusIntent::preserveCurrent();
    }
    next.currentFocus = target;
    return FocusIntent::requestOrClear(target);
}

Reduction applySelectionFallback(const State& state, const Nav& navigation, const Row& row,
                                 Announcement announcement, Presentation presentation,
                                 bool retainFilteredRoute, const Context& context) {
    State next = state;
    std::optional<NavReduction> routeResult;
    const Nav* remaining = &navigation;
    Presentation outgoing = Presentation::none();
    // A selection that is still open has to be closed first. If it was filtered out earlier and is
    // now invalidated, the token matches: the route is closed already, so only the token is
    // dropped and no second closing presentation is sent.
    if (retainFilteredRoute || !tokenMatches(state, navigation, row)) {
        routeResult = closeSelectionRoute(navigation, row);
        if (!routeResult->outcome.isApplied())
            return mapNavigationFailure(state, *routeResult, context);
        next.filteredRouteToken =
            retainFilteredRoute
                ? makeFilteredRouteToken(navigation, row, routeResult->state.currentFence())
                : std::nullopt;
        // `remaining` points into `routeResult` from here on, so it must not be used after the
        // move in the return below.
        remaining = &routeResult->state;
        outgoing = std::move(presentation);
    } else {
        next.filteredRouteToken.reset();
    }
    const auto postFence = remaining->currentFence();
    // Closing a passport can leave no destination; the row's own primary view and rail are then
    // the expected place.
    const auto surface = surfaceFor(remaining->activeDestination).value_or(defaultSurface(row));
    const auto rail = railFor(remaining->activeDestination).value_or(defaultRail(row));
    // The row is leaving the list, so it is excluded and another row fitting the surface is
    // accepted.
    const auto target = resolveFallback(context.focus, postFence, std::nullopt,
                                        RowPolicy::nearestCompatible(row), surface, rail);
    const auto intent = commitSelectionFocus(state, next, postFence, target, context);
    return applied(std::move(next), std::move(routeResult), Effect::of(EK::reconciledSelection),
                   intent, std::move(announcement), std::move(outgoing), context);
}

// Both kinds of agent row share one scope, while extensions have a scope for each tab.
SecondarySelectionFocusScope selectionScope(const SecondarySelectionFocusChange& change) {
    switch (change.row.kind) {
        case Row::Kind::agentInstallation:
        case Row::Kind::agentUsageSummary:
            return SecondarySelectionFocusScope::agents();
        case Row::Kind::connector:
            return SecondarySelectionFocusScope::connectors();
        case Row::Kind::extensionSelection:
            return SecondarySelectionFocusScope::extensions(change.row.extension->tab());
    }
    return SecondarySelectionFocusScope::connectors();
}

bool isRelevant(const SecondarySelectionFocusChange& change, const State& state,
                const Nav& navigation) {
    using CK = SecondarySelectionFocusChange::Kind;
    const auto& row = change.row;
    const auto& active = navigation.activeDestination;
    // With a list open and nothing selected, a restored row is accepted as it is, while an
    // invalidated one needs the token that shows it was filtered out earlier.
    const bool restoredOrMatched =
        change.kind == CK::restored ||
        (change.kind == CK::invalidated && tokenMatches(state, navigation, row));
    const bool matchedOnly = (change.kind == CK::restored || change.kind == CK::invalidated) &&
                             tokenMatches(state, navigation, row);
    if (active) {
        // An open passport settles the question: only events about its own agent matter.
        if (row.isAgentRow() && active->asAgentPassport())
            return active->asAgentPassport()->agentInstallationID == *row.agentID;
        if (row.kind == Row::Kind::connector && active->asConnectors()) {
            const auto& selected = active->asConnectors()->selectedConnectorID;
            // An existing selection must be the row of the event; a change to some other connector
            // is not relevant.
            return selected ? *selected == *row.connectorID : restoredOrMatched;
        }
        if (row.kind == Row::Kind::extensionSelection && active->asExtensions()) {
            const auto& destination = active->asExtensions()->destination;
            if (destination.tab() != row.extension->tab())
                return false;
            return destination.selection() ? *destination.selection() == *row.extension
                                           : restoredOrMatched;
        }
    }
    // No open page fits the row. This is the usual case for an agent whose passport was closed by
    // a filter: the token alone ties a later restore or invalidation to it.
    return matchedOnly;
}

Reduction reconcileSelection(const State& state, const Nav& navigation,
                             const SecondarySelectionFocusEvent& event,
                             const SecondarySelectionFocusFence& current, const Context& context) {
    using CK = SecondarySelectionFocusChange::Kind;
    const auto& tenant = navigation.tenant;
    // `validate` has checked the command's fence, but the event brings fences of its own from the
    // time the change was worked out, so they are compared separately, workspace before mount.
    if (event.routeFence.tenant.workspaceID != tenant.workspaceID)
        return rejectedPlain(state, RK::wrongTenant, context);
    if (event.routeFence.tenant.mountGeneration != tenant.mountGeneration)
        return rejectedPlain(state, RK::staleMountGeneration, context);
    if (event.selectionFence.tenant.workspaceID != tenant.workspaceID ||
        current.tenant.workspaceID != tenant.workspaceID)
        return rejectedPlain(state, RK::wrongTenant, context);
    if (event.selectionFence.tenant.mountGeneration != tenant.mountGeneration ||
        current.tenant.mountGeneration != tenant.mountGeneration)
        return rejectedPlain(state, RK::staleMountGeneration, context);
    // The event's scope must follow from its row and equal the current one. An extension row on
    // one tab with a fence for another tab is refused.
    if (!(event.selectionFence.scope == selectionScope(event.change)) ||
        !(current.scope == event.selectionFence.scope))
        return rejectedPlain(state, RK::selectionContextMismatch, context);
    // Another selection change has taken place since this event was made, so its verdict no longer
    // applies.
    if (current.generation != event.selectionFence.generation)
        return rejectedPlain(state, RK::staleSelectionGeneration, context);
    if (event.routeFence.routeGeneration != navigation.routeGeneration)
        return rejectedPlain(state, RK::staleRouteGeneration, context);
    if (!isRelevant(event.change, state, navigation))
        return rejectedPlain(state, RK::selectionContextMismatch, context);

    const auto& row = event.change.row;
    switch (event.change.kind) {
        case CK::preserved:
            return unchangedPlain(state, NK::selectionPreserved, context);
        case CK::temporarilyFiltered:
            // The `true` keeps a token, so the selection can be reopened when the filter is
            // lifted; the invalidated case below passes `false` and keeps none.
            return applySelectionFallback(
                state, navigation, row,
                Announcement::ofRow(Announcement::Kind::selectionFiltered, row),
                Presentation::closeDetail(row), true, context);
        case CK::invalidated:
            return applySelectionFallback(
                state, navigation, row,
                Announcement::selectionInvalidated(row, *event.change.reason),
                Presentation::closeDetail(row), false, context);
        case CK::restored:
            break;
    }
    // Tested on the incoming state, before the token is dropped from `next`.
    const bool matched = tokenMatches(state, navigation, row);
    auto restoring = restoreSelectionRoute(navigation, row, state);
    if (restoring && !restoring->outcome.isApplied())
        return mapNavigationFailure(state, *restoring, context);
    // A token promised a way back but the route could not be reopened, so the restore is refused
    // rather than announced. Without a token and without a route step, the event goes on: the row
    // may simply be selected still.
    if (!restoring && matched)
        return rejectedPlain(state, RK::selectionContextMismatch, context);
    // Refers into `restoring` when the route was reopened, so it is last used before the move in
    // the return.
    const Nav& after = restoring ? restoring->state : navigation;
    State next = state;
    next.filteredRouteToken.reset();
    const auto postFence = after.currentFence();
    // The restored row itself is wanted; if the snapshot does not offer it, focus goes to the
    // surface's default or the rail, not to a neighbouring row.
    const auto target =
        resolveFallback(context.focus, postFence, std::nullopt, RowPolicy::exact(row),
                        surfaceFor(after.activeDestination).value_or(defaultSurface(row)),
                        railFor(after.activeDestination).value_or(defaultRail(row)));
    const auto intent = commitSelectionFocus(state, next, postFence, target, context);
    return applied(std::move(next), std::move(restoring), Effect::of(EK::reconciledSelection),
                   intent, Announcement::ofRow(Announcement::Kind::selectionRestored, row),
                   Presentation::none(), context);
}

// ---- settings hand-off and return ------------------------------------------------------------

Reduction handoffToSettings(const State& state, const Nav& navigation,
                            const Command::HandoffToSettings& command, const Context& context) {
    // The way back has to name a destination, so settings cannot be handed off to from a primary
    // view by this route.
    if (!navigation.activeDestination)
        return rejectedPlain(state, RK::settingsReturnMismatch, context);
    const auto routeFence = navigation.currentFence();
    // Keeps the route's fence and destination as they are now; `settingsBackToApp` compares both
    // with the route it finds.
    SecondarySettingsReturnToken token{routeFence, *navigation.activeDestination,
                                       command.scrollAnchor, command.focusControlID};
    // Hand-offs do not stack: a second one overwrites the first and its return token, and only the
    // effect tells the two cases apart.
    const auto effect = state.settingsHandoff ? EK::replacedSettingsHandoff : EK::openedSettings;
    State next = state;
    next.filteredRouteToken.reset();
    const auto content = SecondaryReadyContent::settings(command.destination);
    // Focus stays where it is until the settings content reports ready. The present focus is
    // stored as the expected one, so focus moves into settings only if the user has not gone
    // elsewhere.
    next.pendingFocusTransfer = SecondaryPendingFocusTransfer{
        command.readinessID, routeFence,         content,
        heading(content),    state.currentFocus, Announcement::settingsOpened(command.destination)};
    next.settingsHandoff = SecondarySettingsHandoff{command.destination, std::move(token)};
    return applied(std::move(next), std::nullopt, Effect::of(effect),
                   FocusIntent::preserveCurrent(), Announcement{},
                   Presentation::presentSettings(command.destination), context);
}

// The last route step, with the primary view it arrived at; `primary` is empty if a step failed or
// the last one did not end in a primary view.
struct PrimaryNavigationReturn {
    NavReduction reduction;
    std::optional<Primary> primary;
};

std::optional<Primary> returnedPrimary(const SecondaryNavigationOutcome& outcome) {
    const auto* effect = outcome.effect();
    if (!effect || effect->kind != SecondaryNavigationEffect::Kind::returned)
        return std::nullopt;
    if (const auto* fallback = effect->resolution->asFallback())
        return *fallback;
    // A resolution is either a fallback or a token, so with the fallback ruled out the token is
    // there. A secondary origin gives no primary.
    if (const auto* p = effect->resolution->asToken()->origin.asPrimary())
        return *p;
    return std::nullopt;
}

std::optional<PrimaryNavigationReturn> returnNavigationToPrimary(const Nav& navigation) {
    // Nothing is open, so the route is at a primary view already and needs no step.
    if (!navigation.activeDestination)
        return std::nullopt;
    // The most steps that closing everything can take: one for the root, one more if it was opened
    // from another secondary page, and one more if a pending request has to be cancelled first. A
    // pending request over a passport opened from connectors gives 3.
    std::uint64_t budget =
        navigation.returnToken && navigation.returnToken->origin.asSecondary() ? 2 : 1;
    if (navigation.pendingRequest)
        ++budget;
    // Refused up front, so the route is never left half unwound.
    if (kLargestGeneration - navigation.routeGeneration.rawValue < budget)
        return PrimaryNavigationReturn{
            {navigation, SecondaryNavigationOutcome::rejected(
                             SecondaryNavigationRejection::generationExhausted)},
            std::nullopt};
    std::optional<NavReduction> last;
    Nav current = navigation;
    for (std::uint64_t step = 0; step < budget; ++step) {
        // Each step starts from the state the last one returned and uses that state's own fence.
        last = reduceRoute(current, NavAction::unwind(SecondaryUnwindAction::closeRoot));
        if (!last->outcome.isApplied())
            return PrimaryNavigationReturn{*last, std::nullopt};
        current = last->state;
        if (!current.activeDestination)
            break;
    }
    // The budget is at least 1, so `last` has a value here. A destination may still be open after
    // the final step; the caller checks for that.
    return PrimaryNavigationReturn{*last, returnedPrimary(last->outcome)};
}

Back backDestinationFor(const Destination& destination, const Nav& navigation) {
    // The nearest way back comes first: out of a detail or usage page, then to the origin in this
    // tenant's return token, then to the primary view that the destination belongs to.
    if (auto nested = backDestinationFrom(std::optional(destination)))
        return *nested;
    if (navigation.returnToken && navigation.returnToken->tenant == navigation.tenant)
        return backDestinationFrom(navigation.returnToken->origin);
    return Back::primary(destination.asAgentPassport() ? Primary::agents() : Primary::files());
}

Reduction invalidSettingsReturn(const State& next, const Nav& navigation,
                                const SecondarySettingsReturnToken& token,
                                SecondarySettingsReturnFailure reason, const Context& context) {
    // Losing membership ends the tenant as a whole, so there is no page to go back to. The
    // announcement is replaced afterwards, as `invalidateTenant` gives an empty one.
    if (reason == SecondarySettingsReturnFailure::membershipRevoked) {
        auto reduction = invalidateTenant(next, navigation, navigation.currentFence(), context);
        reduction.announcementIntent = Announcement::settingsReturnUnavailable(reason);
        return reduction;
    }
    auto ret = returnNavigationToPrimary(navigation);
    if (ret && !ret->reduction.outcome.isApplied())
        return mapNavigationFailure(next, ret->reduction, context);
    // With no route step the incoming route is used; otherwise this refers into `ret`, which is
    // why `route` below is a copy.
    const Nav& after = ret ? ret->reduction.state : navigation;
    if (after.activeDestination)
        return rejectedPlain(next, RK::settingsReturnMismatch, context);
    // Prefers the primary view the route really returned to; without one, it is derived from the
    // destination remembered at the hand-off.
    const Primary primary =
        ret && ret->primary
            ? *ret->primary
            : (token.destination.asAgentPassport() ? Primary::agents() : Primary::files());
    // The remembered page is gone, so neither its opener nor a row is looked for, only the primary
    // view's default and its rail.
    const auto request =
        resolveFallback(context.focus, after.currentFence(), std::nullopt, RowPolicy::none(),
                        Surface::primary(primary), railOfPrimary(primary));
    State result = next;
    result.currentFocus = request;
    std::optional<NavReduction> route;
    if (ret)
        route = ret->reduction;
    return applied(std::move(result), std::move(route), Effect::of(EK::returnedToPrimary),
                   FocusIntent::requestOrClear(request),
                   Announcement::settingsReturnUnavailable(reason),
                   Presentation::returnToPrimary(primary), context);
}

Reduction settingsBackToApp(const State& state, const Nav& navigation,
                            const SecondarySettingsReturnValidation& validation,
                            const Context& context) {
    if (!state.settingsHandoff)
        return unchangedPlain(state, NK::noSettingsReturn, context);
    // Copied, so that `token` stays valid while the hand-off is cleared from `next`.
    const auto handoff = *state.settingsHandoff;
    const auto& token = handoff.returnToken;
    // Every answer from here on consumes the hand-off.
    State next = state;
    next.settingsHandoff.reset();
    next.pendingFocusTransfer.reset();
    // The route may have moved while settings was open, since a selection change is still
    // reconciled then. Another generation or destination means that the remembered page is not the
    // one now beneath.
    const bool routeMatches =
        token.routeFence.tenant.workspaceID == navigation.tenant.workspaceID &&
        token.routeFence.tenant.mountGeneration == navigation.tenant.mountGeneration &&
        token.routeFence.routeGeneration == navigation.routeGeneration &&
        navigation.activeDestination && *navigation.activeDestination == token.destination;
    if (const auto* failure = std::get_if<SecondarySettingsReturnFailure>(&validation.value))
        return invalidSettingsReturn(next, navigation, token, *failure, context);
    // The validation holds either a failure or a destination, and the failure has been dealt with.
    // The validated destination and the current route must both agree with the token.
    const auto& destination = std::get<Destination>(validation.value);
    if (!routeMatches || !(destination == token.destination))
        return invalidSettingsReturn(next, navigation, token,
                                     SecondarySettingsReturnFailure::routeChanged, context);
    // The selected item is the first choice for a row. A list without a selection falls back on
    // the row it was scrolled to, if the scroll anchor is a row.
    auto sourceRow = rootSourceRow(token.destination);
    if (!sourceRow && token.scrollAnchor && token.scrollAnchor->asRow())
        sourceRow = *token.scrollAnchor->asRow();
    // The route has not moved, so the current fence still holds. The control that led to settings
    // is tried first, then the row, then the page's heading or list, then the rail.
    const auto request = resolveFallback(context.focus, navigation.currentFence(),
                                         token.focusControlID, RowPolicy::exactOrNone(sourceRow),
                                         surfaceFor(token.destination), railFor(token.destination));
    next.currentFocus = request;
    return applied(
        std::move(next), std::nullopt, Effect::of(EK::returnedFromSettings),
        FocusIntent::requestOrClear(request),
        Announcement::settingsReturned(handoff.destination, token.destination,
                                       backDestinationFor(token.destination, navigation)),
        Presentation::restoreSecondary(token.destination, token.scrollAnchor), context);
}

}  // namespace

std::optional<SecondaryFocusSurface> SecondaryNavigationFocusReducer::surface(
    const std::optional<SecondaryDestination>& destination) {
    return surfaceFor(destination);
}

std::optional<SecondaryPrimaryRailControl> SecondaryNavigationFocusReducer::rail(
    const std::optional<SecondaryDestination>& destination) {
    return railFor(destination);
}

SecondaryCommandReduction SecondaryNavigationFocusReducer::reduce(
    const SecondaryNavigationFocusState& state, const SecondaryNavigationState& navigation,
    const SecondaryNavigationCommand& command, const SecondaryNavigationFence& fence,
    const SecondaryCommandContext& context) {
    using TK = SecondaryTopLayer::Kind;
    // Handled before the other checks, so it gets through with an out-of-date focus snapshot and
    // also while a dialog or settings is open.
    if (command.is<Command::InvalidateTenant>())
        return invalidateTenant(state, navigation, fence, context);
    if (auto rejection = validate(state, navigation, fence, context))
        return rejectedPlain(state, *rejection, context);

    const bool backOrEscape = command.is<Command::Back>() || command.is<Command::Escape>();
    // The topmost layer has the first claim. Over a dismissible layer, back and escape close that
    // layer and leave the route as it is; a confirmation or workflow lets neither through.
    // Asynchronous results leave the switch and go on to their handlers.
    switch (context.topLayer.kind) {
        case TK::dismissible:
            if (backOrEscape)
                return dismissTransient(state, navigation, *context.topLayer.layer,
                                        *context.topLayer.initiatingControlID, context);
            if (!isAsynchronousLifecycleCommand(command))
                return unchangedPlain(state, NK::transientOwnsCommand, context);
            break;
        case TK::irreversibleConfirmation:
            if (!isAsynchronousLifecycleCommand(command))
                return unchangedPlain(state, NK::irreversibleConfirmationActive, context);
            break;
        case TK::modalWorkflow:
            if (!isAsynchronousLifecycleCommand(command))
                return unchangedPlain(state, NK::modalWorkflowActive, context);
            break;
        case TK::none:
        case TK::settings:
            break;
    }
    // Either sign is enough: a stored hand-off or settings reported as the top layer. This comes
    // after the switch, so a dismissible layer over settings is still closed by back or escape.
    if ((state.settingsHandoff || context.topLayer.kind == TK::settings) &&
        !passesSettingsRule(command))
        return unchangedPlain(state, NK::settingsOwnsCommand, context);

    // The last branch stands for `InvalidateTenant`, which has already returned above. A new
    // command type would fall into it and tear the tenant down, so it needs a branch of its own.
    return std::visit(
        [&](const auto& c) -> Reduction {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Command::Back>)
                return unwindCommand(state, navigation, SecondaryUnwindAction::back, fence,
                                     context);
            else if constexpr (std::is_same_v<T, Command::Escape>)
                return unwindCommand(state, navigation, SecondaryUnwindAction::escape, fence,
                                     context);
            else if constexpr (std::is_same_v<T, Command::CloseRoot>)
                return unwindCommand(state, navigation, SecondaryUnwindAction::closeRoot, fence,
                                     context);
            else if constexpr (std::is_same_v<T, Command::CloseDetail>)
                return unwindCommand(state, navigation, SecondaryUnwindAction::closeDetail, fence,
                                     context);
            else if constexpr (std::is_same_v<T, Command::FocusLocalSearch>)
                return focusLocalSearch(state, navigation, context);
            else if constexpr (std::is_same_v<T, Command::RecordFocusChange>)
                return recordFocusChange(state, c.candidate, context);
            else if constexpr (std::is_same_v<T, Command::MoveRow>)
                return moveRow(state, c, context);
            else if constexpr (std::is_same_v<T, Command::ActivateFocusedRow>)
                return activateFocusedRow(state, navigation, c, fence, context);
            else if constexpr (std::is_same_v<T, Command::ContentReady>)
                return contentReady(state, c.id, context);
            else if constexpr (std::is_same_v<T, Command::ContentFailed>)
                return contentFailed(state, c, context);
            else if constexpr (std::is_same_v<T, Command::ReconcileSelection>)
                return reconcileSelection(state, navigation, c.event, c.currentSelectionFence,
                                          context);
            else if constexpr (std::is_same_v<T, Command::HandoffToSettings>)
                return handoffToSettings(state, navigation, c, context);
            else if constexpr (std::is_same_v<T, Command::SettingsBackToApp>)
                return settingsBackToApp(state, navigation, c.validation, context);
            else
                return invalidateTenant(state, navigation, fence, context);
        },
        command.value);
}

}  // namespace velnor
