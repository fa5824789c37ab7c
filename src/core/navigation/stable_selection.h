/*
 * Reduces user choices and refresh results to the next selection state of one list. The caller
 * takes currentFence from the state, builds an action with a factory and calls reduce, which
 * checks the fence, dispatches on the action's type and returns the next state with an outcome. An
 * applied effect is then translated into separate presentation, focus and announcement intents. A
 * refresh takes two steps: BeginRefresh records the request, and ResolveRefresh must bring back
 * that same request with a fence taken after the first step. Applied actions advance the
 * generation, except for an invalidation at its ceiling, so older fences stop matching.
 */
#pragma once

// The stable selection of a list in the secondary pane: it survives refreshes that still show the
// selected row, hides behind a token while a filter hides the row (and comes back when a later
// refresh shows it again), and is cleared with a reason only when a refresh proves the row gone.
// Generic over the list's scope and the row identity; every action is fenced by the tenant, the
// list's selection generation and, for refreshes, the route of the pane.

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

#include "core/navigation/reduction_outcome.h"
#include "core/navigation/secondary_navigation_identifiers.h"

namespace velnor {

// A type naming one list of a workspace.
template <typename T>
concept StableSelectionScopeIdentity = std::equality_comparable<T> && std::copyable<T> &&
    requires(const T& t) {
    { std::hash<T>{}(t) } -> std::convertible_to<std::size_t>;
};

// A type naming one row of such a list.
template <typename T>
concept StableSelectionIdentity = std::equality_comparable<T> && std::copyable<T> &&
    requires(const T& t) {
    { std::hash<T>{}(t) } -> std::convertible_to<std::size_t>;
};

// Names one list within one mount. The tenant includes the mount generation, so the same scope
// after a remount is a different context and old actions do not fit it.
template <StableSelectionScopeIdentity Scope>
struct StableSelectionContext {
    SecondaryNavigationTenant tenant;
    Scope scope;
    std::size_t hashValue() const { return Hasher().combine(tenant).combine(scope).value(); }
    bool operator==(const StableSelectionContext&) const = default;
};

// A counter that is only compared for equality here. A state starts at 0 by default, and the first
// applied selection makes it 1.
struct StableSelectionGeneration {
    std::uint64_t rawValue = 0;
    static constexpr StableSelectionGeneration initial() { return {0}; }
    std::size_t hashValue() const { return std::hash<std::uint64_t>{}(rawValue); }
    bool operator==(const StableSelectionGeneration&) const = default;
};

// Proof of which state an action was decided on. A fence taken at generation 3 is refused with
// staleSelectionGeneration once a selection has moved the state to 4.
template <StableSelectionScopeIdentity Scope>
struct StableSelectionFence {
    StableSelectionContext<Scope> context;
    StableSelectionGeneration generation;
    std::size_t hashValue() const { return Hasher().combine(context).combine(generation).value(); }
    bool operator==(const StableSelectionFence&) const = default;
};

template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
struct StableSelectionReducer;

// The memory of a selection that a refresh hid behind a filter. Only the reducer makes one.
template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
class StableFilteredSelectionToken {
  public:
    const StableSelectionContext<Scope>& context() const { return context_; }
    const Identity& identity() const { return identity_; }
    StableSelectionGeneration hiddenAtGeneration() const { return hiddenAtGeneration_; }
    std::size_t hashValue() const {
        return Hasher().combine(context_).combine(identity_).combine(hiddenAtGeneration_).value();
    }
    bool operator==(const StableFilteredSelectionToken&) const = default;

