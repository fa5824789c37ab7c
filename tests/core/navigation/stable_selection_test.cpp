/*
 * Drives the reducer that keeps a list's selection stable while its rows are refreshed, here with
 * connector identities. A refresh takes two steps: beginning it records the request, and resolving
 * it says whether the tracked row is visible, filtered out or gone. Two fences guard this: the
 * list's own, with the selection generation, and the route's, which shows whether the pane has
 * moved in the meantime. The fixture carries the state from step to step, and tests that need an
 * old or foreign fence call the reducer directly.
 */
#include "core/navigation/stable_selection.h"

#include <gtest/gtest.h>

#include "tests/core/navigation/navigation_test_support.h"

namespace velnor {
namespace {

using namespace navigation_test;

// The tests need one scope for the list and a second to provoke scope mismatches.
enum class ListScope { connectors, extensions };
using Reducer = StableSelectionReducer<ListScope, ConnectorID>;
using State = Reducer::State;
using Action = Reducer::Action;
using Request = Reducer::Request;
using EK = Reducer::EK;
using R = StableSelectionRejection;
using Resolution = StableSelectionRefreshResolution;

class StableSelectionTest : public ::testing::Test {
  protected:
    StableSelectionContext<ListScope> context{tenant(), ListScope::connectors};
    State state{context};
    // The route generation stays at 4 while the selection generation counts up from 0, so the two
    // counters are separate.
    SecondaryNavigationFence route{tenant(), {4}};
    const ConnectorID a = connector("a");
    const ConnectorID b = connector("b");

