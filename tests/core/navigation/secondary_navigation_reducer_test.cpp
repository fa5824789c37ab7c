/*
 * Drives the route reducer, which takes a state, an action and a fence and returns a new state
 * with an outcome: applied with an effect, unchanged with a reason, or rejected with a reason. The
 * fixture keeps one state and feeds each result into the next action, so a test reads as a run of
 * user steps. Tests about stale or foreign fences call the reducer directly, because the fixture
 * takes its fence from the current state. The route generation, the return token and the pending
 * request are the parts of the state that later steps depend on.
 */
#include "core/navigation/secondary_navigation_reducer.h"

#include <gtest/gtest.h>

#include "tests/core/navigation/navigation_test_support.h"

namespace velnor {
namespace {

using namespace navigation_test;
using Action = SecondaryNavigationAction;
using EK = SecondaryNavigationEffect::Kind;
using R = SecondaryNavigationRejection;
using N = SecondaryNavigationNoChange;
using U = SecondaryUnwindAction;
using Outcome = SecondaryNavigationOutcome;

SecondaryDestination passport(
    int n, AgentPassportPage page = AgentPassportPage::overview(AgentPassportTab::overview)) {
    return SecondaryDestination::agentPassport(agent(n), page);
}
// The selection must belong to the given tab: make returns an empty optional for a mismatch, and
// the result is dereferenced unchecked.
SecondaryDestination extensionsOn(ExtensionsTab tab,
                                  std::optional<ExtensionSelection> s = std::nullopt) {
    return SecondaryDestination::extensions(*ExtensionsDestination::make(tab, std::move(s)));
}

// Each test gets a new fixture, so it starts mounted, at route generation 0, with nothing shown or
// pending.
class RouteTest : public ::testing::Test {
  protected:
    SecondaryNavigationState state{tenant()};