  private:
    // The private constructor and this friend leave the reducer as the only place that builds a
    // token from parts. Other code can still copy one it was given.
    friend struct StableSelectionReducer<Scope, Identity>;
    StableFilteredSelectionToken(StableSelectionContext<Scope> context, Identity identity,
                                 StableSelectionGeneration hiddenAt)
        : context_(std::move(context)),
          identity_(std::move(identity)),
          hiddenAtGeneration_(hiddenAt) {}
    StableSelectionContext<Scope> context_;
    Identity identity_;
    // The generation reached by the refresh that first hid the row. It stays as it was while later
    // refreshes keep the row hidden.
    StableSelectionGeneration hiddenAtGeneration_;
};

// A selection is absent, visible or hidden behind a token. Use selectedIdentity for the row that
// is shown as selected and trackedIdentity for the row that is remembered even while hidden.
template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
struct StableSelection {
    using Token = StableFilteredSelectionToken<Scope, Identity>;
    struct None {
        std::size_t hashValue() const { return 0; }
        bool operator==(const None&) const = default;
    };
    struct Selected {
        Identity identity;
        std::size_t hashValue() const { return Hasher().combine(identity).value(); }
        bool operator==(const Selected&) const = default;
    };
    // None comes first so that a default-constructed selection is empty; Token could not take that
    // place because it has no default constructor.
    std::variant<None, Selected, Token> value;

    static StableSelection none() { return {None{}}; }
    static StableSelection selected(Identity identity) { return {Selected{std::move(identity)}}; }
    static StableSelection temporarilyFiltered(Token token) { return {std::move(token)}; }

    bool isNone() const { return std::holds_alternative<None>(value); }
    // Empty for a hidden row as well as for no selection, so choosing a hidden row again is not
    // mistaken for a duplicate.
    std::optional<Identity> selectedIdentity() const {
        if (const auto* s = std::get_if<Selected>(&value))
            return s->identity;
        return std::nullopt;
    }
    const Token* filteredToken() const { return std::get_if<Token>(&value); }
    // Refresh requests carry this value, so a refresh can also be asked about a row that is hidden
    // at the moment. With row A behind a token, selectedIdentity is empty and this returns A.
    std::optional<Identity> trackedIdentity() const {
        if (const auto* s = std::get_if<Selected>(&value))
            return s->identity;
        if (const auto* t = std::get_if<Token>(&value))
            return t->identity();
        return std::nullopt;
    }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const StableSelection&) const = default;
};

enum class StableSelectionInvalidationReason {
    removed,
    revoked,
    quarantined,
    incompatibleWithMountedWorkspace,
    noLongerVisibleToPrincipal
};
// Lists the enumerators by hand; a new reason must be added here too, or code that walks this
// array will miss it.
inline constexpr StableSelectionInvalidationReason kAllStableSelectionInvalidationReasons[] = {
    StableSelectionInvalidationReason::removed, StableSelectionInvalidationReason::revoked,
    StableSelectionInvalidationReason::quarantined,
    StableSelectionInvalidationReason::incompatibleWithMountedWorkspace,
    StableSelectionInvalidationReason::noLongerVisibleToPrincipal};

struct StableSelectionRefreshRequestID {
    Uuid rawValue;
    std::size_t hashValue() const { return std::hash<Uuid>{}(rawValue); }
    bool operator==(const StableSelectionRefreshRequestID&) const = default;
};

// Keep the request unchanged until the refresh ends. The reducer compares all its fields with the
// recorded one, so reusing the id with another identity or route fence does not match.
template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
struct StableSelectionRefreshRequest {
    StableSelectionRefreshRequestID id;
    StableSelectionContext<Scope> context;
    std::optional<Identity> selectedIdentity;  // what the selection tracked when it started
    SecondaryNavigationFence routeFence;       // the pane's route when it started
    std::size_t hashValue() const {
        return Hasher()
            .combine(id)
            .combine(context)
            .combine(selectedIdentity)
            .combine(routeFence)
            .value();
    }
    bool operator==(const StableSelectionRefreshRequest&) const = default;
};

// The refresh in flight as the state records it. Only the reducer makes one.
template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
class StablePendingSelectionRefresh {
  public:
    const StableSelectionRefreshRequest<Scope, Identity>& request() const { return request_; }
    const StableSelectionContext<Scope>& context() const { return context_; }
    StableSelectionGeneration generation() const { return generation_; }
    std::size_t hashValue() const {
        return Hasher().combine(request_).combine(context_).combine(generation_).value();
    }
    bool operator==(const StablePendingSelectionRefresh&) const = default;