    // The list fence is read from the current state and therefore matches. Nothing is compared on
    // a refusal here, so tests that need an untouched state check that themselves.
    Reducer::Reduction run(const Action& action) {
        auto reduction = Reducer::reduce(state, action, state.currentFence());
        state = reduction.state;
        return reduction;
    }
    // The request records what the list tracked when it was made. Equal numbers give equal ids, as
    // the number is the last byte of the UUID.
    Request request(int n, std::optional<ConnectorID> selected) {
        Uuid::Bytes bytes{};
        bytes[15] = static_cast<std::uint8_t>(n);
        return {{Uuid(bytes)}, context, std::move(selected), route};
    }
    // Applied and unchanged outcomes both give an empty optional, so an empty result does not
    // prove that a change was made.
    static std::optional<R> rejection(const Reducer::Reduction& r) {
        return r.outcome.rejection() ? std::optional(*r.outcome.rejection()) : std::nullopt;
    }
};

TEST_F(StableSelectionTest, SelectAndDuplicate) {
    auto first = run(Action::select(a));
    EXPECT_EQ(*first.outcome.effect(), StableSelectionEffect<ConnectorID>::of(EK::selected, a));
    EXPECT_EQ(state.generation.rawValue, 1u);
    auto again = run(Action::select(a));
    EXPECT_EQ(again.outcome,
              Reducer::Outcome::unchanged(StableSelectionNoChange::duplicateSelection));
    // A repeated selection must not use up a generation, or fences already handed out would go
    // stale for nothing.
    EXPECT_EQ(state.generation.rawValue, 1u);
}

TEST_F(StableSelectionTest, FenceChecksRunInOrderAndLeaveTheStateUntouched) {
    // Selecting first moves the generation to 1, so the rows below can try 0 as older and 2 as
    // newer.
    run(Action::select(a));
    const State before = state;
    auto unmounted = before;
    unmounted.isMounted = false;
    struct Row {
        const char* name;
        State state;
        StableSelectionFence<ListScope> fence;
        R expected;
    };
    const auto fence = before.currentFence();
    auto otherWorkspace = fence;
    otherWorkspace.context.tenant = tenant(2, 9);  // also stale mount: workspace comes first
    auto olderMount = fence;
    olderMount.context.tenant.mountGeneration = 0;
    auto newerMount = fence;
    newerMount.context.tenant.mountGeneration = 2;
    auto otherScope = fence;
    otherScope.context.scope = ListScope::extensions;
    auto older = fence;
    older.generation.rawValue = 0;
    auto newer = fence;
    newer.generation.rawValue = 2;
    // This fence has the wrong workspace and mount as well, yet the unmounted state must be
    // reported first.
    auto unmountedOther = otherWorkspace;
    const Row rows[] = {
        {"unmounted first", unmounted, unmountedOther, R::unmountedTenant},
        {"workspace", before, otherWorkspace, R::wrongTenant},
        {"older mount", before, olderMount, R::staleMountGeneration},
        {"newer mount", before, newerMount, R::staleMountGeneration},
        {"scope", before, otherScope, R::wrongScope},
        {"older generation", before, older, R::staleSelectionGeneration},
        {"newer generation", before, newer, R::staleSelectionGeneration},
    };
    for (const auto& row : rows) {
        // Selecting another row would apply under a matching fence, so the refusal comes from the
        // fence or the mount flag.
        auto reduction = Reducer::reduce(row.state, Action::select(b), row.fence);
        EXPECT_EQ(rejection(reduction), row.expected) << row.name;
        EXPECT_EQ(reduction.state, row.state) << row.name;
    }
}

TEST_F(StableSelectionTest, SelectingWhileARefreshRunsDropsIt) {
    run(Action::select(a));
    const auto req = request(1, a);
    ASSERT_TRUE(run(Action::beginRefresh(req, route)).outcome.isApplied());
    // Selecting the same row is normally a duplicate. With a refresh running it applies, because
    // it drops that refresh.
    EXPECT_TRUE(run(Action::select(a)).outcome.isApplied());
    EXPECT_FALSE(state.isRefreshInFlight());
    // The helper supplies a current list fence, so the late result is refused for the missing
    // refresh and not for a stale generation.
    EXPECT_EQ(rejection(run(Action::resolveRefresh(req, Resolution::visible(), route))),
              R::noRefreshInFlight);
}

TEST_F(StableSelectionTest, ClearSelection) {
    EXPECT_EQ(run(Action::clearSelection()).outcome,
              Reducer::Outcome::unchanged(StableSelectionNoChange::alreadyClear));
    // Nothing is selected, but the running refresh gives clearSelection something to drop, so this
    // time it applies instead of reporting that the list is already clear.
    ASSERT_TRUE(run(Action::beginRefresh(request(1, std::nullopt), route)).outcome.isApplied());
    auto cleared = run(Action::clearSelection());
    EXPECT_EQ(*cleared.outcome.effect(),
              StableSelectionEffect<ConnectorID>::of(EK::clearedSelection, std::nullopt));
    EXPECT_FALSE(state.isRefreshInFlight());
    // No row was selected, so no detail has to be closed.
    EXPECT_EQ(cleared.outcome.effect()->presentationIntent().kind,
              StableSelectionPresentationIntent<ConnectorID>::Kind::none);
}

TEST_F(StableSelectionTest, BeginRefreshChecksInOrder) {
    run(Action::select(a));
    const State before = state;
    // Each variant spoils one part of an otherwise valid request, so the expected reason points at
    // one check.
    auto wrongContext = request(1, a);
    wrongContext.context.scope = ListScope::extensions;
    auto staleRequestRoute = request(1, a);
    staleRequestRoute.routeFence.tenant.mountGeneration = 7;
    auto otherRouteGeneration = request(1, a);
    otherRouteGeneration.routeFence.routeGeneration = {5};
    struct Row {
        const char* name;
        Request request;
        SecondaryNavigationFence current;
        R expected;
    };
    // Both the route held in the request and the current route are checked. In the "route moved"
    // row they name generations 5 and 4, so the request belongs to another moment of the pane. In
    // the last row the request claims that nothing is selected while a row is.
    const Row rows[] = {
        {"request scope", wrongContext, route, R::wrongScope},
        {"current route tenant", request(1, a), SecondaryNavigationFence{tenant(2), {4}},
         R::wrongTenant},
        {"request route mount", staleRequestRoute, route, R::staleMountGeneration},
        {"route moved", otherRouteGeneration, route, R::staleRouteGeneration},
        {"identity", request(1, std::nullopt), route, R::identityMismatch},
    };
    for (const auto& row : rows) {
        // Every row is reduced from the same earlier state, so no row depends on another.
        auto reduction = Reducer::reduce(before, Action::beginRefresh(row.request, row.current),
                                         before.currentFence());
        EXPECT_EQ(rejection(reduction), row.expected) << row.name;
        EXPECT_EQ(reduction.state, before) << row.name;
    }
}

TEST_F(StableSelectionTest, RepeatedReplacedAndStaleRefreshes) {
    const auto first = request(1, std::nullopt);
    // Beginning the refresh moves the generation on, so this fence is out of date from then on.
    const auto fenceBefore = state.currentFence();
    EXPECT_EQ(run(Action::beginRefresh(first, route)).outcome.effect()->kind, EK::beganRefresh);
    EXPECT_EQ(run(Action::beginRefresh(first, route)).outcome,
              Reducer::Outcome::unchanged(StableSelectionNoChange::duplicateRequest));
    // The changed route is also passed as the current one, so the route check passes and the
    // reused id alone causes the refusal.
    auto sameIDOtherRoute = first;
    sameIDOtherRoute.routeFence.routeGeneration = {9};
    EXPECT_EQ(rejection(run(Action::beginRefresh(sameIDOtherRoute, sameIDOtherRoute.routeFence))),
              R::requestMismatch);
    // A result sent with the fence read before the refresh began is stale.
    EXPECT_EQ(rejection(Reducer::reduce(
                  state, Action::resolveRefresh(first, Resolution::visible(), route), fenceBefore)),
              R::staleSelectionGeneration);
    const auto second = request(2, std::nullopt);
    EXPECT_EQ(run(Action::beginRefresh(second, route)).outcome.effect()->kind, EK::replacedRefresh);
    // The answer to the replaced refresh arrives late and must not settle the second one.
    EXPECT_EQ(rejection(run(Action::resolveRefresh(first, Resolution::visible(), route))),
              R::requestMismatch);
    // The pane moved while the refresh ran: refused, and the refresh stays in flight.
    EXPECT_EQ(rejection(run(Action::resolveRefresh(second, Resolution::visible(),
                                                   SecondaryNavigationFence{tenant(), {5}}))),
              R::staleRouteGeneration);
    EXPECT_TRUE(state.isRefreshInFlight());
    // The refresh refused above can still be resolved once the route matches. With nothing tracked
    // it ends without a selection.
    EXPECT_EQ(
        run(Action::resolveRefresh(second, Resolution::visible(), route)).outcome.effect()->kind,
        EK::refreshedWithoutSelection);
}

TEST_F(StableSelectionTest, FilterHidesRestoresAndInvalidates) {
    run(Action::select(a));
    // The request names the tracked identity, which is the selected row or the one hidden by a
    // filter. A later refresh can therefore still ask about a hidden row.
    auto refresh = [&](int n, Resolution resolution) {
        const auto req = request(n, state.selection.trackedIdentity());
        EXPECT_TRUE(run(Action::beginRefresh(req, route)).outcome.isApplied());
        return run(Action::resolveRefresh(req, resolution, route));
    };
    auto hidden = refresh(1, Resolution::temporarilyFiltered());
    const auto* effect = hidden.outcome.effect();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->kind, EK::temporarilyFiltered);
    // The detail closes although the identity is kept: hiding a row affects what is shown, not
    // what is remembered.
    EXPECT_EQ(effect->presentationIntent(),
              (StableSelectionPresentationIntent<ConnectorID>{
                  StableSelectionPresentationIntent<ConnectorID>::Kind::closeDetail, a}));
    EXPECT_EQ(effect->focusIntent(),
              StableSelectionFocusIntent::nearestSurvivingRowThenSectionHeading);
    EXPECT_EQ(effect->announcementIntent().kind, StableSelectionAnnouncementIntent::Kind::filtered);
    const auto token = *state.selection.filteredToken();
    EXPECT_EQ(token.identity(), a);
    // The token is stamped with the generation that the hiding produced, not the one the refresh
    // began with.
    EXPECT_EQ(token.hiddenAtGeneration(), state.generation);