    // The fence is read from the state just before the call, so it matches and a rejection comes
    // from the action or the state itself. Any outcome that is not applied must hand back an equal
    // state, and this is checked on every step of every test that uses the helper.
    SecondaryNavigationReduction run(const Action& action) {
        auto reduction = SecondaryNavigationReducer::reduce(state, action, state.currentFence());
        if (!reduction.outcome.isApplied()) {
            EXPECT_EQ(reduction.state, state);
        }
        state = reduction.state;
        return reduction;
    }
    SecondaryNavigationReduction open(
        const SecondaryDestination& d,
        SecondaryPrimaryDestination from = SecondaryPrimaryDestination::agents(),
        std::string_view opener = "opener") {
        return run(Action::openRoot(d, from, control(opener)));
    }
    // An outcome without an effect gives an empty optional, so comparing it with a kind fails the
    // expectation instead of dereferencing null.
    static std::optional<EK> effect(const SecondaryNavigationReduction& r) {
        return r.outcome.effect() ? std::optional(r.outcome.effect()->kind) : std::nullopt;
    }
    // The number becomes the last byte of an otherwise zero UUID. Equal numbers give equal request
    // ids and different ones, up to 255, give different ids, which the duplicate and mismatch
    // checks rely on.
    SecondaryNavigationRequest request(int n, SecondaryDestination d) {
        Uuid::Bytes bytes{};
        bytes[15] = static_cast<std::uint8_t>(n);
        return {{Uuid(bytes)}, std::move(d), SecondaryPrimaryDestination::files(), control("req")};
    }
};

TEST_F(RouteTest, FenceChecksComeFirstInTheirOrder) {
    // Opening a root first moves the route generation to 1, which leaves 0 as an older value and 2
    // as a newer one. It also gives the unwind below something to do, so its refusal can come from
    // the fence alone.
    open(SecondaryDestination::connectors());
    auto unmounted = state;
    unmounted.isMounted = false;
    struct Row {
        SecondaryNavigationState state;
        SecondaryNavigationFence fence;
        R expected;
    };
    const auto fence = state.currentFence();
    // The first row is wrong in every respect (unmounted, other workspace, other mount, old
    // route), and the answer must still be the unmounted one. Stale means different, not just
    // older: with the state at mount 1, both 2 and 0 are refused, and the route generation is
    // treated the same way.
    const Row rows[] = {
        {unmounted, {tenant(2, 5), {0}}, R::unmountedTenant},
        {state, {tenant(2, 1), fence.routeGeneration}, R::wrongTenant},
        {state, {tenant(1, 2), fence.routeGeneration}, R::staleMountGeneration},
        {state, {tenant(1, 0), fence.routeGeneration}, R::staleMountGeneration},
        {state, {tenant(), {0}}, R::staleRouteGeneration},
        {state, {tenant(), {2}}, R::staleRouteGeneration},
    };
    for (const auto& row : rows) {
        auto r = SecondaryNavigationReducer::reduce(row.state, Action::unwind(U::back), row.fence);
        EXPECT_EQ(r.outcome, Outcome::rejected(row.expected));
        EXPECT_EQ(r.state, row.state);
    }
    // Invalidation ignores the route generation but not the mount.
    EXPECT_TRUE(
        SecondaryNavigationReducer::reduce(state, Action::invalidateTenant(), {tenant(), {0}})
            .outcome.isApplied());
    // The fence is current here, so the cleared mount flag is the sole ground for refusal.
    EXPECT_EQ(
        SecondaryNavigationReducer::reduce(unmounted, Action::invalidateTenant(), fence).outcome,
        Outcome::rejected(R::unmountedTenant));
}

TEST_F(RouteTest, OpeningReplacingAndReturningThroughTokens) {
    EXPECT_EQ(effect(open(passport(1), SecondaryPrimaryDestination::agents(), "list")),
              EK::openedRoot);
    EXPECT_EQ(state.routeGeneration.rawValue, 1u);
    const auto firstToken = *state.returnToken;
    EXPECT_EQ(firstToken.origin,
              SecondaryNavigationOrigin::primary(SecondaryPrimaryDestination::agents()));
    // The token remembers the generation from before the opening: 0, while the state has already
    // moved to 1.
    EXPECT_EQ(firstToken.focusOrigin.routeGeneration.rawValue, 0u);
    EXPECT_EQ(open(passport(1)).outcome, Outcome::unchanged(N::duplicateDestination));
    EXPECT_EQ(state.routeGeneration.rawValue, 1u);

    // Replacing the root stores a new token whose origin is the first passport, so back leads
    // there and not to the primary page.
    EXPECT_EQ(effect(open(passport(2))), EK::replacedRoot);
    auto back = run(Action::unwind(U::back));
    ASSERT_EQ(effect(back), EK::returned);
    EXPECT_TRUE(back.outcome.effect()->resolution->asToken());
    EXPECT_EQ(state.activeDestination, passport(1));
    EXPECT_FALSE(state.returnToken);  // used up: the next return falls back
    auto fallback = run(Action::unwind(U::back));
    // With no token left, the passport returns to the agents page, the fallback for this kind of
    // root.
    EXPECT_EQ(*fallback.outcome.effect(),
              SecondaryNavigationEffect::returned(SecondaryNavigationReturnResolution::fallback(
                  SecondaryPrimaryDestination::agents())));
    EXPECT_FALSE(state.activeDestination);
}

TEST_F(RouteTest, SameRootOpeningsKeepTheReturnToken) {
    open(extensionsOn(ExtensionsTab::plugins));
    const auto token = state.returnToken;
    // A change of tab or selection stays inside the extensions root, so the token must survive it.
    // Otherwise going back would lead to an earlier view of the same page instead of the place it
    // was opened from.
    EXPECT_EQ(effect(open(extensionsOn(ExtensionsTab::skills))), EK::switchedExtensionsTab);
    EXPECT_EQ(effect(open(extensionsOn(ExtensionsTab::skills, skill("s")))), EK::changedDetail);
    EXPECT_EQ(state.returnToken, token);
    open(SecondaryDestination::connectors());
    EXPECT_EQ(effect(open(SecondaryDestination::connectors(connector("gmail")))),
              EK::changedDetail);
}

TEST_F(RouteTest, PassportPagesAndUnwinding) {
    open(passport(1));
    // The tab is moved away from the default first, so that the usage page has a distinct tab to
    // remember and return to.
    run(Action::showPassportOverview(AgentPassportTab::authorizations));
    EXPECT_EQ(effect(run(Action::showUsage(AgentUsageRange::days30))), EK::changedPassportPage);
    EXPECT_EQ(state.activeDestination,
              passport(1, AgentPassportPage::usage(AgentUsageRange::days30,
                                                   AgentPassportTab::authorizations)));
    run(Action::showUsage(AgentUsageRange::days90));  // keeps its return tab
    EXPECT_EQ(state.activeDestination,
              passport(1, AgentPassportPage::usage(AgentUsageRange::days90,
                                                   AgentPassportTab::authorizations)));
    EXPECT_EQ(run(Action::showUsage(AgentUsageRange::days90)).outcome,
              Outcome::unchanged(N::duplicateState));
    // A usage page is not a detail, so closeDetail leaves it alone, while back goes up one level
    // to the overview.
    EXPECT_EQ(run(Action::unwind(U::closeDetail)).outcome, Outcome::unchanged(N::noDetail));
    EXPECT_EQ(effect(run(Action::unwind(U::back))), EK::unwoundNested);
    EXPECT_EQ(state.activeDestination,
              passport(1, AgentPassportPage::overview(AgentPassportTab::authorizations)));
    // The overview is the top level of the passport, so a second back leaves the root.
    EXPECT_EQ(effect(run(Action::unwind(U::back))), EK::returned);

    open(passport(1));
    run(Action::showUsage(AgentUsageRange::days14));
    EXPECT_EQ(effect(run(Action::unwind(U::closeRoot))), EK::returned);  // from any depth
}

TEST_F(RouteTest, InRootActionsNeedTheirRoot) {
    // The action is refused both with nothing shown and, below, with a different root shown.
    EXPECT_EQ(run(Action::showPassportOverview(AgentPassportTab::memory)).outcome,
              Outcome::rejected(R::invalidHierarchy));
    open(SecondaryDestination::connectors());
    EXPECT_EQ(run(Action::showPassportOverview(AgentPassportTab::memory)).outcome,
              Outcome::rejected(R::invalidHierarchy));
    EXPECT_EQ(run(Action::selectExtension(plugin("p"))).outcome,
              Outcome::rejected(R::invalidHierarchy));
    open(extensionsOn(ExtensionsTab::plugins));
    // The right root is not enough: a skill cannot be selected while the plugins tab is shown.
    EXPECT_EQ(run(Action::selectExtension(skill("s"))).outcome,
              Outcome::rejected(R::invalidHierarchy));
    EXPECT_EQ(effect(run(Action::selectExtension(plugin("p")))), EK::changedDetail);
    // Naming the tab already shown still counts as a change while a selection is open. Once that
    // is closed, the same action has nothing to do and is reported as a duplicate.
    EXPECT_EQ(effect(run(Action::switchExtensionsTab(ExtensionsTab::plugins))),
              EK::switchedExtensionsTab);  // closes the open selection
    EXPECT_EQ(run(Action::switchExtensionsTab(ExtensionsTab::plugins)).outcome,
              Outcome::unchanged(N::duplicateState));
}

TEST_F(RouteTest, UnwindTable) {
    // A row sets either the effect or the no-change reason. An empty "after" means that the root
    // was left for a primary page.
    struct Row {
        SecondaryDestination shown;
        U command;
        std::optional<EK> effect;
        std::optional<N> noChange;
        std::optional<SecondaryDestination> after;
    };
    const auto c = connector("gmail");
    // back and escape close an open detail first and leave the root when there is none.
    // closeDetail never leaves the root, and closeRoot leaves it even with a detail open.
    const Row rows[] = {
        {SecondaryDestination::connectors(c),
         U::back,
         EK::unwoundNested,
         {},
         SecondaryDestination::connectors()},
        {SecondaryDestination::connectors(c),
         U::closeDetail,
         EK::unwoundNested,
         {},
         SecondaryDestination::connectors()},
        {SecondaryDestination::connectors(c), U::closeRoot, EK::returned, {}, std::nullopt},
        {SecondaryDestination::connectors(), U::escape, EK::returned, {}, std::nullopt},
        {SecondaryDestination::connectors(),
         U::closeDetail,
         {},
         N::noDetail,
         SecondaryDestination::connectors()},
        {extensionsOn(ExtensionsTab::skills, skill("s")),
         U::escape,
         EK::unwoundNested,
         {},
         extensionsOn(ExtensionsTab::skills)},
        {extensionsOn(ExtensionsTab::skills),
         U::closeDetail,
         {},
         N::noDetail,
         extensionsOn(ExtensionsTab::skills)},
        {passport(1), U::closeDetail, {}, N::noDetail, passport(1)},
    };
    for (const auto& row : rows) {
        // Each row starts from a new state, so no token or destination leaks in from the row
        // before.
        state = SecondaryNavigationState(tenant());
        open(row.shown);
        auto r = run(Action::unwind(row.command));
        EXPECT_EQ(effect(r), row.effect);
        if (row.noChange) {
            EXPECT_EQ(r.outcome, Outcome::unchanged(*row.noChange));
        }
        EXPECT_EQ(state.activeDestination, row.after);
    }
    state = SecondaryNavigationState(tenant());
    // With neither a destination nor a pending request there is nothing to unwind.
    EXPECT_EQ(run(Action::unwind(U::back)).outcome, Outcome::unchanged(N::nothingToUnwind));
}

TEST_F(RouteTest, PendingRequests) {
    const auto first = request(1, SecondaryDestination::connectors());
    EXPECT_EQ(effect(run(Action::beginRequest(first))), EK::beganRequest);
    // The pending request carries the generation reached by beginning it, not the one before.
    EXPECT_EQ(state.pendingRequest->generation, state.routeGeneration);
    EXPECT_EQ(run(Action::beginRequest(first)).outcome, Outcome::unchanged(N::duplicateRequest));
    auto sameID = first;
    sameID.destination = passport(1);
    // An id stands for one exact request. Reusing it for another destination is refused, while
    // repeating the identical request is a harmless no-change.
    EXPECT_EQ(run(Action::beginRequest(sameID)).outcome, Outcome::rejected(R::requestMismatch));
    // Nothing shown: closeDetail does nothing, closeRoot cancels.
    EXPECT_EQ(run(Action::unwind(U::closeDetail)).outcome, Outcome::unchanged(N::nothingToUnwind));
    EXPECT_EQ(effect(run(Action::unwind(U::closeRoot))), EK::cancelledRequest);
    EXPECT_EQ(run(Action::resolveRequest(first.id, SecondaryNavigationRequestResolution::succeeded))
                  .outcome,
              Outcome::rejected(R::noPendingRequest));

    // Once cancelled, the same request can be begun again, since it is no longer the pending one.
    run(Action::beginRequest(first));
    const auto second = request(2, passport(3));
    EXPECT_EQ(effect(run(Action::beginRequest(second))), EK::replacedRequest);
    // A late answer to the replaced request must not complete the one that took its place.
    EXPECT_EQ(run(Action::resolveRequest(first.id, SecondaryNavigationRequestResolution::succeeded))
                  .outcome,
              Outcome::rejected(R::requestMismatch));
    // Success opens the requested destination and stores a return token, as a direct opening does.
    auto done =
        run(Action::resolveRequest(second.id, SecondaryNavigationRequestResolution::succeeded));
    EXPECT_EQ(effect(done), EK::completedRequest);
    EXPECT_EQ(state.activeDestination, passport(3));
    EXPECT_TRUE(state.returnToken);
    EXPECT_FALSE(state.pendingRequest);

    // A request pending while a destination shows: the first back only cancels it.
    run(Action::beginRequest(request(4, SecondaryDestination::connectors())));
    EXPECT_EQ(effect(run(Action::unwind(U::back))), EK::cancelledRequest);
    EXPECT_EQ(state.activeDestination, passport(3));
    // Any other change drops a pending request.
    const auto dropped = request(5, SecondaryDestination::connectors());
    run(Action::beginRequest(dropped));
    run(Action::showUsage(AgentUsageRange::days14));
    EXPECT_EQ(run(Action::resolveRequest(dropped.id, SecondaryNavigationRequestResolution::failed))
                  .outcome,
              Outcome::rejected(R::noPendingRequest));
    // Opening what is shown while a request is pending cancels the request.
    run(Action::beginRequest(request(6, SecondaryDestination::connectors())));
    // Without a pending request this opening would be a duplicate and change nothing.
    EXPECT_EQ(effect(run(Action::openRoot(*state.activeDestination,
                                          SecondaryPrimaryDestination::files(), control("x")))),
              EK::cancelledRequest);
}

TEST_F(RouteTest, AtTheLargestGenerationEveryChangeIsRefusedExceptInvalidation) {
    open(passport(1));
    run(Action::beginRequest(request(1, SecondaryDestination::connectors())));
    // The limit is far out of reach by stepping, so it is set by hand. The pending request's
    // generation is moved with it, to keep the two equal as beginRequest leaves them.
    state.routeGeneration.rawValue = kLargestGeneration;
    state.pendingRequest->generation = state.routeGeneration;
    const auto before = state;
    // Each of these would alter the state and so need a further generation, which no longer
    // exists. The list covers openings, a same-root change, requests, pages and unwinding.
    const Action changes[] = {
        Action::openRoot(SecondaryDestination::connectors(), SecondaryPrimaryDestination::files(),
                         control("x")),
        Action::openRoot(passport(1, AgentPassportPage::overview(AgentPassportTab::memory)),
                         SecondaryPrimaryDestination::files(), control("x")),
        Action::resolveRequest(state.pendingRequest->request.id,
                               SecondaryNavigationRequestResolution::succeeded),
        Action::beginRequest(request(2, passport(2))),
        Action::showUsage(AgentUsageRange::days30),
        Action::unwind(U::back),
        Action::unwind(U::closeRoot),
    };
    for (const auto& action : changes) {
        // The state is put back before each action, so every refusal is judged from the same
        // starting point.
        state = before;
        EXPECT_EQ(run(action).outcome, Outcome::rejected(R::generationExhausted));
    }
    state = before;
    // A repeated request alters nothing and needs no new generation, so it still gets its usual
    // answer.
    EXPECT_EQ(run(Action::beginRequest(before.pendingRequest->request)).outcome,
              Outcome::unchanged(N::duplicateRequest));
    auto invalidated = run(Action::invalidateTenant());
    EXPECT_EQ(effect(invalidated), EK::invalidatedTenant);
    // Invalidation must work even at the limit, so the generation stays where it is instead of
    // wrapping round.
    EXPECT_EQ(state.routeGeneration.rawValue, kLargestGeneration);
    EXPECT_FALSE(state.isMounted);
    EXPECT_FALSE(state.activeDestination || state.returnToken || state.pendingRequest);
}

TEST_F(RouteTest, AReturnTokenOfAnotherMountIsIgnored) {
    // Connectors fall back to the files page, so opening them from agents makes the two ways back
    // differ: agents would mean the token was used, files that it was ignored.
    open(SecondaryDestination::connectors(), SecondaryPrimaryDestination::agents());
    state.returnToken->tenant.mountGeneration = 7;
    auto r = run(Action::unwind(U::back));
    EXPECT_EQ(*r.outcome.effect(),
              SecondaryNavigationEffect::returned(SecondaryNavigationReturnResolution::fallback(
                  SecondaryPrimaryDestination::files())));
}

}  // namespace
}  // namespace velnor