  private:
    friend struct StableSelectionReducer<Scope, Identity>;
    StablePendingSelectionRefresh(StableSelectionRefreshRequest<Scope, Identity> request,
                                  StableSelectionContext<Scope> context,
                                  StableSelectionGeneration generation)
        : request_(std::move(request)), context_(std::move(context)), generation_(generation) {}
    StableSelectionRefreshRequest<Scope, Identity> request_;
    StableSelectionContext<Scope> context_;
    // The generation that starting the refresh produced, not the one before it: a refresh begun at
    // 4 is stamped 5.
    StableSelectionGeneration generation_;
};

// What a finished refresh found out about the tracked row.
struct StableSelectionRefreshResolution {
    enum class Kind { visible, temporarilyFiltered, invalidated, noAuthoritativeConclusion };
    Kind kind = Kind::visible;
    StableSelectionInvalidationReason reason = StableSelectionInvalidationReason::removed;

    // The empty braces give the enum's zero value, removed. It is a filler for the kinds that have
    // no reason, and equality and hashing skip it.
    static StableSelectionRefreshResolution visible() { return {Kind::visible, {}}; }
    static StableSelectionRefreshResolution temporarilyFiltered() {
        return {Kind::temporarilyFiltered, {}};
    }
    static StableSelectionRefreshResolution invalidated(StableSelectionInvalidationReason r) {
        return {Kind::invalidated, r};
    }
    static StableSelectionRefreshResolution noAuthoritativeConclusion() {
        return {Kind::noAuthoritativeConclusion, {}};
    }
    // As equality: the reason counts only for an invalidation.
    std::size_t hashValue() const {
        Hasher hasher;
        hasher.combine(kind);
        if (kind == Kind::invalidated)
            hasher.combine(reason);
        return hasher.value();
    }
    bool operator==(const StableSelectionRefreshResolution& other) const {
        return kind == other.kind && (kind != Kind::invalidated || reason == other.reason);
    }
};

// In states that the reducer produces, a pending refresh carries the same generation as the state,
// because other applied actions drop it and a new BeginRefresh stamps it afresh. Setting fields by
// hand can break that match, and ResolveRefresh then answers requestMismatch.
template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
struct StableSelectionState {
    StableSelectionContext<Scope> context;
    StableSelectionGeneration generation;
    StableSelection<Scope, Identity> selection = StableSelection<Scope, Identity>::none();
    std::optional<StablePendingSelectionRefresh<Scope, Identity>> pendingRefresh;
    // Goes from true to false on InvalidateTenant, and no action sets it back. A new mount needs a
    // new state.
    bool isMounted = true;

    // A caller may start from a generation other than 0, for example to continue the numbering of
    // an earlier state so that fences from that state do not match.
    explicit StableSelectionState(
        StableSelectionContext<Scope> context,
        StableSelectionGeneration initial = StableSelectionGeneration::initial())
        : context(std::move(context)), generation(initial) {}

    StableSelectionFence<Scope> currentFence() const { return {context, generation}; }
    bool isRefreshInFlight() const { return pendingRefresh.has_value(); }
    std::size_t hashValue() const {
        return Hasher()
            .combine(context)
            .combine(generation)
            .combine(selection)
            .combine(pendingRefresh)
            .combine(isMounted)
            .value();
    }
    bool operator==(const StableSelectionState&) const = default;
};