    EXPECT_EQ(refresh(2, Resolution::temporarilyFiltered()).outcome.effect()->kind,
              EK::remainedFiltered);
    EXPECT_EQ(*state.selection.filteredToken(), token);  // the first hiding is remembered

    // Because the hidden identity was kept, a visible result selects it again without any action
    // from the user.
    auto restored = refresh(3, Resolution::visible());
    EXPECT_EQ(restored.outcome.effect()->kind, EK::restoredFilteredSelection);
    EXPECT_EQ(restored.outcome.effect()->focusIntent(),
              StableSelectionFocusIntent::restoreExactSelection);
    EXPECT_EQ(state.selection.selectedIdentity(), a);

    // An invalidated row is forgotten, unlike a filtered one. The effect and the announcement
    // carry the reason, and no token remains to restore it from.
    auto gone = refresh(4, Resolution::invalidated(StableSelectionInvalidationReason::revoked));
    EXPECT_EQ(*gone.outcome.effect(), StableSelectionEffect<ConnectorID>::invalidatedSelection(
                                          a, StableSelectionInvalidationReason::revoked));
    EXPECT_EQ(gone.outcome.effect()->announcementIntent().reason,
              StableSelectionInvalidationReason::revoked);
    EXPECT_TRUE(state.selection.isNone());
}

TEST_F(StableSelectionTest, FilteredOrInvalidatedWithoutATrackedRowIsInvalid) {
    // Both results speak about a tracked row, so they make no sense for a refresh that began with
    // none.
    for (auto resolution : {Resolution::temporarilyFiltered(),
                            Resolution::invalidated(StableSelectionInvalidationReason::removed)}) {
        State fresh(context);
        const auto req = request(1, std::nullopt);
        auto begun = Reducer::reduce(fresh, Action::beginRefresh(req, route), fresh.currentFence());
        auto resolved = Reducer::reduce(begun.state, Action::resolveRefresh(req, resolution, route),
                                        begun.state.currentFence());
        EXPECT_EQ(rejection(resolved), R::invalidResolution);
        // The refusal leaves the refresh in flight, so a valid result can still settle it.
        EXPECT_EQ(resolved.state, begun.state);
    }
}

TEST_F(StableSelectionTest, TenantInvalidationIgnoresTheGenerationButNotTheScope) {
    run(Action::select(a));
    auto old = state.currentFence();
    // The fence says 0 while the state is at 1. That would stop a selection, but a tenant can be
    // invalidated without knowing the latest generation.
    old.generation.rawValue = 0;
    auto otherScope = old;
    otherScope.context.scope = ListScope::extensions;
    EXPECT_EQ(rejection(Reducer::reduce(state, Action::invalidateTenant(), otherScope)),
              R::wrongScope);
    auto invalidated = Reducer::reduce(state, Action::invalidateTenant(), old);
    EXPECT_EQ(invalidated.outcome.effect()->kind, EK::invalidatedTenant);
    EXPECT_FALSE(invalidated.state.isMounted);
    EXPECT_TRUE(invalidated.state.selection.isNone());
    // Below the limit, invalidation moves the generation on as other changes do, here from 1 to 2.
    EXPECT_EQ(invalidated.state.generation.rawValue, 2u);
    state = invalidated.state;
    EXPECT_EQ(rejection(run(Action::select(b))), R::unmountedTenant);
    // An unmounted list accepts nothing more, not even a second invalidation.
    EXPECT_EQ(rejection(run(Action::invalidateTenant())), R::unmountedTenant);
}

TEST_F(StableSelectionTest, AtTheLargestGenerationOnlyTenantInvalidationApplies) {
    State full(context, StableSelectionGeneration{kLargestGeneration});
    state = full;
    EXPECT_EQ(rejection(run(Action::select(a))), R::generationExhausted);
    EXPECT_EQ(rejection(run(Action::beginRefresh(request(1, std::nullopt), route))),
              R::generationExhausted);
    // Clearing an empty list changes nothing, so it needs no generation and is not refused.
    EXPECT_EQ(run(Action::clearSelection()).outcome,
              Reducer::Outcome::unchanged(StableSelectionNoChange::alreadyClear));
    EXPECT_EQ(state, full);

    // A refresh begun one below the largest generation cannot be resolved.
    State near(context, StableSelectionGeneration{kLargestGeneration - 2});
    // Two steps are left from here: selecting uses the first, and clearing or beginning a refresh
    // uses the second and lands exactly on the limit.
    state = near;
    run(Action::select(a));
    EXPECT_EQ(rejection(run(Action::clearSelection())), std::nullopt);  // applied, now at largest-0
    state = near;
    run(Action::select(a));
    const auto req = request(1, a);
    ASSERT_TRUE(run(Action::beginRefresh(req, route)).outcome.isApplied());
    EXPECT_EQ(state.generation.rawValue, kLargestGeneration);
    // Resolving would need one generation more, so the refresh stays in flight. Clearing is
    // refused below for the same reason.
    EXPECT_EQ(rejection(run(Action::resolveRefresh(req, Resolution::visible(), route))),
              R::generationExhausted);
    EXPECT_EQ(rejection(run(Action::clearSelection())), R::generationExhausted);

    // Invalidation is the way out of this state. It applies without a new generation, so the
    // counter keeps its largest value.
    auto invalidated = run(Action::invalidateTenant());
    EXPECT_TRUE(invalidated.outcome.isApplied());
    EXPECT_EQ(state.generation.rawValue, kLargestGeneration);
}

}  // namespace
}  // namespace velnor
