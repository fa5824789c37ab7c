/*
 * Exercises a reducer that takes the focus state, the route, a command, a fence and a context, and
 * answers with a new state, an outcome and intents for focus, announcement and presentation. The
 * fixture keeps focus and route between commands and adopts an answer when its outcome is applied,
 * so successive run calls form one session. A fence pairs a tenant (workspace and mount) with a
 * route generation, and stale ones are refused for ordinary commands. The top layer and fallback
 * candidates travel in the context, so tests set them before the command. The last tests check the
 * exchanged values as hash keys.
 */
#include "core/navigation/secondary_focus_reducer.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "tests/core/navigation/navigation_test_support.h"

namespace velnor {
namespace {

using namespace navigation_test;
using Command = SecondaryNavigationCommand;
using Anchor = SecondaryFocusAnchor;
using Surface = SecondaryFocusSurface;
using Row = SecondaryRowIdentity;
using RK = SecondaryCommandRejection::Kind;
using NK = SecondaryCommandNoChange::Kind;
using EK = SecondaryCommandEffect::Kind;
using Availability = SecondaryFocusCandidateAvailability;
using TK = SecondaryTopLayer::Kind;
using Primary = SecondaryPrimaryDestination;

// Enabled by default, so a test spells out an availability just where the target has to be skipped
// or refused.
SecondaryFocusCandidate candidate(Anchor anchor, Availability a = Availability::enabled) {
    return {std::move(anchor), a};
}
// The same number gives the same ID, which lets a test start a transfer with readiness(1) and
// later complete it with readiness(1) or miss it with readiness(9). The number is stored in one
// byte, so keep it within 0 to 255.
SecondaryFocusReadinessID readiness(int n) {
    Uuid::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    return {Uuid(bytes)};
}

// Starts on a mounted tenant with no destination open, no focus, no fallback candidates and no
// covering layer. Tests change these members directly to set the scene, then send commands through
// run, or call the reducer themselves when they need a fence or context that does not match.
class FocusTest : public ::testing::Test {
  protected:
    SecondaryNavigationState route{tenant()};
    // Built from route, so it has to stay declared after it: members are initialised in
    // declaration order.
    SecondaryNavigationFocusState focus{route, std::nullopt};
    SecondaryFocusFallback fallback{};
    SecondaryTopLayer topLayer = SecondaryTopLayer::none();
    bool reduceMotion = false;