template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
struct StableSelectionAction {
    struct Select {
        Identity identity;
        std::size_t hashValue() const { return Hasher().combine(identity).value(); }
        bool operator==(const Select&) const = default;
    };
    struct ClearSelection {
        std::size_t hashValue() const { return 0; }
        bool operator==(const ClearSelection&) const = default;
    };
    // Carries two route fences: the one inside the request says what the refresh was started for,
    // the other where the pane is now. They must be equal for the refresh to begin.
    struct BeginRefresh {
        StableSelectionRefreshRequest<Scope, Identity> request;
        SecondaryNavigationFence currentRouteFence;
        std::size_t hashValue() const {
            return Hasher().combine(request).combine(currentRouteFence).value();
        }
        bool operator==(const BeginRefresh&) const = default;
    };
    // The route fence here is read when the answer arrives. Comparing it with the one in the
    // request shows whether the pane moved on in the meantime.
    struct ResolveRefresh {
        StableSelectionRefreshRequest<Scope, Identity> request;
        StableSelectionRefreshResolution resolution;
        SecondaryNavigationFence currentRouteFence;
        std::size_t hashValue() const {
            return Hasher().combine(request).combine(resolution).combine(currentRouteFence).value();
        }
        bool operator==(const ResolveRefresh&) const = default;
    };
    struct InvalidateTenant {
        std::size_t hashValue() const { return 0; }
        bool operator==(const InvalidateTenant&) const = default;
    };
    std::variant<Select, ClearSelection, BeginRefresh, ResolveRefresh, InvalidateTenant> value;

    static StableSelectionAction select(Identity identity) { return {Select{std::move(identity)}}; }
    static StableSelectionAction clearSelection() { return {ClearSelection{}}; }
    static StableSelectionAction beginRefresh(
        StableSelectionRefreshRequest<Scope, Identity> request,
        SecondaryNavigationFence currentRouteFence) {
        return {BeginRefresh{std::move(request), currentRouteFence}};
    }
    static StableSelectionAction resolveRefresh(
        StableSelectionRefreshRequest<Scope, Identity> request,
        StableSelectionRefreshResolution resolution, SecondaryNavigationFence currentRouteFence) {
        return {ResolveRefresh{std::move(request), resolution, currentRouteFence}};
    }
    static StableSelectionAction invalidateTenant() { return {InvalidateTenant{}}; }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const StableSelectionAction&) const = default;
};

// Only the first failed check is reported. An action with both a wrong scope and an old selection
// generation yields wrongScope, since the context is checked before the generation.
enum class StableSelectionRejection {
    unmountedTenant,
    wrongTenant,
    staleMountGeneration,
    wrongScope,
    staleSelectionGeneration,
    staleRouteGeneration,
    generationExhausted,
    noRefreshInFlight,
    requestMismatch,
    identityMismatch,
    invalidResolution
};

enum class StableSelectionNoChange { duplicateSelection, alreadyClear, duplicateRequest };

template <StableSelectionIdentity Identity>
struct StableSelectionPresentationIntent {
    enum class Kind { none, showDetail, closeDetail, purgeTenantContent };
    Kind kind = Kind::none;
    // For closeDetail this lets the receiver close the detail only if it still shows that row,
    // leaving a detail opened since then alone.
    std::optional<Identity> identity;  // showDetail; closeDetail's expected identity
    std::size_t hashValue() const { return Hasher().combine(kind).combine(identity).value(); }
    bool operator==(const StableSelectionPresentationIntent&) const = default;
};

enum class StableSelectionFocusIntent {
    none,
    preserveCurrentFocus,
    restoreExactSelection,
    nearestSurvivingRowThenSectionHeading,
    discardTenantFocus
};

struct StableSelectionAnnouncementIntent {
    enum class Kind { none, filtered, restored, invalidated };
    Kind kind = Kind::none;
    std::optional<StableSelectionInvalidationReason> reason;  // invalidated
    std::size_t hashValue() const { return Hasher().combine(kind).combine(reason).value(); }
    bool operator==(const StableSelectionAnnouncementIntent&) const = default;
};

template <StableSelectionIdentity Identity>
struct StableSelectionEffect {
    enum class Kind {
        selected,
        clearedSelection,
        beganRefresh,
        replacedRefresh,
        preservedSelection,
        temporarilyFiltered,
        remainedFiltered,
        restoredFilteredSelection,
        invalidatedSelection,
        refreshedWithoutSelection,
        endedWithoutAuthoritativeConclusion,
        invalidatedTenant
    };
    Kind kind = Kind::beganRefresh;
    // For clearedSelection this may be empty too, when the action only dropped a refresh and no
    // row was tracked.
    std::optional<Identity> identity;                         // absent for the payload-free effects
    std::optional<StableSelectionInvalidationReason> reason;  // invalidatedSelection

