/*
 * Checks how one tenant's route, focus, connector selection and extension selection are held and
 * changed as a single value. Parts are reduced on their own from a state and a fence, then enter
 * the presentation through adopt, which takes the whole set or refuses it. Invalidation unmounts
 * the four together and advances the request generation, so results requested earlier can be told
 * from current ones. The router sits on top: it answers with a reduction, and the caller must
 * adopt that state before a new router shows its effect.
 */
#include "core/navigation/tenant_presentation_state.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/navigation/secondary_navigation_router.h"
#include "tests/core/navigation/navigation_test_support.h"

namespace velnor {

// Reaches a request generation that only ages of invalidations could build.
struct TenantPresentationStateProbe {
    // Takes the state by value, so the presentation passed in keeps its own generation and just
    // the returned copy jumps ahead.
    static TenantPresentationState withRequestGeneration(TenantPresentationState state,
                                                         TenantPresentationRequestGeneration g) {
        state.requestGeneration_ = g;
        return state;
    }
};

namespace {

using namespace navigation_test;
using Rejection = TenantPresentationRejection;
using Admission = TenantPresentationAdmission;
using Context = StableSelectionContext<TenantPresentationScope>;

// A fresh presentation already counts as mounted at request generation 0. Its route equals one
// built directly from the same tenant, and the two selections start in separate scopes, which
// adopt later relies on to tell them apart.
TEST(TenantPresentationState, StartsMountedAndEmpty) {
    const TenantPresentationState state(tenant());
    EXPECT_TRUE(state.isMounted());
    EXPECT_EQ(state.requestGeneration().rawValue, 0u);
    EXPECT_EQ(state.navigation(), SecondaryNavigationState(tenant()));
    EXPECT_FALSE(state.focus().currentFocus);
    EXPECT_EQ(state.connectorSelection().context.scope, TenantPresentationScope::connectors);
    EXPECT_EQ(state.extensionSelection().context.scope, TenantPresentationScope::extensions);
    EXPECT_TRUE(state.connectorSelection().selection.isNone());
}

// The blocks each start from a fresh copy of the initial state, because adopt changes the object
// it is called on.
TEST(TenantPresentationState, AdoptChecksEveryPartBeforeReplacingAny) {
    const TenantPresentationState initial(tenant());
    const SecondaryNavigationState otherWorkspaceRoute(tenant(2));
    // The second argument of tenant() is the mount generation. Both 0 and 2 differ from the
    // default, so one focus is older than the mounted tenant and the other newer.
    const SecondaryNavigationFocusState staleFocus(SecondaryNavigationState(tenant(1, 0)),
                                                   std::nullopt);
    const SecondaryNavigationFocusState newerFocus(SecondaryNavigationState(tenant(1, 2)),
                                                   std::nullopt);
    const ConnectorSelectionState connectorsInExtensionsScope(
        Context{tenant(), TenantPresentationScope::extensions});
    // Differs from the mounted route in its generation alone. It is valid by itself, so it can be
    // paired with a bad part to show whether anything leaks in.
    auto movedRoute = initial.navigation();
    movedRoute.routeGeneration = {5};

    {
        auto s = initial;
        // Both parts are unacceptable here, the route for its tenant and the focus for its mount
        // generation. The answer names the wrong tenant, so the more basic mismatch wins.
        EXPECT_EQ(s.adopt(otherWorkspaceRoute, staleFocus),
                  Admission::rejected(Rejection::wrongTenant));
        EXPECT_EQ(s, initial);
    }
    {
        auto s = initial;
        // A nullopt part means "leave this one as it is". A focus from a later mount is refused
        // just like one from an earlier mount: the generations must be equal, not merely recent
        // enough.
        EXPECT_EQ(s.adopt(std::nullopt, newerFocus),
                  Admission::rejected(Rejection::staleMountGeneration));
    }
    {
        auto s = initial;
        // The selection belongs to the right tenant and mount but carries the extensions scope in
        // the connectors slot, so it is refused as inconsistent rather than stale.
        EXPECT_EQ(s.adopt(movedRoute, std::nullopt, connectorsInExtensionsScope),
                  Admission::rejected(Rejection::inconsistentComposition));
        EXPECT_EQ(s, initial);  // not even the route moved in
    }
    {
        auto s = initial;
        // Adopting nothing is accepted on a mounted presentation and changes nothing. The last
        // test step on an unmounted one shows the same call refused.
        EXPECT_EQ(s.adopt(), Admission::accepted());
        EXPECT_EQ(s, initial);
        EXPECT_EQ(s.adopt(movedRoute), Admission::accepted());
        EXPECT_EQ(s.navigation(), movedRoute);
        EXPECT_EQ(s.requestGeneration().rawValue, 0u);
        // Adopting a route leaves the request generation at 0, so a fence taken before the
        // adoption still admits its result. Only the tenant's mount and the request generation are
        // compared, not the route's own generation.
        EXPECT_EQ(TenantPresentationReducer::accept(initial.currentRequestFence(), s),
                  Admission::accepted());
    }
}

// A fence is admitted on an exact match. The rows run from the widest mismatch to the narrowest:
// tenant, then mount generation, then request generation.
TEST(TenantPresentationState, AcceptFencesResultsByMountAndRequestGeneration) {
    const TenantPresentationState state(tenant());
    struct Case {
        TenantPresentationRequestFence fence;
        Admission expected;
    };
    // Generations ahead of the state are as stale as those behind it: with the state at 0, both 1
    // and the largest value are refused.
    const Case cases[] = {
        {state.currentRequestFence(), Admission::accepted()},
        {{tenant(2), {0}}, Admission::rejected(Rejection::wrongTenant)},
        {{tenant(1, 2), {0}}, Admission::rejected(Rejection::staleMountGeneration)},
        {{tenant(1, 0), {0}}, Admission::rejected(Rejection::staleMountGeneration)},
        {{tenant(), {1}}, Admission::rejected(Rejection::staleRequestGeneration)},
        {{tenant(), {kLargestGeneration}}, Admission::rejected(Rejection::staleRequestGeneration)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TenantPresentationReducer::accept(c.fence, state), c.expected);
}

TEST(TenantPresentationState, InvalidationCommitsAllPartsOrNone) {
    TenantPresentationState state(tenant());
    // Opens a destination and selects a connector first, so that the invalidation below has
    // something to clear and the checks for empty parts prove more than the starting state would.
    auto route = SecondaryNavigationReducer::reduce(
                     state.navigation(),
                     SecondaryNavigationAction::openRoot(SecondaryDestination::connectors(),
                                                         SecondaryPrimaryDestination::files(),
                                                         control("rail:connectors")),
                     state.navigation().currentFence())
                     .state;
    auto selection = ConnectorSelectionReducer::reduce(
                         state.connectorSelection(),
                         ConnectorSelectionReducer::Action::select(connector("gmail")),
                         state.connectorSelection().currentFence())
                         .state;
    // The route and the selection were reduced separately and go in together; the focus stays as
    // mounted.
    ASSERT_TRUE(state.adopt(route, std::nullopt, selection).isAccepted());
    // Must be taken before the invalidation, since it stands for a request that is still under way
    // when the tenant goes.
    const auto fenceBefore = state.currentRequestFence();

    // The result carries a new state and the reduction of each part; the state passed in is not
    // the one that becomes unmounted.
    auto done = TenantPresentationReducer::invalidateTenant(state);
    ASSERT_TRUE(done.isApplied());
    EXPECT_FALSE(done.state.isMounted());
    EXPECT_FALSE(done.state.navigation().isMounted);
    EXPECT_FALSE(done.state.navigation().activeDestination);
    EXPECT_FALSE(done.state.focus().isMounted);
    EXPECT_FALSE(done.state.connectorSelection().isMounted);
    EXPECT_TRUE(done.state.connectorSelection().selection.isNone());
    EXPECT_FALSE(done.state.extensionSelection().isMounted);
    // One step for the whole invalidation, from 0 to 1, although four parts were reduced.
    EXPECT_EQ(done.state.requestGeneration().rawValue, 1u);
    EXPECT_TRUE(done.navigation && done.focus && done.connectorSelection &&
                done.extensionSelection);
    // This fence is also behind by one generation, yet the answer is that the tenant is unmounted:
    // that is reported ahead of a stale request.
    EXPECT_EQ(TenantPresentationReducer::accept(fenceBefore, done.state),
              Admission::rejected(Rejection::unmountedTenant));

    // Invalidating again is refused up front. The state comes back equal, so the generation stays
    // at 1, and no part reductions are present because none was attempted.
    auto twice = TenantPresentationReducer::invalidateTenant(done.state);
    EXPECT_EQ(twice.rejection, Rejection::unmountedTenant);
    EXPECT_EQ(twice.state, done.state);
    EXPECT_FALSE(twice.navigation || twice.focus || twice.connectorSelection ||
                 twice.extensionSelection);
    auto after = done.state;
    EXPECT_EQ(after.adopt(), Admission::rejected(Rejection::unmountedTenant));
}

// One part that is already unmounted makes the whole invalidation fail, even though the
// presentation around it is mounted.
TEST(TenantPresentationState, AFailedPartLeavesTheInputMounted) {
    TenantPresentationState state(tenant());
    // Unmounts the connector selection alone. Adopt still accepts it, which is how a presentation
    // can come to hold a mix of mounted and unmounted parts.
    auto unmountedSelection =
        ConnectorSelectionReducer::reduce(state.connectorSelection(),
                                          ConnectorSelectionReducer::Action::invalidateTenant(),
                                          state.connectorSelection().currentFence())
            .state;
    ASSERT_TRUE(state.adopt(std::nullopt, std::nullopt, unmountedSelection).isAccepted());
    auto failed = TenantPresentationReducer::invalidateTenant(state);
    EXPECT_EQ(failed.rejection, Rejection::unmountedTenant);
    // The other three parts could have been unmounted, but the input state is returned whole.
    // Committing them would leave a half invalidated presentation.
    EXPECT_EQ(failed.state, state);
    EXPECT_TRUE(failed.state.navigation().isMounted);
    // Here the four reductions are present, unlike after a repeated invalidation. Their presence
    // tells a caller that the parts were tried and one refused.
    EXPECT_TRUE(failed.navigation && failed.focus && failed.connectorSelection &&
                failed.extensionSelection);
}

// At the largest value the counter stays put instead of wrapping round to numbers that old fences
// may hold. The invalidation still applies, so a full counter cannot keep a tenant mounted.
TEST(TenantPresentationState, InvalidationSaturatesTheRequestGeneration) {
    const auto state = TenantPresentationStateProbe::withRequestGeneration(
        TenantPresentationState(tenant()), {kLargestGeneration});
    auto done = TenantPresentationReducer::invalidateTenant(state);
    ASSERT_TRUE(done.isApplied());
    EXPECT_EQ(done.state.requestGeneration().rawValue, kLargestGeneration);
}

// Each count is the number of values expected to stay apart: repeats must fall together, and a
// difference in a single member must be enough to separate two values.
TEST(SecondaryValueTypes, AreKeysMemberByMember) {
    using D = SecondaryDestination;
    using P = SecondaryPrimaryDestination;
    const auto passport = D::agentPassport(agent(1), AgentPassportPage::overview({}));
    // Eight values with one repeat give 7. The passports vary the page under one agent and then
    // the agent under one page, and connectors count separately with and without a chosen
    // connector.
    EXPECT_EQ(
        distinct(
            {passport, passport,
             D::agentPassport(agent(1), AgentPassportPage::usage(AgentUsageRange::days30, {})),
             D::agentPassport(agent(2), AgentPassportPage::overview({})), D::connectors(),
             D::connectors(connector("gmail")),
             D::extensions(*ExtensionsDestination::plugins(plugin("p"))),
             D::extensions(*ExtensionsDestination::make(ExtensionsTab::skills, std::nullopt))}),
        7u);
    EXPECT_EQ(distinct({P::agents(), P::files(), P::channel(TenantID<ChannelScope>(Uuid::random())),
                        P::files()}),
              3u);
    EXPECT_EQ(distinct({SecondaryNavigationOrigin::primary(P::files()),
                        SecondaryNavigationOrigin::secondary(D::connectors())}),
              2u);
    // Shared by both return tokens below, so that their navigation origin is the one member that
    // differs.
    const SecondaryFocusOriginToken origin{tenant(), {}, control("a")};
    const SecondaryNavigationRequest request{
        {Uuid::random()}, D::connectors(), P::files(), control("a")};
    EXPECT_EQ(distinct({SecondaryReturnToken{
                            tenant(), SecondaryNavigationOrigin::primary(P::files()), origin},
                        SecondaryReturnToken{
                            tenant(), SecondaryNavigationOrigin::primary(P::agents()), origin}}),
              2u);
    // Same request and tenant; the trailing generation alone, 1 against 2, keeps the two apart.
    EXPECT_EQ(distinct({SecondaryPendingNavigationRequest{request, tenant(), {1}},
                        SecondaryPendingNavigationRequest{request, tenant(), {2}}}),
              2u);

    // The route, its actions and reductions.
    SecondaryNavigationState route(tenant());
    auto opened = SecondaryNavigationReducer::reduce(
        route, SecondaryNavigationAction::openRoot(D::connectors(), P::files(), control("a")),
        route.currentFence());
    EXPECT_EQ(distinct({route, opened.state}), 2u);
    EXPECT_EQ(distinct({SecondaryNavigationAction::unwind(SecondaryUnwindAction::back),
                        SecondaryNavigationAction::unwind(SecondaryUnwindAction::escape),
                        SecondaryNavigationAction::invalidateTenant(),
                        SecondaryNavigationAction::selectConnector(connector("gmail"))}),
              4u);
    const auto again = SecondaryNavigationReducer::reduce(
        opened.state,
        SecondaryNavigationAction::openRoot(D::connectors(), P::files(), control("a")),
        opened.state.currentFence());
    // Repeating the same action from the opened state gives a reduction of its own, while the
    // second copy of the first one collapses: three values, two keys.
    EXPECT_EQ(distinct({opened, again, opened}), 2u);

    // Stable selections, the presentation's generation, admission and invalidation outcome.
    const TenantPresentationState state(tenant());
    // Same tenant and scope on both sides, so the count of 2 rests on the selection generation.
    EXPECT_EQ(
        distinct({state.connectorSelection(),
                  ConnectorSelectionState(Context{tenant(), TenantPresentationScope::connectors},
                                          StableSelectionGeneration{1})}),
        2u);
    EXPECT_EQ(distinct({StableSelectionRefreshResolution::invalidated(
                            StableSelectionInvalidationReason::removed),
                        StableSelectionRefreshResolution::invalidated(
                            StableSelectionInvalidationReason::revoked),
                        StableSelectionRefreshResolution::visible()}),
              3u);
    EXPECT_EQ(
        distinct({TenantPresentationRequestGeneration{0}, TenantPresentationRequestGeneration{1}}),
        2u);
    // Two refusals with different reasons are different keys, and the repeated acceptance folds
    // into the first: four values, three keys.
    EXPECT_EQ(distinct({Admission::accepted(), Admission::rejected(Rejection::wrongTenant),
                        Admission::rejected(Rejection::unmountedTenant), Admission::accepted()}),
              3u);
    const auto invalidated = TenantPresentationReducer::invalidateTenant(state);
    const auto twice = TenantPresentationReducer::invalidateTenant(invalidated.state);
    // The outcome is the answer without the state and the part reductions, so it can be compared
    // with a plainly built value.
    EXPECT_EQ(invalidated.outcome(), TenantPresentationInvalidationOutcome::applied());
    EXPECT_EQ(twice.outcome(),
              TenantPresentationInvalidationOutcome::rejected(Rejection::unmountedTenant));
    EXPECT_EQ(distinct({invalidated.outcome(), twice.outcome()}), 2u);
    // The presentation itself and its invalidation's answer, member by member.
    auto adopted = state;
    ASSERT_TRUE(adopted.adopt(opened.state).isAccepted());
    // Five values, four keys: the untouched state equals a newly built one for the same tenant,
    // while a mount generation of 2 is enough to set the last one apart.
    EXPECT_EQ(distinct({state, invalidated.state, adopted, TenantPresentationState(tenant()),
                        TenantPresentationState(tenant(1, 2))}),
              4u);
    // Invalidating the same input a second time gives an equal answer, so the reduction depends on
    // its input alone and the earlier call left that input unchanged.
    EXPECT_EQ(distinct({invalidated, twice, TenantPresentationReducer::invalidateTenant(state)}),
              2u);
}

TEST(SecondaryNavigationRouter, SpeaksOnlyForAMountedConsistentPresentation) {
    TenantPresentationState state(tenant());
    auto invalidated = TenantPresentationReducer::invalidateTenant(state).state;
    // No presentation and an unmounted one are treated alike: no fence, and no answer at all to an
    // action.
    for (const auto& p : {std::optional<TenantPresentationState>(),
                          std::optional<TenantPresentationState>(invalidated)}) {
        const SecondaryNavigationRouter router(p);
        EXPECT_FALSE(router.isMounted());
        EXPECT_FALSE(router.currentFence());
        EXPECT_FALSE(router.back());
    }
    const SecondaryNavigationRouter router(state);
    EXPECT_TRUE(router.currentFence());
    EXPECT_FALSE(router.isPresentingAgentPassport());
    const auto a = agent(1);
    // The usage page carries both its range and the tab to return to, and both must survive the
    // trip through the reduction and the adopted state.
    auto opened = router.openAgentPassport(
        a, AgentPassportPage::usage(AgentUsageRange::days30, AgentPassportTab::skills),
        SecondaryPrimaryDestination::agents(), control("list"));
    // Two separate conditions: an answer exists, and that answer was applied. An answer can also
    // hold a refusal, as the last check shows.
    ASSERT_TRUE(opened && opened->outcome.isApplied());
    ASSERT_TRUE(state.adopt(opened->state).isAccepted());
    // Built after the adoption, since opening the passport only produced a reduction and did not
    // move the presentation by itself.
    const SecondaryNavigationRouter onPassport(state);
    EXPECT_TRUE(onPassport.isPresentingAgentUsage());
    EXPECT_EQ(onPassport.agentUsageRange(), AgentUsageRange::days30);
    EXPECT_EQ(onPassport.agentUsageReturnTab(), AgentPassportTab::skills);
    EXPECT_TRUE(onPassport.isPresentingAgentPassport(a));
    EXPECT_FALSE(onPassport.isPresentingAgentPassport(agent(2)));
    EXPECT_EQ(onPassport.focusOriginToken()->controlID, control("list"));
    // A refused action is still answered, and the router's own presentation stays.
    EXPECT_TRUE(onPassport.switchExtensionsTab(ExtensionsTab::skills)->outcome.isRejected());
}

}  // namespace
}  // namespace velnor