    SecondaryCommandContext context() const {
        auto f = fallback;
        // The snapshot is stamped with the route as it is now, so a fence set on the fallback
        // member has no effect. A test that wants a stale snapshot must alter the returned context
        // instead.
        f.fence = route.currentFence();
        return {topLayer, f, reduceMotion};
    }
    // Reduces under the current fences and adopts what was applied, as the store does.
    SecondaryCommandReduction run(const Command& command) {
        // The context is taken before the route changes, so the fallback carries the old fence,
        // while the resulting focus request carries the new one.
        auto r = SecondaryNavigationFocusReducer::reduce(focus, route, command,
                                                         route.currentFence(), context());
        // Refused and unchanged answers are returned to the test but not adopted. This matters
        // where such an answer carries a state or a route reduction of its own.
        if (r.outcome.isApplied()) {
            focus = r.state;
            // A command that affects focus alone has no route reduction, and the route then stays
            // as it was.
            if (r.navigation)
                route = r.navigation->state;
        }
        return r;
    }
    // Opens a root through the route reducer alone, leaving focus untouched, so a focus recorded
    // earlier keeps its older fence. A second call puts another root on top of the first rather
    // than replacing it. The outcome is not checked here, so a refused action shows up only in the
    // test's later expectations.
    void openRoute(const SecondaryDestination& d, Primary from = Primary::agents(),
                   std::string_view opener = "opener") {
        route = SecondaryNavigationReducer::reduce(
                    route, SecondaryNavigationAction::openRoot(d, from, control(opener)),
                    route.currentFence())
                    .state;
    }
    // The assertion leaves this helper and not the calling test, so after a failure here the test
    // runs on with the old focus.
    void focusOn(Anchor anchor) {
        ASSERT_TRUE(run(Command{Command::RecordFocusChange{candidate(std::move(anchor))}})
                        .outcome.isApplied());
    }
    // Gives nothing when the command was not refused, so comparing with an expected kind fails
    // with a readable message instead of reading an absent value. The two helpers below do the
    // same for the other outcomes.
    static std::optional<RK> rejection(const SecondaryCommandReduction& r) {
        return r.outcome.rejection() ? std::optional(r.outcome.rejection()->kind) : std::nullopt;
    }
    static std::optional<NK> noChange(const SecondaryCommandReduction& r) {
        return r.outcome.noChange() ? std::optional(r.outcome.noChange()->kind) : std::nullopt;
    }
    static std::optional<EK> effect(const SecondaryCommandReduction& r) {
        return r.outcome.effect() ? std::optional(r.outcome.effect()->kind) : std::nullopt;
    }
};

// Rows follow the order of the checks: mounted, workspace, mount, route generation, focus
// snapshot. Where a row breaks more than one thing, the expected kind shows which check comes
// first.
TEST_F(FocusTest, EntryChecksRunInTheOneOrderAndRefusalsKeepTheState) {
    openRoute(SecondaryDestination::connectors());
    const auto fence = route.currentFence();
    auto unmountedFocus = focus;
    unmountedFocus.isMounted = false;
    auto otherFocusWorkspace = focus;
    // The focus state belongs to workspace 2 while the route belongs to workspace 1, which is a
    // mismatch even when the command's fence is right.
    otherFocusWorkspace.tenant = tenant(2);
    auto staleSnapshot = context();
    // Opening the route moved its generation past 0, so 0 stands for a snapshot taken before that.
    staleSnapshot.focus.fence.routeGeneration = {0};
    struct Case {
        const char* name;
        SecondaryNavigationFocusState state;
        SecondaryNavigationFence fence;
        SecondaryCommandContext context;
        RK expected;
    };
    // Pairs a covering modal with a stale generation. The staleness must be reported, which shows
    // that the fence is checked before the layer gets its say.
    auto modal = context();
    modal.topLayer = SecondaryTopLayer::of(TK::modalWorkflow);
    // The first row also carries a foreign tenant and a wrong generation, yet being unmounted
    // wins. In the mount row tenant(1, 2) is the right workspace with another mount, so the answer
    // is a stale mount and not a wrong tenant.
    const Case rows[] = {
        {"unmounted", unmountedFocus, {tenant(3), {9}}, context(), RK::unmountedTenant},
        {"focus workspace", otherFocusWorkspace, fence, context(), RK::wrongTenant},
        {"fence workspace", focus, {tenant(2), fence.routeGeneration}, context(), RK::wrongTenant},
        {"fence mount",
         focus,
         {tenant(1, 2), fence.routeGeneration},
         context(),
         RK::staleMountGeneration},
        {"route generation, under a modal",
         focus,
         {tenant(), {0}},
         modal,
         RK::staleRouteGeneration},
        {"snapshot", focus, fence, staleSnapshot, RK::staleFocusSnapshot},
    };
    for (const auto& row : rows) {
        auto r = SecondaryNavigationFocusReducer::reduce(row.state, route, Command{Command::Back{}},
                                                         row.fence, row.context);
        EXPECT_EQ(rejection(r), row.expected) << row.name;
        // A refusal hands back the state it was given, so adopting it by mistake would change
        // nothing.
        EXPECT_EQ(r.state, row.state) << row.name;
        EXPECT_FALSE(r.navigation) << row.name;
    }
}

// A layer on top answers for the commands it holds, and the kind tells which layer it was.
// ContentReady is let through both the menu and the confirmation: it gets as far as finding no
// pending transfer, which a held command would not.
TEST_F(FocusTest, LayersOwnTheCommandsTheyHold) {
    openRoute(SecondaryDestination::connectors(connector("gmail")));
    struct Case {
        SecondaryTopLayer layer;
        Command command;
        std::optional<NK> expected;  // none: reduced
    };
    const auto menu = SecondaryTopLayer::dismissible(SecondaryDismissibleLayer::menu, control("m"));
    const auto ready = Command{Command::ContentReady{readiness(1)}};
    const Case rows[] = {
        {menu, Command{Command::CloseRoot{}}, NK::transientOwnsCommand},
        {menu,
         Command{Command::HandoffToSettings{SecondarySettingsDestination::connectors, std::nullopt,
                                            control("c"), readiness(2)}},
         NK::transientOwnsCommand},
        {menu, ready, NK::noPendingFocus},
        {SecondaryTopLayer::of(TK::irreversibleConfirmation), Command{Command::Back{}},
         NK::irreversibleConfirmationActive},
        {SecondaryTopLayer::of(TK::irreversibleConfirmation), ready, NK::noPendingFocus},
        {SecondaryTopLayer::of(TK::modalWorkflow), Command{Command::FocusLocalSearch{}},
         NK::modalWorkflowActive},
        {SecondaryTopLayer::of(TK::settings), Command{Command::Escape{}}, NK::settingsOwnsCommand},
    };
    for (const auto& row : rows) {
        // The layer must be set before run, which reads it through context(). None of these rows
        // is applied, so the route is the same for each.
        topLayer = row.layer;
        auto r = run(row.command);
        EXPECT_EQ(noChange(r), row.expected);
    }
}

// An open connector detail gives Escape something to unwind, so an unchanged route proves that the
// menu took the command.
TEST_F(FocusTest, EscapeUnderAMenuClosesItWithoutTouchingTheRoute) {
    openRoute(SecondaryDestination::connectors(connector("gmail")));
    const auto before = route;
    topLayer = SecondaryTopLayer::dismissible(SecondaryDismissibleLayer::menu, control("more"));
    // Focus goes back to the control that opened the menu, and that control has to be offered as
    // the opener candidate for the request to name it.
    fallback.opener = candidate(Anchor::control(control("more")));
    auto r = run(Command{Command::Escape{}});
    EXPECT_EQ(effect(r), EK::dismissedTransient);
    EXPECT_EQ(route, before);
    EXPECT_EQ(r.focusIntent.request->anchor, Anchor::control(control("more")));
    EXPECT_EQ(r.presentationIntent,
              SecondaryPresentationIntent::dismissTransient(SecondaryDismissibleLayer::menu));
}

// The usage page remembers the tab it was reached from, here skills. Back leads to that tab, and
// the announcement names it rather than the usage page being left.
TEST_F(FocusTest, BackFromAUsagePageReturnsToItsSummaryRow) {
    const auto a = agent(1);
    openRoute(SecondaryDestination::agentPassport(
        a, AgentPassportPage::usage(AgentUsageRange::days30, AgentPassportTab::skills)));
    fallback.row = candidate(Anchor::forRow(Row::agentUsageSummary(a)));
    auto r = run(Command{Command::Back{}});
    EXPECT_EQ(effect(r), EK::navigation);
    ASSERT_EQ(r.focusIntent.kind, SecondaryFocusIntent::Kind::request);
    EXPECT_EQ(r.focusIntent.request->anchor, Anchor::forRow(Row::agentUsageSummary(a)));
    EXPECT_EQ(r.focusIntent.request->fence, route.currentFence());  // the route after the change
    EXPECT_EQ(r.announcementIntent.backDestination,
              SecondaryBackDestination::passport(AgentPassportTab::skills));
}

// After the passport closes, focus goes to the first usable candidate in the order opener, row,
// surface default, rail. A candidate is passed over when it is unavailable or belongs to a
// different surface from the one returned to.
TEST_F(FocusTest, BackAtAPassportRootFallsDownTheChain) {
    const auto a = agent(1);
    openRoute(SecondaryDestination::agentPassport(
                  a, AgentPassportPage::overview(AgentPassportTab::overview)),
              Primary::agents(), "agents-list");
    const auto opened = route;
    struct Case {
        std::optional<SecondaryFocusCandidate> opener, row, surfaceDefault, rail;
        std::optional<Anchor> expected;
    };
    // The list of the primary surface the passport was opened from, which is where Back leads.
    const auto agentsList = Anchor::primaryList(Surface::primary(Primary::agents()));
    // Row by row: the enabled opener wins over an enabled row; a removed opener gives way to the
    // row; a filtered row gives way to the surface default; a heading of the connectors surface
    // does not fit a return to agents, so the agents rail is used; and a files rail does not fit
    // either, which leaves nothing.
    const Case rows[] = {
        {candidate(Anchor::control(control("agents-list"))),
         candidate(Anchor::forRow(Row::agentInstallation(a))),
         {},
         {},
         Anchor::control(control("agents-list"))},
        {candidate(Anchor::control(control("agents-list")), Availability::removed),
         candidate(Anchor::forRow(Row::agentInstallation(a))),
         {},
         {},
         Anchor::forRow(Row::agentInstallation(a))},
        {{},
         candidate(Anchor::forRow(Row::agentInstallation(a)), Availability::filtered),
         candidate(agentsList),
         {},
         agentsList},
        {{},
         {},
         candidate(Anchor::heading(Surface::connectors())),
         candidate(Anchor::forRail(SecondaryPrimaryRailControl::agents)),
         Anchor::forRail(SecondaryPrimaryRailControl::agents)},
        {{}, {}, {}, candidate(Anchor::forRail(SecondaryPrimaryRailControl::files)), std::nullopt},
    };
    for (const auto& row : rows) {
        // The previous row's Back closed the passport, so the opened route is put back first. The
        // fallback is emptied too, so that candidates do not leak from one row into the next.
        route = opened;
        fallback = {};
        fallback.opener = row.opener;
        fallback.row = row.row;
        fallback.surfaceDefault = row.surfaceDefault;
        fallback.rail = row.rail;
        auto r = run(Command{Command::Back{}});
        ASSERT_EQ(effect(r), EK::navigation);
        if (row.expected) {
            EXPECT_EQ(r.focusIntent.request->anchor, *row.expected);
        } else {
            // With no usable target the request is to clear focus, and the state must agree by
            // holding none.
            EXPECT_EQ(r.focusIntent, SecondaryFocusIntent::clear());
            EXPECT_FALSE(focus.currentFocus);
        }
    }
}

// Even an unchanged outcome carries the route reduction when the route reducer was consulted. Its
// reason stays distinct from a command that nobody handles, so a caller can tell the two apart.
TEST_F(FocusTest, NothingToUnwindCarriesTheRouteReduction) {
    auto r = run(Command{Command::Back{}});
    EXPECT_EQ(r.outcome, SecondaryCommandOutcome::unchanged(SecondaryCommandNoChange::route(
                             SecondaryNavigationNoChange::nothingToUnwind)));
    EXPECT_TRUE(r.navigation);
    EXPECT_NE(r.outcome, SecondaryCommandOutcome::unchanged(
                             SecondaryCommandNoChange::of(NK::commandUnhandled)));
}

TEST_F(FocusTest, RecordingMovingAndLocalSearch) {
    openRoute(SecondaryDestination::extensions(
        *ExtensionsDestination::make(ExtensionsTab::skills, std::nullopt)));
    const auto row = Anchor::forRow(Row::extensionSelection(skill("s")));
    // A hidden target is refused at recording, so it does not become the current focus, as the
    // next expectation relies on.
    EXPECT_EQ(
        rejection(run(Command{Command::RecordFocusChange{candidate(row, Availability::hidden)}})),
        RK::unavailableFocusTarget);
    EXPECT_EQ(
        rejection(run(Command{Command::MoveRow{SecondaryArrowDirection::down, candidate(row)}})),
        RK::invalidFocusAnchor);  // no current focus
    focusOn(Anchor::heading(Surface::extensions(ExtensionsTab::skills)));
    EXPECT_EQ(
        rejection(run(Command{Command::MoveRow{SecondaryArrowDirection::down, candidate(row)}})),
        RK::invalidFocusAnchor);  // focus not on a row
    focusOn(row);
    // The target is the focused row itself and the direction is sideways. Both are accepted, and
    // the effect reports the direction it was given.
    auto moved = run(Command{Command::MoveRow{SecondaryArrowDirection::left, candidate(row)}});
    EXPECT_EQ(*moved.outcome.effect(),
              SecondaryCommandEffect::with(EK::movedRow, SecondaryArrowDirection::left));

    // The offered search field belongs to the plugins tab while the skills tab shows, so it counts
    // as unavailable although it is enabled. The candidate for the matching tab is accepted next.
    fallback.search =
        candidate(Anchor::search(SecondarySearchRoot::extensions(ExtensionsTab::plugins)));
    EXPECT_EQ(rejection(run(Command{Command::FocusLocalSearch{}})), RK::unavailableFocusTarget);
    fallback.search =
        candidate(Anchor::search(SecondarySearchRoot::extensions(ExtensionsTab::skills)));
    EXPECT_EQ(effect(run(Command{Command::FocusLocalSearch{}})), EK::focusedLocalSearch);

    // A passport has no local search, so the same command is now unhandled rather than refused,
    // even though a search candidate is still in the fallback.
    openRoute(SecondaryDestination::agentPassport(
        agent(1), AgentPassportPage::overview(AgentPassportTab::overview)));
    // Starts again with no focus recorded under the new route.
    focus = SecondaryNavigationFocusState(route, std::nullopt);
    EXPECT_EQ(noChange(run(Command{Command::FocusLocalSearch{}})), NK::commandUnhandled);
    // A focus recorded under an older route generation cannot be moved from.
    focusOn(row);
    // Moves the route generation on without touching focus, which leaves the recorded row with an
    // outdated fence.
    openRoute(SecondaryDestination::connectors());
    EXPECT_EQ(
        rejection(run(Command{Command::MoveRow{SecondaryArrowDirection::up, candidate(row)}})),
        RK::invalidFocusAnchor);
}

// Selecting a connector changes the route at once but leaves focus on the row. The heading
// receives focus once ContentReady arrives with the readiness ID given at activation.
TEST_F(FocusTest, ActivatingAConnectorWaitsForItsContent) {
    const auto id = connector("gmail");
    openRoute(SecondaryDestination::connectors());
    focusOn(Anchor::forRow(Row::connector(id)));
    const auto activate = [&](SecondaryRowActivation activation, SecondaryRowActivationTrigger t) {
        return Command{Command::ActivateFocusedRow{t, std::move(activation), Availability::enabled,
                                                   readiness(1)}};
    };
    // The activation must be for the row that holds focus. Focus is on gmail, so selecting another
    // connector is refused.
    EXPECT_EQ(rejection(run(activate(SecondaryRowActivation::selectConnector(connector("other")),
                                     SecondaryRowActivationTrigger::enter))),
              RK::invalidRowActivation);
    // Enter and Space activate alike.
    const auto before = focus;
    const auto beforeRoute = route;
    // Both triggers are reduced from the same focus and route without adopting either answer.
    // Going through run would let the first change the starting point of the second.
    auto enter = SecondaryNavigationFocusReducer::reduce(
        focus, route,
        activate(SecondaryRowActivation::selectConnector(id), SecondaryRowActivationTrigger::enter),
        route.currentFence(), context());
    auto space = SecondaryNavigationFocusReducer::reduce(
        focus, route,
        activate(SecondaryRowActivation::selectConnector(id), SecondaryRowActivationTrigger::space),
        route.currentFence(), context());
    // Compares the entire answers, so the trigger must not leak into the state, the outcome or the
    // intents.
    EXPECT_EQ(enter, space);
    auto r = run(activate(SecondaryRowActivation::selectConnector(id),
                          SecondaryRowActivationTrigger::enter));
    EXPECT_EQ(effect(r), EK::activatedRow);
    EXPECT_EQ(r.focusIntent, SecondaryFocusIntent::preserveCurrent());
    // The row keeps focus across the route change and is given the new fence. With the old one,
    // the next MoveRow from it would be refused as an invalid anchor.
    EXPECT_EQ(focus.currentFocus->fence, route.currentFence());
    // Copied because the transfer is used up further down, while its announcement is still needed
    // for comparison.
    const auto pending = *focus.pendingFocusTransfer;
    EXPECT_EQ(pending.content, SecondaryReadyContent::connector(id));
    EXPECT_EQ(pending.target, Anchor::heading(Surface::connectors()));
    // The announcement is prepared at activation but held back in the transfer until the content
    // is there.
    EXPECT_EQ(pending.announcement,
              SecondaryAnnouncementIntent::selection(Row::connector(id),
                                                     SecondaryBackDestination::connectors()));
    // Guards the comparison of Enter and Space: the activation really changed both focus and
    // route.
    EXPECT_NE(before, focus);
    EXPECT_NE(beforeRoute, route);

    // A stale readiness ID leaves the transfer; the right one moves focus to the heading.
    fallback.surfaceDefault = candidate(Anchor::heading(Surface::connectors()));
    EXPECT_EQ(rejection(run(Command{Command::ContentReady{readiness(9)}})), RK::readinessMismatch);
    auto ready = run(Command{Command::ContentReady{readiness(1)}});
    EXPECT_EQ(effect(ready), EK::focusedReadyContent);
    EXPECT_EQ(ready.focusIntent.request->anchor, Anchor::heading(Surface::connectors()));
    EXPECT_EQ(ready.announcementIntent, pending.announcement);
    // The transfer completes once. A repeated signal with the same ID finds nothing pending.
    EXPECT_EQ(noChange(run(Command{Command::ContentReady{readiness(1)}})), NK::noPendingFocus);
}

// Focus that arrives late must not pull the user away from where they went in the meantime. The
// transfer still ends, but with an announcement and no focus request.
TEST_F(FocusTest, ContentReadyAfterTheUserMovedFocusOnlyAnnounces) {
    const auto id = connector("gmail");
    openRoute(SecondaryDestination::connectors());
    focusOn(Anchor::forRow(Row::connector(id)));
    run(Command{Command::ActivateFocusedRow{SecondaryRowActivationTrigger::enter,
                                            SecondaryRowActivation::selectConnector(id),
                                            Availability::enabled, readiness(1)}});
    // Recording another row is what marks the user as having moved on. The route is unchanged, and
    // so is the pending transfer, which the next command can still find.
    focusOn(Anchor::forRow(Row::connector(connector("other"))));
    fallback.surfaceDefault = candidate(Anchor::heading(Surface::connectors()));
    auto ready = run(Command{Command::ContentReady{readiness(1)}});
    EXPECT_EQ(effect(ready), EK::announcedReadyContent);
    EXPECT_EQ(ready.focusIntent, SecondaryFocusIntent::preserveCurrent());
}

// The focused row and the activation agree on agent 1, but the passport shown is that of agent 2.
// Agreement between row and activation is not enough; the route has to match as well, and no route
// reduction is produced.
TEST_F(FocusTest, UsageActivationNeedsThatAgentsPassport) {
    openRoute(SecondaryDestination::agentPassport(
        agent(2), AgentPassportPage::overview(AgentPassportTab::overview)));
    focusOn(Anchor::forRow(Row::agentUsageSummary(agent(1))));
    auto r = run(Command{Command::ActivateFocusedRow{
        SecondaryRowActivationTrigger::enter,
        SecondaryRowActivation::showUsage(agent(1), AgentUsageRange::days14), Availability::enabled,
        readiness(1)}});
    EXPECT_EQ(rejection(r), RK::invalidRowActivation);
    EXPECT_FALSE(r.navigation);
}

TEST_F(FocusTest, ContentFailureAnnouncesAndMayMoveToRetry) {
    const auto id = connector("gmail");
    openRoute(SecondaryDestination::connectors());
    focusOn(Anchor::forRow(Row::connector(id)));
    run(Command{Command::ActivateFocusedRow{SecondaryRowActivationTrigger::enter,
                                            SecondaryRowActivation::selectConnector(id),
                                            Availability::enabled, readiness(1)}});
    // A failure uses up the pending transfer, so this state is put back before the second and
    // third cases.
    const auto pendingState = focus;
    fallback.retry = candidate(Anchor::control(control("retry")));
    // With true as the third value focus stays where it is, although a usable retry candidate is
    // on offer. The announcement goes out either way.
    auto conveyed = run(Command{Command::ContentFailed{
        readiness(1), SecondaryTerminalFailureReason::offline, true, control("retry")}});
    EXPECT_EQ(conveyed.focusIntent, SecondaryFocusIntent::preserveCurrent());
    EXPECT_EQ(conveyed.announcementIntent, SecondaryAnnouncementIntent::terminalFailure(
                                               SecondaryTerminalFailureReason::offline));
    focus = pendingState;
    // With false, focus moves to the retry control. The control named in the command matches the
    // retry candidate in the fallback.
    auto moved = run(Command{Command::ContentFailed{
        readiness(1), SecondaryTerminalFailureReason::failed, false, control("retry")}});
    EXPECT_EQ(moved.focusIntent.request->anchor, Anchor::control(control("retry")));
    focus = pendingState;
    // A modal on top does not hold this command back: the failure is still announced and the
    // transfer removed. It does keep focus from moving behind the modal, even though the third
    // value is false.
    topLayer = SecondaryTopLayer::of(TK::modalWorkflow);
    auto covered = run(Command{Command::ContentFailed{
        readiness(1), SecondaryTerminalFailureReason::failed, false, control("retry")}});
    EXPECT_EQ(effect(covered), EK::announcedTerminalFailure);
    EXPECT_EQ(covered.focusIntent, SecondaryFocusIntent::preserveCurrent());
    EXPECT_FALSE(focus.pendingFocusTransfer);
}

// Invalidation has to work even when the sender lags behind, so a stale route generation and a
// stale snapshot do not stop it. A tenant that is already unmounted does.
TEST_F(FocusTest, InvalidationIgnoresStaleRouteAndSnapshotAndSaturates) {
    openRoute(SecondaryDestination::connectors());
    focusOn(Anchor::heading(Surface::connectors()));
    // At the largest value another step would wrap round to small numbers and could make old
    // fences look current. The expected result stays at this value.
    route.routeGeneration.rawValue = kLargestGeneration;
    reduceMotion = true;
    // The context is read after reduceMotion is set, so the flag is in it. Its fence is then
    // replaced by an outdated generation, as is the command's own fence below.
    auto staleContext = context();
    staleContext.focus.fence.routeGeneration = {3};
    auto r = SecondaryNavigationFocusReducer::reduce(
        focus, route, Command{Command::InvalidateTenant{}}, SecondaryNavigationFence{tenant(), {3}},
        staleContext);
    EXPECT_EQ(effect(r), EK::invalidatedTenant);
    EXPECT_FALSE(r.state.isMounted);
    EXPECT_FALSE(r.state.currentFocus);
    EXPECT_EQ(r.navigation->state.routeGeneration.rawValue, kLargestGeneration);
    EXPECT_EQ(r.presentationIntent.kind, SecondaryPresentationIntent::Kind::purgeTenant);
    EXPECT_EQ(r.transitionPolicy, SecondaryFocusTransitionPolicy::nonMotion);
    // Sent again with a current fence but the stale snapshot. The mount check comes first, so the
    // answer is about the unmounted tenant.
    auto again = SecondaryNavigationFocusReducer::reduce(
        r.state, r.navigation->state, Command{Command::InvalidateTenant{}},
        r.navigation->state.currentFence(), staleContext);
    EXPECT_EQ(rejection(again), RK::unmountedTenant);
    EXPECT_EQ(again.state, r.state);
    // The motion setting is respected in refusals as well as in applied answers.
    EXPECT_EQ(again.transitionPolicy, SecondaryFocusTransitionPolicy::nonMotion);
}

// ---- selection reconciliation --------------------------------------------------------------

class ReconcileTest : public FocusTest {
  protected:
    // A selection list has a generation of its own, separate from the route's. The default 3
    // stands for the current one throughout these tests.
    SecondarySelectionFocusFence listFence(SecondarySelectionFocusScope scope,
                                           std::uint64_t g = 3) {
        return {tenant(), std::move(scope), {g}};
    }
    // Uses one list fence both for the event and as the current one, so they agree by
    // construction. Tests that call this depend on the change, the scope and the route, not on a
    // late event.
    Command report(SecondarySelectionFocusChange change, SecondarySelectionFocusScope scope) {
        const auto fence = listFence(scope);
        return Command{Command::ReconcileSelection{
            SecondarySelectionFocusEvent{route.currentFence(), fence, std::move(change)}, fence}};
    }
    using CK = SecondarySelectionFocusChange::Kind;
};

// Follows the checks on a selection event: tenant and mount, scope, selection generation, route
// generation, then whether the changed row is the one shown.
TEST_F(ReconcileTest, ValidationOrder) {
    const auto id = connector("gmail");
    openRoute(SecondaryDestination::connectors(id));
    const auto change = SecondarySelectionFocusChange::of(CK::preserved, Row::connector(id));
    const auto good = listFence(SecondarySelectionFocusScope::connectors());
    struct Case {
        const char* name;
        SecondarySelectionFocusEvent event;
        SecondarySelectionFocusFence current;
        std::optional<RK> expected;
    };
    // Used for the event and for the current fence alike, so the two agree with each other and the
    // mismatch is with the connectors route.
    auto wrongScope = good;
    wrongScope.scope = SecondarySelectionFocusScope::extensions(ExtensionsTab::plugins);
    // The list has moved on to generation 4 while the event still says 3. Its row also has a stale
    // route generation, and the selection is the one reported.
    auto ahead = good;
    ahead.generation = {4};
    // The fixture's mount is 1, so 0 is the same workspace under an earlier mount.
    auto olderMount = good;
    olderMount.tenant.mountGeneration = 0;
    // The last row passes all the checks and is still not applied: a preserved selection asks for
    // no change, so neither a rejection nor an effect is expected.
    const Case rows[] = {
        {"route workspace",
         {{tenant(2), route.routeGeneration}, good, change},
         good,
         RK::wrongTenant},
        {"selection mount",
         {route.currentFence(), olderMount, change},
         good,
         RK::staleMountGeneration},
        {"scope",
         {route.currentFence(), wrongScope, change},
         wrongScope,
         RK::selectionContextMismatch},
        {"generation before route",
         {{tenant(), {0}}, good, change},
         ahead,
         RK::staleSelectionGeneration},
        {"route", {{tenant(), {0}}, good, change}, good, RK::staleRouteGeneration},
        {"other connector",
         {route.currentFence(), good,
          SecondarySelectionFocusChange::of(CK::preserved, Row::connector(connector("x")))},
         good,
         RK::selectionContextMismatch},
        {"preserved", {route.currentFence(), good, change}, good, std::nullopt},
    };
    for (const auto& row : rows) {
        auto r = run(Command{Command::ReconcileSelection{row.event, row.current}});
        EXPECT_EQ(rejection(r), row.expected) << row.name;
        EXPECT_FALSE(r.outcome.isApplied()) << row.name;
    }
}

// Filtering out the shown connector closes its detail and leaves a token behind. When the
// connector is restored, the token is what lets the detail reopen.
TEST_F(ReconcileTest, AFilteredConnectorClosesItsDetailAndComesBack) {
    const auto id = connector("gmail");
    const auto scope = SecondarySelectionFocusScope::connectors();
    openRoute(SecondaryDestination::connectors(id));
    // An enabled candidate that must be passed over now, because its row is the one disappearing.
    // The same candidate is chosen later, once the row is back.
    fallback.row = candidate(Anchor::forRow(Row::connector(id)));  // the affected row itself
    fallback.surfaceDefault = candidate(Anchor::heading(Surface::connectors()));
    auto filtered = run(report(
        SecondarySelectionFocusChange::of(CK::temporarilyFiltered, Row::connector(id)), scope));
    EXPECT_EQ(effect(filtered), EK::reconciledSelection);
    EXPECT_EQ(route.activeDestination, SecondaryDestination::connectors());
    EXPECT_EQ(filtered.focusIntent.request->anchor, Anchor::heading(Surface::connectors()));
    EXPECT_EQ(filtered.presentationIntent,
              SecondaryPresentationIntent::closeDetail(Row::connector(id)));
    ASSERT_TRUE(focus.filteredRouteToken);
    // For a connector the token needs no more than a return to the list, because closing the
    // detail left the list open.
    EXPECT_EQ(focus.filteredRouteToken->restoration, SecondaryFilteredRouteRestoration::listRoot());
    // The token carries the fence of the route after the detail closed, not of the one it was
    // filtered from.
    EXPECT_EQ(focus.filteredRouteToken->restorationFence, route.currentFence());

    auto restored =
        run(report(SecondarySelectionFocusChange::of(CK::restored, Row::connector(id)), scope));
    EXPECT_EQ(effect(restored), EK::reconciledSelection);
    EXPECT_EQ(route.activeDestination, SecondaryDestination::connectors(id));
    EXPECT_EQ(restored.focusIntent.request->anchor, Anchor::forRow(Row::connector(id)));
    // Restoring uses the token up, so a second restored event could not rely on it.
    EXPECT_FALSE(focus.filteredRouteToken);
}

// The filter has already closed the detail, so a revocation that follows has no route step and no
// detail to close. It still announces the reason and drops the token, since the connector will not
// come back.
TEST_F(ReconcileTest, InvalidatedAfterAFilterLeavesTheRouteAlone) {
    const auto id = connector("gmail");
    const auto scope = SecondarySelectionFocusScope::connectors();
    openRoute(SecondaryDestination::connectors(id));
    run(report(SecondarySelectionFocusChange::of(CK::temporarilyFiltered, Row::connector(id)),
               scope));
    const auto before = route;
    auto gone = run(report(SecondarySelectionFocusChange::invalidated(
                               Row::connector(id), StableSelectionInvalidationReason::revoked),
                           scope));
    EXPECT_EQ(effect(gone), EK::reconciledSelection);
    EXPECT_FALSE(gone.navigation);
    EXPECT_EQ(route, before);
    EXPECT_EQ(gone.presentationIntent, SecondaryPresentationIntent::none());
    EXPECT_EQ(gone.announcementIntent.reason, StableSelectionInvalidationReason::revoked);
    EXPECT_FALSE(focus.filteredRouteToken);
}

// An agent's passport is a root, so filtering the agent closes it entirely. The token therefore
// has to hold more than a connector's does: the page, the primary surface it came from and the
// opener.
TEST_F(ReconcileTest, AFilteredAgentRemembersItsPassportAndReopensIt) {
    const auto a = agent(1);
    const auto page = AgentPassportPage::usage(AgentUsageRange::days30, AgentPassportTab::memory);
    openRoute(SecondaryDestination::agentPassport(a, page), Primary::files(), "opener-x");
    // A confirmation holds back user commands such as Back, but a selection event reports
    // something that has already happened and is applied beneath it. Just the focus request is
    // withheld.
    topLayer = SecondaryTopLayer::of(TK::irreversibleConfirmation);
    auto filtered = run(report(
        SecondarySelectionFocusChange::of(CK::temporarilyFiltered, Row::agentInstallation(a)),
        SecondarySelectionFocusScope::agents()));
    EXPECT_EQ(effect(filtered), EK::reconciledSelection);
    EXPECT_EQ(filtered.focusIntent, SecondaryFocusIntent::preserveCurrent());
    EXPECT_FALSE(focus.currentFocus);
    ASSERT_TRUE(focus.filteredRouteToken && focus.filteredRouteToken->restoration.agent);
    const auto& restoration = *focus.filteredRouteToken->restoration.agent;
    EXPECT_EQ(restoration.destination, SecondaryDestination::agentPassport(a, page));
    EXPECT_EQ(restoration.primaryOrigin, Primary::files());
    EXPECT_EQ(restoration.focusControlID, control("opener-x"));
    // The passport was the sole root, so nothing is left open after it closes.
    EXPECT_FALSE(route.activeDestination);

    // The layer is lifted before the agent returns, so this half checks reopening without anything
    // on top.
    topLayer = SecondaryTopLayer::none();
    auto restored =
        run(report(SecondarySelectionFocusChange::of(CK::restored, Row::agentInstallation(a)),
                   SecondarySelectionFocusScope::agents()));
    EXPECT_EQ(effect(restored), EK::reconciledSelection);
    // The range of 30 days and the memory tab come back with the passport, rather than its
    // overview.
    EXPECT_EQ(route.activeDestination, SecondaryDestination::agentPassport(a, page));
}

TEST_F(ReconcileTest, AnAgentTokenWithoutAUsableReturnTokenNamesTheDirectoryControl) {
    const auto a = agent(1);
    openRoute(SecondaryDestination::agentPassport(
        a, AgentPassportPage::overview(AgentPassportTab::overview)));
    // The fixture's mount is 1, so a token marked 9 does not belong to it and its opener cannot be
    // used for the restoration.
    route.returnToken->tenant.mountGeneration = 9;  // an older mount's token
    run(report(
        SecondarySelectionFocusChange::of(CK::temporarilyFiltered, Row::agentInstallation(a)),
        SecondarySelectionFocusScope::agents()));
    const auto& restoration = *focus.filteredRouteToken->restoration.agent;
    EXPECT_EQ(restoration.primaryOrigin, Primary::agents());
    // The control ID is derived from the agent, so it can be formed without a record of the
    // opener. The prefix has 16 characters and the UUID text 36, which gives the 52 checked next.
    EXPECT_EQ(restoration.focusControlID.rawValue(),
              "agent-directory:" + a.rawValue.lowercaseString());
    EXPECT_EQ(restoration.focusControlID.rawValue().size(), 52u);
}

// ---- settings hand-off and return ---------------------------------------------------------

class SettingsTest : public FocusTest {
  protected:
    // The readiness number tells one hand-off from the next, so a test can send a second one that
    // differs from the first in that ID alone.
    Command handoff(int readinessNumber = 1) {
        return Command{Command::HandoffToSettings{SecondarySettingsDestination::connectors,
                                                  std::nullopt, control("open-settings"),
                                                  readiness(readinessNumber)}};
    }
    static Command back(SecondarySettingsReturnValidation v) {
        return Command{Command::SettingsBackToApp{std::move(v)}};
    }
};

TEST_F(SettingsTest, HandOffAndRestoreTheSamePlace) {
    // A hand-off needs a place to come back to, and with no destination open there is none to
    // record.
    EXPECT_EQ(rejection(run(handoff())), RK::settingsReturnMismatch);  // nothing shown
    const auto id = connector("gmail");
    const auto shown = SecondaryDestination::connectors(id);
    openRoute(shown, Primary::files());
    auto opened = run(handoff());
    EXPECT_EQ(effect(opened), EK::openedSettings);
    EXPECT_EQ(opened.presentationIntent, SecondaryPresentationIntent::presentSettings(
                                             SecondarySettingsDestination::connectors));
    // A second hand-off takes the place of the first instead of stacking, so one return is enough
    // to end it.
    EXPECT_EQ(effect(run(handoff(2))), EK::replacedSettingsHandoff);
    // With a hand-off in progress the pane's own commands wait.
    EXPECT_EQ(noChange(run(Command{Command::Back{}})), NK::settingsOwnsCommand);

    fallback.row = candidate(Anchor::forRow(Row::connector(id)));
    // The validated destination matches the one recorded and the route has not moved since, so the
    // return restores the place without unwinding.
    auto restored = run(back(SecondarySettingsReturnValidation::validated(shown)));
    EXPECT_EQ(effect(restored), EK::returnedFromSettings);
    EXPECT_EQ(restored.focusIntent.request->anchor, Anchor::forRow(Row::connector(id)));
    EXPECT_EQ(restored.announcementIntent, SecondaryAnnouncementIntent::settingsReturned(
                                               SecondarySettingsDestination::connectors, shown,
                                               SecondaryBackDestination::connectors()));
    EXPECT_FALSE(focus.settingsHandoff);
    // The first return consumed the hand-off, so repeating it finds nothing to return from.
    EXPECT_EQ(noChange(run(back(SecondarySettingsReturnValidation::validated(shown)))),
              NK::noSettingsReturn);
}

// When the place cannot be restored, the roots are closed down to the primary surface below them.
// The passport was opened with agents as its origin, yet the return ends at files, where the lower
// root came from.
TEST_F(SettingsTest, AnInvalidReturnUnwindsToThePrimarySurface) {
    const auto a = agent(1);
    openRoute(SecondaryDestination::connectors(), Primary::files());
    openRoute(SecondaryDestination::agentPassport(
        a, AgentPassportPage::overview(AgentPassportTab::overview)));
    run(handoff());
    // The surface default has to belong to files, the surface reached at the end, for it to
    // receive focus.
    fallback.surfaceDefault = candidate(Anchor::heading(Surface::primary(Primary::files())));
    auto r = run(back(SecondarySettingsReturnValidation::invalid(
        SecondarySettingsReturnFailure::selectionRevoked)));
    EXPECT_EQ(effect(r), EK::returnedToPrimary);
    EXPECT_FALSE(route.activeDestination);  // two closeRoot steps: passport, then connectors
    EXPECT_EQ(r.presentationIntent, SecondaryPresentationIntent::returnToPrimary(Primary::files()));
    EXPECT_EQ(r.focusIntent.request->anchor, Anchor::heading(Surface::primary(Primary::files())));
    EXPECT_EQ(r.announcementIntent, SecondaryAnnouncementIntent::settingsReturnUnavailable(
                                        SecondarySettingsReturnFailure::selectionRevoked));
}

// Opening and closing a detail shows the same destination as before but advances the generation
// twice. The return compares more than the destination, so it reports a changed route and goes to
// the primary surface.
TEST_F(SettingsTest, AValidatedReturnAfterTheRouteMovedIsARouteChange) {
    const auto shown = SecondaryDestination::connectors();
    openRoute(shown, Primary::agents());
    run(handoff());
    // Steps the route directly, because run would answer that settings owns the command while the
    // hand-off is in progress.
    route =
        SecondaryNavigationReducer::reduce(
            route, SecondaryNavigationAction::selectConnector(connector("x")), route.currentFence())
            .state;
    route = SecondaryNavigationReducer::reduce(
                route, SecondaryNavigationAction::unwind(SecondaryUnwindAction::closeDetail),
                route.currentFence())
                .state;
    auto r = run(back(SecondarySettingsReturnValidation::validated(shown)));
    EXPECT_EQ(r.announcementIntent, SecondaryAnnouncementIntent::settingsReturnUnavailable(
                                        SecondarySettingsReturnFailure::routeChanged));
    EXPECT_EQ(r.presentationIntent,
              SecondaryPresentationIntent::returnToPrimary(Primary::agents()));
}

// Unwinding two roots takes two generations, and one below the largest leaves room for one. The
// whole return is refused up front, so the first root is not closed without the second.
TEST_F(SettingsTest, ExhaustionIsRefusedBeforeAnyStepAndConsumesTheHandoff) {
    openRoute(SecondaryDestination::connectors(), Primary::files());
    openRoute(SecondaryDestination::agentPassport(
        agent(1), AgentPassportPage::overview(AgentPassportTab::overview)));
    run(handoff());
    route.routeGeneration.rawValue = kLargestGeneration - 1;
    // Calls the reducer directly so that focus remains the state from before the attempt and can
    // be compared with the answer.
    auto r = SecondaryNavigationFocusReducer::reduce(
        focus, route,
        back(SecondarySettingsReturnValidation::invalid(
            SecondarySettingsReturnFailure::selectionRemoved)),
        route.currentFence(), context());
    // The refusal comes from the route and is passed on as such, not translated into a settings
    // failure.
    EXPECT_EQ(r.outcome, SecondaryCommandOutcome::rejected(SecondaryCommandRejection::route(
                             SecondaryNavigationRejection::generationExhausted)));
    EXPECT_EQ(r.navigation->state, route);  // never half unwound
    EXPECT_FALSE(r.state.settingsHandoff);  // the attempt consumed the hand-off
    EXPECT_TRUE(focus.settingsHandoff);     // but the refused answer is not adopted
}

TEST_F(SettingsTest, MembershipRevokedInvalidatesTheTenant) {
    openRoute(SecondaryDestination::connectors(), Primary::files());
    run(handoff());
    // Losing membership is treated differently from the other invalid returns: it invalidates the
    // tenant, so route and focus are both unmounted. The announcement still explains it as a
    // failed return from settings.
    auto r = run(back(SecondarySettingsReturnValidation::invalid(
        SecondarySettingsReturnFailure::membershipRevoked)));
    EXPECT_EQ(effect(r), EK::invalidatedTenant);
    EXPECT_FALSE(route.isMounted);
    EXPECT_FALSE(focus.isMounted);
    EXPECT_EQ(r.announcementIntent, SecondaryAnnouncementIntent::settingsReturnUnavailable(
                                        SecondarySettingsReturnFailure::membershipRevoked));
}

// An event about something that is not on screen must not disturb what is. Agent 1 is filtered
// while agent 2's passport shows, so no token is made and the passport stays open.
TEST_F(ReconcileTest, AFilteredAgentWhileAnotherPassportShowsIsNotTaken) {
    openRoute(SecondaryDestination::agentPassport(
        agent(2), AgentPassportPage::overview(AgentPassportTab::overview)));
    const auto before = route;
    auto r = run(report(SecondarySelectionFocusChange::of(CK::temporarilyFiltered,
                                                          Row::agentInstallation(agent(1))),
                        SecondarySelectionFocusScope::agents()));
    EXPECT_EQ(rejection(r), RK::selectionContextMismatch);
    EXPECT_EQ(route, before);
    // A skill coming back while the plugins tab shows restores nothing.
    openRoute(SecondaryDestination::extensions(
        *ExtensionsDestination::make(ExtensionsTab::plugins, std::nullopt)));
    // The row and the list's scope agree on skills, but the route shows plugins and there is no
    // token to restore from.
    auto skillBack = run(
        report(SecondarySelectionFocusChange::of(CK::restored, Row::extensionSelection(skill("s"))),
               SecondarySelectionFocusScope::extensions(ExtensionsTab::skills)));
    EXPECT_EQ(rejection(skillBack), RK::selectionContextMismatch);
}

// The filter closes the connector detail behind settings and so advances the route generation. The
// focus and the pending settings transfer both have to be carried over to the new fence, or they
// would refer to a route that no longer exists.
TEST_F(ReconcileTest, AFilterDuringAHandoffKeepsTheSettingsFocus) {
    const auto id = connector("gmail");
    openRoute(SecondaryDestination::connectors(id));
    focusOn(Anchor::forRow(Row::connector(id)));
    // Sent with the detail open and its row focused, this leaves a pending transfer towards
    // settings beside the recorded focus.
    run(Command{Command::HandoffToSettings{SecondarySettingsDestination::connectors, std::nullopt,
                                           control("s"), readiness(4)}});
    auto r =
        run(report(SecondarySelectionFocusChange::of(CK::temporarilyFiltered, Row::connector(id)),
                   SecondarySelectionFocusScope::connectors()));
    EXPECT_EQ(effect(r), EK::reconciledSelection);
    EXPECT_EQ(r.focusIntent, SecondaryFocusIntent::preserveCurrent());
    EXPECT_EQ(focus.currentFocus->fence, route.currentFence());  // re-fenced to the new route
    ASSERT_TRUE(focus.pendingFocusTransfer);                     // the settings transfer survives
    EXPECT_EQ(focus.pendingFocusTransfer->fence, route.currentFence());
    EXPECT_TRUE(focus.settingsHandoff);
}

TEST_F(SettingsTest, DismissingDuringAHandoffFallsBackToSettingsOnly) {
    openRoute(SecondaryDestination::connectors(), Primary::files());
    run(handoff());
    // The popover names its opener, but no opener candidate is offered, so focus must be found
    // further down the chain.
    topLayer = SecondaryTopLayer::dismissible(SecondaryDismissibleLayer::popover, control("gone"));
    // Both candidates fit the route behind settings and would do without a hand-off. While one is
    // in progress the surface on show is settings, so neither is taken.
    fallback.surfaceDefault = candidate(Anchor::heading(Surface::connectors()));
    fallback.rail = candidate(Anchor::forRail(SecondaryPrimaryRailControl::files));
    auto r = run(Command{Command::Back{}});
    EXPECT_EQ(effect(r), EK::dismissedTransient);
    EXPECT_EQ(r.focusIntent,
              SecondaryFocusIntent::clear());  // neither the route's surface nor a rail
    // A default on the settings surface is accepted. The layer member still says popover, so the
    // second command dismisses it again.
    fallback.surfaceDefault =
        candidate(Anchor::primaryList(Surface::settings(SecondarySettingsDestination::connectors)));
    r = run(Command{Command::Escape{}});
    EXPECT_EQ(r.focusIntent.request->anchor,
              Anchor::primaryList(Surface::settings(SecondarySettingsDestination::connectors)));
}

TEST(SecondaryFocusVocabulary, ScrollAnchorsAndSelectionEvents) {
    // The limit is 256 characters inclusive. Refused besides longer text are the empty string,
    // spaces at either end or inside, and characters outside ASCII.
    EXPECT_TRUE(SecondaryScrollAnchorID::parse(std::string(256, 'a')));
    EXPECT_FALSE(SecondaryScrollAnchorID::parse(std::string(257, 'a')));
    EXPECT_TRUE(SecondaryScrollAnchorID::parse("section:connectors"));
    for (const char* bad : {"", "a b", " a", "a ", "caf\xC3\xA9"})
        EXPECT_FALSE(SecondaryScrollAnchorID::parse(bad)) << bad;

    using E = StableSelectionEffect<ConnectorID>;
    const auto id = connector("gmail");
    const SecondaryNavigationFence route{tenant(), {2}};
    const SecondarySelectionFocusFence list{
        tenant(), SecondarySelectionFocusScope::connectors(), {3}};
    // These effects give no event at all, because they leave the focus layer nothing to reconcile.
    for (const auto& quiet :
         {E::of(E::Kind::clearedSelection, id), E::of(E::Kind::remainedFiltered, id),
          E::of(E::Kind::beganRefresh), E::of(E::Kind::invalidatedTenant)})
        EXPECT_FALSE(SecondarySelectionFocusEvent::connector(quiet, route, list));
    // Selecting a row and keeping it selected are reported as the same change, so the focus layer
    // does not distinguish them.
    for (const auto& kept : {E::of(E::Kind::selected, id), E::of(E::Kind::preservedSelection, id)})
        EXPECT_EQ(SecondarySelectionFocusEvent::connector(kept, route, list)->change,
                  SecondarySelectionFocusChange::of(SecondarySelectionFocusChange::Kind::preserved,
                                                    Row::connector(id)));
    using A = StableSelectionEffect<AgentInstallationID>;
    // The reason for the invalidation has to travel with the event, since the announcement repeats
    // it.
    const auto gone = SecondarySelectionFocusEvent::agent(
        A::invalidatedSelection(agent(1), StableSelectionInvalidationReason::revoked), route, list);
    EXPECT_EQ(gone->change,
              SecondarySelectionFocusChange::invalidated(
                  Row::agentInstallation(agent(1)), StableSelectionInvalidationReason::revoked));
}

// Every value the focus layer exchanges is a key, member by member.
TEST(SecondaryFocusVocabulary, ValuesAreKeysMemberByMember) {
    const auto gmail = Row::connector(connector("gmail"));
    // Seven values with gmail given twice make six. The agent's installation and usage rows share
    // an ID, as do the plugin and the skill called p, so the kind of row must take part in
    // equality and in the hash.
    EXPECT_EQ(distinct({Row::agentInstallation(agent(1)), Row::agentUsageSummary(agent(1)),
                        Row::agentInstallation(agent(2)), gmail, Row::connector(connector("gmail")),
                        Row::extensionSelection(plugin("p")), Row::extensionSelection(skill("p"))}),
              6u);
    EXPECT_EQ(distinct({Anchor::heading(Surface::connectors()),
                        Anchor::primaryList(Surface::connectors()),
                        Anchor::heading(Surface::extensions(ExtensionsTab::skills)),
                        Anchor::heading(Surface::extensions(ExtensionsTab::plugins)),
                        Anchor::search(SecondarySearchRoot::connectors()),
                        Anchor::forRail(SecondaryPrimaryRailControl::files), Anchor::forRow(gmail),
                        Anchor::control(control("a")), Anchor::control(control("b"))}),
              9u);

    // Two fallbacks that differ only in the retry candidate's availability.
    SecondaryFocusFallback fallback{
        {tenant(), {1}}, {}, {}, {}, {}, {}, candidate(Anchor::control(control("retry")))};
    // The retry candidate is the last member and the change is one level inside it, so a
    // comparison or hash that stopped at the outer members or skipped the last one would count one
    // value here.
    auto disabledRetry = fallback;
    disabledRetry.retry->availability = Availability::disabled;
    EXPECT_EQ(distinct({fallback, disabledRetry}), 2u);
    // The first two contexts differ in the motion flag and the first and third in the top layer.
    EXPECT_EQ(distinct({SecondaryCommandContext{SecondaryTopLayer::none(), fallback, false},
                        SecondaryCommandContext{SecondaryTopLayer::none(), fallback, true},
                        SecondaryCommandContext{SecondaryTopLayer::dismissible(
                                                    SecondaryDismissibleLayer::menu, control("m")),
                                                fallback, false}}),
              3u);

    const auto c = candidate(Anchor::forRow(gmail));
    const Command::ContentFailed failed{readiness(1), SecondaryTerminalFailureReason::offline,
                                        false, control("retry")};
    // Differs from the first failure in its last member alone.
    auto otherRetry = failed;
    otherRetry.retryControlID = control("again");
    // Back, Escape and InvalidateTenant carry no data, so they can be told apart only if the kind
    // of command is part of the key.
    EXPECT_EQ(distinct({Command{Command::MoveRow{SecondaryArrowDirection::down, c}},
                        Command{Command::MoveRow{SecondaryArrowDirection::up, c}},
                        Command{Command::Back{}}, Command{Command::Escape{}},
                        Command{Command::InvalidateTenant{}}, Command{failed}, Command{otherRetry},
                        Command{Command::ContentReady{readiness(1)}}}),
              8u);

    using Outcome = SecondaryCommandOutcome;
    // The first two are both unchanged and differ in the reason. The last two have the same effect
    // kind and differ in direction.
    EXPECT_EQ(distinct({Outcome::unchanged(SecondaryCommandNoChange::route(
                            SecondaryNavigationNoChange::nothingToUnwind)),
                        Outcome::unchanged(SecondaryCommandNoChange::of(NK::commandUnhandled)),
                        Outcome::rejected(SecondaryCommandRejection::of(RK::wrongTenant)),
                        Outcome::applied(SecondaryCommandEffect::with(EK::movedRow,
                                                                      SecondaryArrowDirection::up)),
                        Outcome::applied(SecondaryCommandEffect::with(
                            EK::movedRow, SecondaryArrowDirection::down))}),
              5u);

    // The focus state: the member-wise initialiser stores what it is given.
    const SecondaryNavigationState route(tenant());
    const SecondaryNavigationFocusState initial(route, std::nullopt);
    // Spells out the state that a mounted route with no focus produces, to show that both
    // constructors arrive at the same value.
    const SecondaryNavigationFocusState same(tenant(), std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, true);
    const SecondaryFocusRequest request{route.currentFence(), Anchor::forRow(gmail)};
    const SecondaryNavigationFocusState focused(tenant(), request, std::nullopt, std::nullopt,
                                                std::nullopt, false);
    EXPECT_EQ(same, initial);
    EXPECT_EQ(focused.currentFocus, request);
    EXPECT_FALSE(focused.isMounted);
    // The first two are equal, so four values count as three.
    EXPECT_EQ(distinct({initial, same, focused,
                        SecondaryNavigationFocusState(route, Anchor::forRow(gmail))}),
              3u);

    const SecondaryCommandReduction plain{
        initial,
        std::nullopt,
        Outcome::unchanged(SecondaryCommandNoChange::of(NK::commandUnhandled)),
        SecondaryFocusIntent::none(),
        SecondaryAnnouncementIntent::none(),
        SecondaryPresentationIntent::none(),
        SecondaryFocusTransitionPolicy::standard};
    auto still = plain;
    // The transition policy is the last member given above, and changing it alone has to make a
    // different answer.
    still.transitionPolicy = SecondaryFocusTransitionPolicy::nonMotion;
    auto announced = plain;
    announced.announcementIntent =
        SecondaryAnnouncementIntent::terminalFailure(SecondaryTerminalFailureReason::failed);
    // The repeated plain value is counted once, which gives three out of four.
    EXPECT_EQ(distinct({plain, still, announced, plain}), 3u);

    // Announcements that differ only in where back leads.
    using Announce = SecondaryAnnouncementIntent;
    using Back = SecondaryBackDestination;
    const auto passportBack = Back::passport(AgentPassportTab::skills);
    // Covers the same announcement with different ways back, a destination with and without one,
    // and the same way back under different kinds of announcement. A way back that is absent must
    // differ from one that is present.
    EXPECT_EQ(distinct({Announce::wentBackTo(passportBack), Announce::wentBackTo(Back::connectors()),
                        Announce::wentBackTo(Back::passport(AgentPassportTab::memory)),
                        Announce::destination(Surface::connectors(), std::nullopt),
                        Announce::destination(Surface::connectors(), passportBack),
                        Announce::selection(gmail, passportBack),
                        Announce::selection(gmail, Back::connectors())}),
              7u);
}

}  // namespace
}  // namespace velnor