    // Leaves reason empty, so use invalidatedSelection for that kind; otherwise its announcement
    // would carry no reason.
    static StableSelectionEffect of(Kind kind, std::optional<Identity> identity = std::nullopt) {
        return {kind, std::move(identity), std::nullopt};
    }
    static StableSelectionEffect invalidatedSelection(Identity identity,
                                                      StableSelectionInvalidationReason reason) {
        return {Kind::invalidatedSelection, std::move(identity), reason};
    }

    // Starting or replacing a refresh, keeping a visible selection, staying hidden and ending
    // without a conclusion leave the pane as it is. A new effect kind falls into the default and
    // does nothing here until it gets its own case.
    StableSelectionPresentationIntent<Identity> presentationIntent() const {
        using P = StableSelectionPresentationIntent<Identity>;
        switch (kind) {
            case Kind::selected:
            case Kind::restoredFilteredSelection:
                return {P::Kind::showDetail, identity};
            case Kind::clearedSelection:
                // Clearing may only have cancelled a refresh with no row tracked. There is then no
                // detail to close, so the intent is none.
                return identity ? P{P::Kind::closeDetail, identity} : P{};
            case Kind::temporarilyFiltered:
            case Kind::invalidatedSelection:
                return {P::Kind::closeDetail, identity};
            case Kind::invalidatedTenant:
                return {P::Kind::purgeTenantContent, std::nullopt};
            default:
                return {};
        }
    }
    // Focus moves only when the row under it disappears or comes back. A selection the user just
    // made keeps focus where it is, and clearing one asks for no focus change.
    StableSelectionFocusIntent focusIntent() const {
        switch (kind) {
            case Kind::selected:
            case Kind::preservedSelection:
                return StableSelectionFocusIntent::preserveCurrentFocus;
            case Kind::temporarilyFiltered:
            case Kind::invalidatedSelection:
                return StableSelectionFocusIntent::nearestSurvivingRowThenSectionHeading;
            case Kind::restoredFilteredSelection:
                return StableSelectionFocusIntent::restoreExactSelection;
            case Kind::invalidatedTenant:
                return StableSelectionFocusIntent::discardTenantFocus;
            default:
                return StableSelectionFocusIntent::none;
        }
    }
    // Speaks only of changes that a refresh caused. The user's own selecting and clearing stay
    // silent, as does a refresh that leaves the selection as it was.
    StableSelectionAnnouncementIntent announcementIntent() const {
        using A = StableSelectionAnnouncementIntent;
        switch (kind) {
            case Kind::temporarilyFiltered:
                return {A::Kind::filtered, std::nullopt};
            case Kind::restoredFilteredSelection:
                return {A::Kind::restored, std::nullopt};
            case Kind::invalidatedSelection:
                return {A::Kind::invalidated, reason};
            default:
                return {};
        }
    }
    std::size_t hashValue() const {
        return Hasher().combine(kind).combine(identity).combine(reason).value();
    }
    bool operator==(const StableSelectionEffect&) const = default;
};

template <StableSelectionIdentity Identity>
using StableSelectionOutcome = ReductionOutcome<StableSelectionEffect<Identity>,
                                                StableSelectionNoChange, StableSelectionRejection>;

template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
struct StableSelectionReduction {
    StableSelectionState<Scope, Identity> state;
    StableSelectionOutcome<Identity> outcome;
    std::size_t hashValue() const { return Hasher().combine(state).combine(outcome).value(); }
    bool operator==(const StableSelectionReduction&) const = default;
};

template <StableSelectionScopeIdentity Scope, StableSelectionIdentity Identity>
struct StableSelectionReducer {
    using State = StableSelectionState<Scope, Identity>;
    using Action = StableSelectionAction<Scope, Identity>;
    using Fence = StableSelectionFence<Scope>;
    using Reduction = StableSelectionReduction<Scope, Identity>;
    using Effect = StableSelectionEffect<Identity>;
    using Outcome = StableSelectionOutcome<Identity>;
    using Selection = StableSelection<Scope, Identity>;
    using Request = StableSelectionRefreshRequest<Scope, Identity>;
    using R = StableSelectionRejection;
    using EK = typename Effect::Kind;

    // Total: every input yields a reduction. A reduction that is not applied holds the input.
    static Reduction reduce(const State& state, const Action& action, const Fence& fence) {
        // Handled before validate because ending the mount must work even with an old selection
        // generation; invalidateTenant makes its own, looser check.
        if (std::holds_alternative<typename Action::InvalidateTenant>(action.value))
            return invalidateTenant(state, fence);
        if (auto rejection = validate(state, fence))
            return rejected(state, *rejection);
        // Overload resolution picks the dispatch for the alternative held. Each alternative of the
        // action needs an overload, or this line does not compile.
        return std::visit([&](const auto& a) { return dispatch(state, a); }, action.value);
    }

  private:
    static Reduction rejected(const State& state, R reason) {
        return {state, Outcome::rejected(reason)};
    }
    static Reduction unchanged(const State& state, StableSelectionNoChange reason) {
        return {state, Outcome::unchanged(reason)};
    }
    // Tested before the generation is raised, so the counter never passes its ceiling. Wrapping
    // round would let very old fences match again.
    static bool exhausted(const State& state) {
        return state.generation.rawValue == kLargestGeneration;
    }
    // Copies the whole state, pending refresh included, and raises only the generation. Callers
    // rule out exhaustion first and then reset or replace the refresh, whose stamp no longer fits.
    static State advanced(const State& state) {
        State next = state;
        ++next.generation.rawValue;
        return next;
    }

    // The workspace is compared first because mount generations mean something only within one
    // workspace. Generation 2 of another workspace is wrongTenant, not a stale mount.
    static std::optional<R> tenantCheck(const SecondaryNavigationTenant& given,
                                        const SecondaryNavigationTenant& own) {
        if (given.workspaceID != own.workspaceID)
            return R::wrongTenant;
        if (given.mountGeneration != own.mountGeneration)
            return R::staleMountGeneration;
        return std::nullopt;
    }

    static std::optional<R> contextCheck(const StableSelectionContext<Scope>& given,
                                         const StableSelectionContext<Scope>& own) {
        if (auto r = tenantCheck(given.tenant, own.tenant))
            return r;
        if (!(given.scope == own.scope))
            return R::wrongScope;
        return std::nullopt;
    }

    static std::optional<R> validate(const State& state, const Fence& fence) {
        // An ended mount is reported before any fence mismatch, so a late action learns the real
        // cause whatever fence it brings.
        if (!state.isMounted)
            return R::unmountedTenant;
        if (auto r = contextCheck(fence.context, state.context))
            return r;
        if (fence.generation != state.generation)
            return R::staleSelectionGeneration;
        return std::nullopt;
    }

    static Reduction dispatch(const State& state, const typename Action::Select& a) {
        const auto selected = state.selection.selectedIdentity();
        // Choosing the selected row again counts as a duplicate only when no refresh is running.
        // With one in flight the action applies, because it also cancels that refresh.
        if (selected && *selected == a.identity && !state.isRefreshInFlight())
            return unchanged(state, StableSelectionNoChange::duplicateSelection);
        if (exhausted(state))
            return rejected(state, R::generationExhausted);
        State next = advanced(state);
        next.selection = Selection::selected(a.identity);
        // A choice by the user overrides a refresh that was started for the earlier selection. Its
        // late answer finds nothing pending and cannot undo the choice.
        next.pendingRefresh.reset();
        return {std::move(next), Outcome::applied(Effect::of(EK::selected, a.identity))};
    }

    static Reduction dispatch(const State& state, const typename Action::ClearSelection&) {
        // With nothing selected but a refresh in flight there is still something to clear, so the
        // action goes on and drops the refresh.
        if (state.selection.isNone() && !state.isRefreshInFlight())
            return unchanged(state, StableSelectionNoChange::alreadyClear);
        if (exhausted(state))
            return rejected(state, R::generationExhausted);
        State next = advanced(state);
        // Read from the input state and not from next, and tracked instead of selected, so that
        // clearing a hidden row still names that row in the effect.
        const auto tracked = state.selection.trackedIdentity();
        next.selection = Selection::none();
        next.pendingRefresh.reset();
        return {std::move(next), Outcome::applied(Effect::of(EK::clearedSelection, tracked))};
    }

    static Reduction dispatch(const State& state, const typename Action::BeginRefresh& a) {
        const auto& request = a.request;
        if (auto r = contextCheck(request.context, state.context))
            return rejected(state, *r);
        if (auto r = tenantCheck(a.currentRouteFence.tenant, state.context.tenant))
            return rejected(state, *r);
        if (auto r = tenantCheck(request.routeFence.tenant, state.context.tenant))
            return rejected(state, *r);
        // The tenants were compared above, so a difference that remains lies in the route
        // generation: the pane moved between building the request and starting it.
        if (request.routeFence != a.currentRouteFence)
            return rejected(state, R::staleRouteGeneration);
        // The request must ask about the row tracked now, hidden or not. A request without an
        // identity fits only when nothing is tracked.
        if (request.selectedIdentity != state.selection.trackedIdentity())
            return rejected(state, R::identityMismatch);
        // The same id with the same content is a harmless repeat, while the same id with other
        // content is a conflict. This runs before the exhaustion test, so a repeat at the largest
        // generation is still reported as unchanged.
        if (state.pendingRefresh && state.pendingRefresh->request().id == request.id) {
            if (state.pendingRefresh->request() == request)
                return unchanged(state, StableSelectionNoChange::duplicateRequest);
            return rejected(state, R::requestMismatch);
        }
        if (exhausted(state))
            return rejected(state, R::generationExhausted);
        State next = advanced(state);
        // Stamped with the advanced generation so that it equals the new state's own. From
        // generation 4, both the state and the refresh read 5, and the resolving action needs a
        // fence at 5.
        next.pendingRefresh =
            StablePendingSelectionRefresh<Scope, Identity>(request, state.context, next.generation);
        // Looks at the input state, since next already holds the new refresh and would always
        // report a replacement.
        const auto kind = state.isRefreshInFlight() ? EK::replacedRefresh : EK::beganRefresh;
        return {std::move(next), Outcome::applied(Effect::of(kind))};
    }

    static Reduction dispatch(const State& state, const typename Action::ResolveRefresh& a) {
        using RK = StableSelectionRefreshResolution::Kind;
        if (!state.pendingRefresh)
            return rejected(state, R::noRefreshInFlight);
        const auto& pending = *state.pendingRefresh;
        // The answer must belong to the refresh recorded now. After request B replaces request A,
        // A's answer stops here even when it comes with a current selection fence.
        if (!(pending.request() == a.request) || !(pending.context() == state.context) ||
            pending.generation() != state.generation)
            return rejected(state, R::requestMismatch);
        if (auto r = tenantCheck(a.currentRouteFence.tenant, state.context.tenant))
            return rejected(state, *r);
        // If the pane navigated while the refresh ran, the result is refused and the refresh stays
        // pending, as a rejection keeps the input state. A new BeginRefresh can replace it, and
        // selecting or clearing drops it.
        if (a.currentRouteFence != a.request.routeFence)
            return rejected(state, R::staleRouteGeneration);
        // From here on the request's identity equals the tracked one, which the cases below rely
        // on when they use it to name the row.
        if (a.request.selectedIdentity != state.selection.trackedIdentity())
            return rejected(state, R::identityMismatch);
        if (pending.generation().rawValue == kLargestGeneration)
            return rejected(state, R::generationExhausted);

        State next = state;
        // The stamp equals the state's generation by now, so this is a normal step of one. A
        // refresh begun at 4 was stamped 5, and resolving it gives 6.
        next.generation.rawValue = pending.generation().rawValue + 1;
        next.pendingRefresh.reset();
        const auto selected = state.selection.selectedIdentity();
        // Points into the input state, so replacing next.selection below does not disturb the
        // identity it refers to.
        const auto* token = state.selection.filteredToken();
        switch (a.resolution.kind) {
            case RK::visible:
                if (selected)
                    return {std::move(next),
                            Outcome::applied(Effect::of(EK::preservedSelection, selected))};
                // The hidden row is visible again, so the token's identity becomes an ordinary
                // selection and the token is gone.
                if (token) {
                    next.selection = Selection::selected(token->identity());
                    return {std::move(next),
                            Outcome::applied(
                                Effect::of(EK::restoredFilteredSelection, token->identity()))};
                }
                return {std::move(next),
                        Outcome::applied(Effect::of(EK::refreshedWithoutSelection))};
            case RK::temporarilyFiltered: {
                // Only a tracked row can be hidden. If the list had no selection when the refresh
                // began, this answer makes no sense and the input state, with its pending refresh,
                // is returned.
                if (!a.request.selectedIdentity || (!selected && !token))
                    return rejected(state, R::invalidResolution);
                const auto& identity = *a.request.selectedIdentity;
                if (selected) {
                    // The token remembers the generation after this step. If resolving moves the
                    // state from 5 to 6, the row is recorded as hidden at 6.
                    next.selection = Selection::temporarilyFiltered(
                        StableFilteredSelectionToken<Scope, Identity>(state.context, identity,
                                                                      next.generation));
                    return {std::move(next),
                            Outcome::applied(Effect::of(EK::temporarilyFiltered, identity))};
                }
                // The copied state keeps its existing token, so a row hidden at 6 still says 6
                // after further refreshes have moved the state to 8.
                return {std::move(next),
                        Outcome::applied(Effect::of(EK::remainedFiltered, identity))};
            }
            case RK::invalidated: {
                // A refresh that began with no tracked row has nothing to invalidate. Returning
                // here also protects the dereference below.
                if (!a.request.selectedIdentity)
                    return rejected(state, R::invalidResolution);
                // Applies to visible and hidden rows alike. The token goes as well, so a later
                // refresh cannot bring the row back.
                next.selection = Selection::none();
                return {std::move(next), Outcome::applied(Effect::invalidatedSelection(
                                             *a.request.selectedIdentity, a.resolution.reason))};
            }
            // The refresh ends and the generation advances, but the selection or token stays,
            // because an unclear answer proves nothing about the row.
            case RK::noAuthoritativeConclusion:
                return {std::move(next),
                        Outcome::applied(Effect::of(EK::endedWithoutAuthoritativeConclusion))};
        }
        // Reached only when kind holds a value outside its enumerators. The partly built next is
        // dropped and the input returned.
        return rejected(state, R::invalidResolution);
    }

    // Present because std::visit needs an overload for every alternative.
    static Reduction dispatch(const State& state, const typename Action::InvalidateTenant&) {
        return rejected(state, R::invalidResolution);  // never reached: handled before the checks
    }

    // Checks the mount and the context but not the selection generation, so teardown succeeds with
    // a fence from before the last selection. A second call is rejected as unmounted.
    static Reduction invalidateTenant(const State& state, const Fence& fence) {
        if (!state.isMounted)
            return rejected(state, R::unmountedTenant);
        if (auto r = contextCheck(fence.context, state.context))
            return rejected(state, *r);
        State next = state;
        next.selection = Selection::none();
        next.pendingRefresh.reset();
        next.isMounted = false;
        // At the ceiling the generation stays put where other actions would be rejected. That is
        // enough here, because isMounted is now false and validate refuses later actions before it
        // compares generations.
        if (!exhausted(state))
            ++next.generation.rawValue;
        return {std::move(next), Outcome::applied(Effect::of(EK::invalidatedTenant))};
    }
};

}  // namespace velnor
