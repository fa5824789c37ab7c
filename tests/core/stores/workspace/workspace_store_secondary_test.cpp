/*
 * Exercises the state around the main workspace view: panes opened from the rail, agent passports,
 * overlays, connector selection and focus. The fixture mounts a tenant first; the tests then hand
 * an operation the current fence and focus context and compare the presentation before and after.
 * An accepted operation may change route, selection and focus together, while a refused one leaves
 * the presentation as it was and returns either nothing or a rejected result. Invalidation retires
 * the presentation for good, so mounting has to come before it.
 */
#include <gtest/gtest.h>

#include "core/models/environment_policy.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/agent_installation_fixture.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace navigation_test;
using Aspect = WorkspaceStoreAspect;
using Command = SecondaryNavigationCommand;
using Anchor = SecondaryFocusAnchor;
using Surface = SecondaryFocusSurface;
using Row = SecondaryRowIdentity;
using EK = SecondaryCommandEffect::Kind;

// Member order matters: the store is built first, then the counter, then the observation that uses
// both, and destruction runs the other way round, with the token going first. Observation starts
// before the constructor mounts the tenant, so the counter need not be 0 when a test begins; tests
// reset it or compare it with an earlier reading.
struct SecondaryStore : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    int presentationWakes = 0;
    ObservationToken token =
        store->observe({Aspect::of(Aspect::Kind::presentation)}, [this] { ++presentationWakes; });

    SecondaryStore() { store->mountTenantPresentation(tenant()); }

    // The dereference relies on the mount in the constructor. The presentation still exists after
    // an invalidation, only no longer mounted. Tests that compare before and after keep a copy in
    // a plain auto, since a reference could change with the store.
    const TenantPresentationState& presentation() const { return *store->tenantPresentation(); }
    SecondaryNavigationFence fence() const { return presentation().navigation().currentFence(); }
    // Takes the fence at the moment of the call, so a context is built anew for each operation;
    // one kept over a route change would carry the old fence.
    SecondaryCommandContext context(SecondaryTopLayer layer = SecondaryTopLayer::none()) const {
        SecondaryCommandContext c{layer, {}, false};
        c.focus.fence = fence();
        return c;
    }
    SecondaryFocusReadinessID readiness() const { return {Uuid::random()}; }
    // An ASSERT in a helper ends only the helper, not the calling test.
    void openConnectors() {
        ASSERT_TRUE(store->openConnectors(SecondaryPrimaryDestination::files(),
                                          control("rail:connectors"), fence()));
    }
    // Such a member never went through installCatalogAgent, so it does not resolve to an
    // installation.
    WorkspaceMember agentMember(const char* name) const {
        WorkspaceMember m;
        m.id = Uuid::random();
        m.name = name;
        m.isAgent = true;
        return m;
    }
};

TEST_F(SecondaryStore, MountsOnceAndSeedsTheFixtureChannelsProjections) {
    // The fixture's local messages stand for the channels' server messages: each channel with an
    // entry starts verified by its count, and one without messages (or without an entry, which
    // holds none) as empty since its last activity: none is left loading.
    const auto expected = [this](const WorkspaceChannel& channel) {
        const auto& held = store->state().messagesByChannel;
        const auto messages = held.find(channel.id);
        return messages == held.end() || messages->second.empty()
                   ? ChannelMessageProjectionState::verifiedEmpty(channel.lastActivityAt)
                   : ChannelMessageProjectionState::verifiedPopulated(
                         static_cast<std::int64_t>(messages->second.size()));
    };
    // The set makes sure that at least one channel really took the populated branch; the loop
    // alone would also pass with none.
    std::set<ChannelMessageProjectionState::Kind> kinds;
    for (const auto& channel : store->channels()) {
        const auto projection = store->channelMessageProjection(channel.id, tenant());
        EXPECT_EQ(projection, expected(channel)) << channel.name;
        kinds.insert(projection.kind);
    }
    EXPECT_TRUE(kinds.contains(ChannelMessageProjectionState::Kind::verifiedPopulated));
    EXPECT_EQ(store->agentUsageRequestCoordinator().tenant, tenant());

    // A second mount, under any tenant, changes nothing: neither the presentation nor the
    // projections nor the usage coordinator.
    const auto first = presentation();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    // Plants a kind that seeding does not produce. A second mount that seeded again would replace
    // loading with a verified kind.
    store->recordChannelMessageProjection(ChannelMessageProjectionState::of(
                                              ChannelMessageProjectionState::Kind::loading),
                                          pod, tenant());
    store->agentUsageRequestCoordinator().tenant = tenant(3, 4);
    store->mountTenantPresentation(tenant(1, 2));
    store->mountTenantPresentation(tenant());
    EXPECT_EQ(presentation(), first);
    EXPECT_EQ(store->channelMessageProjection(pod, tenant()).kind,
              ChannelMessageProjectionState::Kind::loading);
    // Projections are kept per tenant: the value written for the first tenant does not show under
    // another, and the ignored mount seeded nothing there either.
    EXPECT_EQ(store->channelMessageProjection(pod, tenant(1, 2)).kind,
              ChannelMessageProjectionState::Kind::neverRequested);
    EXPECT_EQ(store->agentUsageRequestCoordinator().tenant, tenant(3, 4));
}

// In production mode the mount itself succeeds but derives no verified counts from local messages,
// so the channels read as never requested. After tearDownTenantWork() a store refuses the mount
// altogether.
TEST_F(SecondaryStore, ProductionMountsWriteNoProjectionsAndInactiveStoresDoNotMount) {
    auto production = makeStore({RuntimeDataMode::production("prod"), true});
    production->mountTenantPresentation(tenant());
    EXPECT_TRUE(production->tenantPresentation());
    for (const auto& channel : production->channels())
        EXPECT_EQ(production->channelMessageProjection(channel.id, tenant()).kind,
                  ChannelMessageProjectionState::Kind::neverRequested);

    auto ended = makeStore();
    ended->tearDownTenantWork();
    ended->mountTenantPresentation(tenant());
    EXPECT_FALSE(ended->tenantPresentation());
}

TEST_F(SecondaryStore, InvalidationRetiresThePresentationAndTheUsageWork) {
    // Placed at the upper end, so the check after invalidation shows that the generation neither
    // wraps nor starts over.
    store->agentUsageRequestCoordinator().generation = kLargestGeneration;
    store->agentUsageCache().insert({"k"}, {"v"});
    // An empty task is enough here: what is checked is that no entry is left after the
    // invalidation.
    store->trackAgentUsageProjection(Uuid::random(), StoreTask());
    // Every transient of the window, and a passport open on the route.
    const auto member = installCatalogAgent(*store, tenant(), agent(1));
    // Opened while the tenant is mounted, so the route, the presented member and the display
    // snapshot all hold something to be cleared.
    store->openAgentPassport(member, SecondaryPrimaryDestination::agents(),
                             control("agents-list"));
    ASSERT_TRUE(store->secondaryRouter().isPresentingAgentPassport());
    store->setPresentedAgentProfile(member);
    for (auto overlay :
         {WorkspaceOverlay::people, WorkspaceOverlay::invite, WorkspaceOverlay::marketplace,
          WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery,
          WorkspaceOverlay::settings, WorkspaceOverlay::shipIt})
        store->setOverlayPresented(overlay, true);
    store->setDirectoryPassportAgentName("Ada");
    store->setSearchPresented(true);
    store->setNewChannelPresented(true);
    store->setOnboardingPresented(true);
    store->setSearchText("ada");
    store->setGlobalSearchText("ada");
    // Taken while mounted and accepted once right away. The same fence is refused after the
    // invalidation, which is how a result that arrives late is kept out.
    const auto fence = *store->captureTenantPresentationRequestFence();
    EXPECT_TRUE(store->acceptTenantPresentationResult(fence));

    auto reduction = store->invalidateTenantPresentation();
    ASSERT_TRUE(reduction && reduction->isApplied());
    EXPECT_FALSE(presentation().isMounted());
    EXPECT_FALSE(store->acceptTenantPresentationResult(fence));
    EXPECT_EQ(store->agentUsageProjectionCount(), 0u);
    EXPECT_FALSE(store->agentUsageRequestCoordinator().tenant);
    EXPECT_EQ(store->agentUsageRequestCoordinator().generation, kLargestGeneration);
    EXPECT_TRUE(store->agentUsageCache().entries.empty());
    for (auto overlay :
         {WorkspaceOverlay::people, WorkspaceOverlay::invite, WorkspaceOverlay::marketplace,
          WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery,
          WorkspaceOverlay::settings, WorkspaceOverlay::shipIt})
        EXPECT_FALSE(store->isOverlayPresented(overlay)) << int(overlay);
    EXPECT_FALSE(store->directoryPassportAgentName());
    EXPECT_FALSE(store->presentedPassportAgent());
    EXPECT_FALSE(store->presentedAgentProfile());
    EXPECT_FALSE(store->presentedPassportResolution());
    EXPECT_TRUE(store->passportDisplaySnapshots().empty());
    EXPECT_FALSE(store->state().isSearchPresented);
    EXPECT_FALSE(store->state().isNewChannelPresented);
    EXPECT_FALSE(store->state().isOnboardingPresented);
    EXPECT_EQ(store->state().searchText, "");
    EXPECT_EQ(store->state().globalSearchText, "");

    const int wakes = presentationWakes;
    // The second call still returns a reduction, but one that is rejected as unmounted. A store
    // that never had a presentation returns nothing at all, as shown below.
    auto again = store->invalidateTenantPresentation();
    EXPECT_EQ(again->rejection, TenantPresentationRejection::unmountedTenant);
    EXPECT_EQ(presentationWakes, wakes);  // nothing changed, nobody told

    // A store without a presentation still ends its usage work; closing what is already closed
    // tells nobody.
    auto bare = makeStore();
    int bareWakes = 0;
    auto bareToken =
        bare->observe({Aspect::of(Aspect::Kind::presentation), Aspect::of(Aspect::Kind::selection)},
                      [&] { ++bareWakes; });
    // Usage work can exist without a mounted presentation, so clearing it must not depend on
    // finding one.
    bare->trackAgentUsageProjection(Uuid::random(), StoreTask());
    EXPECT_FALSE(bare->invalidateTenantPresentation());
    EXPECT_EQ(bare->agentUsageProjectionCount(), 0u);
    EXPECT_EQ(bareWakes, 0);
}

// The rail follows the pane, and selecting a tab closes the pane.
TEST_F(SecondaryStore, TheRailFollowsThePaneAndATabClosesIt) {
    using D = WorkspaceRailDestination;
    EXPECT_EQ(store->railSelection().selected(), D::channels);
    store->openConnectorsFromRail();
    EXPECT_EQ(store->railSelection().selected(), D::connectors);
    store->selectTab(WorkspaceTab::calendar);
    EXPECT_EQ(presentation().navigation().activeDestination, std::nullopt);
    EXPECT_EQ(store->railSelection().selected(), D::calendar);
    // The signals tab lights no rail entry, so the selection becomes empty and does not stay on
    // calendar.
    store->selectTab(WorkspaceTab::signals);
    EXPECT_EQ(store->railSelection().selected(), std::nullopt);
}

// Opening a page that is already open tells nobody anything: it is never closed on the way (the
// gallery, the directory, the people page). The gallery leaves an open pane alone; the directory
// closes it.
TEST_F(SecondaryStore, OpeningAnOpenPageTellsNothingAndOnlyTheDirectoryClosesThePane) {
    // The pane is opened first so that the two behaviours can be told apart: it is still there
    // after the gallery and gone after the directory.
    store->openConnectorsFromRail();
    store->showAvatarGallery();
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors());
    ASSERT_TRUE(store->secondaryPresentation().isAvatarGalleryPresented);
    // Reset after the first opening, whose changes may wake the observer, so that the repeated
    // call alone is counted.
    presentationWakes = 0;
    store->showAvatarGallery();
    EXPECT_EQ(presentationWakes, 0);

    store->showAgentDirectory();
    EXPECT_EQ(presentation().navigation().activeDestination, std::nullopt);
    EXPECT_FALSE(store->secondaryPresentation().isAvatarGalleryPresented);
    ASSERT_TRUE(store->secondaryPresentation().isAgentDirectoryPresented);
    presentationWakes = 0;
    store->showAgentDirectory();
    EXPECT_EQ(presentationWakes, 0);
    EXPECT_TRUE(store->secondaryPresentation().isAgentDirectoryPresented);

    // The pages replace one another: the gallery gave way to the directory above, and the
    // directory gives way to people here.
    store->showPeople();
    EXPECT_FALSE(store->secondaryPresentation().isAgentDirectoryPresented);
    ASSERT_TRUE(store->secondaryPresentation().isPeoplePresented);
    presentationWakes = 0;
    store->showPeople();
    EXPECT_EQ(presentationWakes, 0);
    EXPECT_TRUE(store->secondaryPresentation().isPeoplePresented);
}

// A route opened over another returns to it on the first close: a tab closes both.
TEST_F(SecondaryStore, ATabClosesAPaneOpenedOverAnother) {
    store->openExtensionsFromRail(ExtensionsTab::plugins);
    // Connectors now lie over extensions. A single close would uncover extensions again, so the
    // tab has to go on until no destination is left.
    store->openConnectorsFromRail();
    ASSERT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors());
    store->selectTab(WorkspaceTab::channel);
    EXPECT_EQ(presentation().navigation().activeDestination, std::nullopt);
    EXPECT_EQ(store->railSelection().selected(), WorkspaceRailDestination::channels);
}

TEST_F(SecondaryStore, OpeningConnectorsFromTheRail) {
    // Gives the rail entry something to clear: an overlay and another surface, both gone once the
    // pane is open.
    store->setOverlayPresented(WorkspaceOverlay::marketplace, true);
    store->showNewMessage();
    store->openConnectorsFromRail();
    EXPECT_EQ(store->state().activeSurface, WorkspaceSurface::workspace);
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::marketplace));
    const auto& route = presentation().navigation();
    EXPECT_EQ(route.activeDestination, SecondaryDestination::connectors());
    // The return token records the way back: it names files as the origin and the rail control as
    // the place the focus came from.
    EXPECT_EQ(route.returnToken->origin,
              SecondaryNavigationOrigin::primary(SecondaryPrimaryDestination::files()));
    EXPECT_EQ(route.returnToken->focusOrigin.controlID, control("rail:connectors"));
    EXPECT_EQ(presentation().focus().currentFocus->anchor,
              Anchor::control(control("rail:connectors")));
}

TEST_F(SecondaryStore, AStaleFenceStoresNothing) {
    openConnectors();
    auto old = fence();
    // One generation behind the current route, with the rest unchanged, so the generation is the
    // only reason for the refusals.
    old.routeGeneration.rawValue -= 1;
    const auto before = presentation();
    EXPECT_FALSE(store->openExtensions(ExtensionsTab::skills, SecondaryPrimaryDestination::files(),
                                       control("x"), old));
    EXPECT_FALSE(store->selectConnector(connector("gmail"), readiness(), context(), old));
    EXPECT_FALSE(store->beginConnectorSelectionRefresh({Uuid::random()}, old));
    EXPECT_EQ(presentation(), before);
}

// One call updates three parts: the route gains the connector's detail, the selection holds its
// identity, and a focus transfer is left pending. A change to one of them has to keep the others
// in step.
TEST_F(SecondaryStore, SelectingAConnectorRecordsActivatesAndStores) {
    openConnectors();
    const auto id = connector("gmail");
    auto reduction = store->selectConnector(id, readiness(), context(), fence());
    ASSERT_TRUE(reduction);
    EXPECT_EQ(reduction->outcome.effect()->kind, EK::activatedRow);
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors(id));
    EXPECT_EQ(presentation().connectorSelection().selection.selectedIdentity(), id);
    EXPECT_TRUE(presentation().focus().pendingFocusTransfer);
    // Selecting it again: the selection reducer reports a duplicate, nothing is stored.
    const auto before = presentation();
    EXPECT_FALSE(store->selectConnector(id, readiness(), context(), fence()));
    EXPECT_EQ(presentation(), before);
}

TEST_F(SecondaryStore, CommandsLeavingConnectorsClearTheSelection) {
    openConnectors();
    const auto id = connector("gmail");
    ASSERT_TRUE(store->selectConnector(id, readiness(), context(), fence()));
    // A command that leaves the route where it was keeps the selection.
    auto recorded = store->performSecondaryCommand(
        Command{Command::RecordFocusChange{{Anchor::heading(Surface::connectors()),
                                            SecondaryFocusCandidateAvailability::enabled}}},
        context());
    ASSERT_TRUE(recorded && recorded->outcome.isApplied());
    EXPECT_EQ(presentation().connectorSelection().selection.selectedIdentity(), id);
    // Closing the detail moves the route from connectors(id) to plain connectors. A selection left
    // behind would then name a connector the route no longer shows.
    auto closed = store->performSecondaryCommand(Command{Command::CloseDetail{}}, context());
    ASSERT_TRUE(closed && closed->outcome.isApplied());
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors());
    EXPECT_TRUE(presentation().connectorSelection().selection.isNone());
}

TEST_F(SecondaryStore, RefusedAndOwnEntryCommandsStoreNothing) {
    openConnectors();
    const auto before = presentation();
    // This command and the row activation after it have store methods of their own,
    // invalidateTenantPresentation() and selectConnector(). Sent through the general entry they
    // give no reduction at all, whereas the hidden focus target further down comes back with a
    // rejected one.
    EXPECT_FALSE(store->performSecondaryCommand(Command{Command::InvalidateTenant{}}, context()));
    EXPECT_FALSE(store->performSecondaryCommand(
        Command{Command::ActivateFocusedRow{SecondaryRowActivationTrigger::enter,
                                            SecondaryRowActivation::selectConnector(connector("a")),
                                            SecondaryFocusCandidateAvailability::enabled,
                                            readiness()}},
        context()));
    auto refused = store->performSecondaryCommand(
        Command{Command::RecordFocusChange{
            {Anchor::heading(Surface::connectors()), SecondaryFocusCandidateAvailability::hidden}}},
        context());
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->outcome.isRejected());
    EXPECT_EQ(presentation(), before);
}

TEST_F(SecondaryStore, ConnectorRefreshReconcilesFocus) {
    openConnectors();
    const auto id = connector("gmail");
    ASSERT_TRUE(store->selectConnector(id, readiness(), context(), fence()));
    // The request carries the identity that was selected when it began, and the resolution below
    // is applied to that request.
    auto request = store->beginConnectorSelectionRefresh({Uuid::random()}, fence());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->selectedIdentity, id);
    auto c = context();
    // With the selected row filtered out, the focus needs another place to go: the connectors
    // heading is offered as the default.
    c.focus.surfaceDefault = {Anchor::heading(Surface::connectors()),
                              SecondaryFocusCandidateAvailability::enabled};
    auto result = store->resolveConnectorSelectionRefresh(
        *request, StableSelectionRefreshResolution::temporarilyFiltered(), c);
    ASSERT_TRUE(result && result->focus);
    EXPECT_EQ(result->focus->outcome.effect()->kind, EK::reconciledSelection);
    // The selection is parked, not lost: the route drops the detail, while selection and focus
    // each keep a token, and the second refresh below brings the connector back.
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors());
    EXPECT_TRUE(presentation().connectorSelection().selection.filteredToken());
    EXPECT_TRUE(presentation().focus().filteredRouteToken);

    // The filtered selection still agrees with the route through the focus token: a refresh that
    // finds the connector again reopens its detail.
    auto again = store->beginConnectorSelectionRefresh({Uuid::random()}, fence());
    ASSERT_TRUE(again);
    auto restored = store->resolveConnectorSelectionRefresh(
        *again, StableSelectionRefreshResolution::visible(), context());
    ASSERT_TRUE(restored && restored->focus);
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors(id));
    EXPECT_EQ(presentation().connectorSelection().selection.selectedIdentity(), id);
}

TEST_F(SecondaryStore, AResolutionWithoutAFocusChangeStoresTheSelectionOnly) {
    openConnectors();
    // No connector is selected here. A refresh can still begin, and ending it without a conclusion
    // clears its in-flight mark and yields no focus result.
    auto request = store->beginConnectorSelectionRefresh({Uuid::random()}, fence());
    ASSERT_TRUE(request);
    auto result = store->resolveConnectorSelectionRefresh(
        *request, StableSelectionRefreshResolution::noAuthoritativeConclusion(), context());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->focus);
    EXPECT_FALSE(presentation().connectorSelection().isRefreshInFlight());
    // A stale request is answered by the selection reducer and stores nothing.
    const auto before = presentation();
    // The first resolution used the request up. A late answer that says visible therefore cannot
    // change anything; it returns a rejected selection result and not an empty one.
    auto stale = store->resolveConnectorSelectionRefresh(
        *request, StableSelectionRefreshResolution::visible(), context());
    ASSERT_TRUE(stale);
    EXPECT_TRUE(stale->selection.outcome.isRejected());
    EXPECT_EQ(presentation(), before);
}

TEST_F(SecondaryStore, EscapeFromConnectorsBackToAPassportShowsThatPassportAgain) {
    const auto installation = agent(1);
    const auto member = installCatalogAgent(*store, tenant(), installation);
    // Puts the passport on the route, so that the connectors opened next have it to return to.
    store->openAgentPassport(member, SecondaryPrimaryDestination::agents(),
                             control("agents-list"));
    EXPECT_EQ(store->mountedPassportAgent(), member);
    // Connectors opened from the passport: the passport member is no longer presented.
    ASSERT_TRUE(store->openConnectors(SecondaryPrimaryDestination::files(),
                                      control("passport:connectors"), fence()));
    EXPECT_FALSE(store->presentedPassportAgent());
    // Escape returns the route to the passport, and the canvas shows it again.
    auto escaped = store->performSecondaryCommand(Command{Command::Escape{}}, context());
    ASSERT_TRUE(escaped && escaped->outcome.isApplied());
    // Route and presented member are separate state: the route names the installation, the store
    // names the member, and Escape has to bring back both.
    EXPECT_EQ(SecondaryNavigationRouter(store->tenantPresentation()).agentPassportInstallationID(),
              installation);
    EXPECT_EQ(store->presentedPassportAgent(), member);
    EXPECT_EQ(store->mountedPassportAgent(), member);
    // And a command that leaves the passport stops presenting it.
    auto closed = store->performSecondaryCommand(Command{Command::CloseRoot{}}, context());
    ASSERT_TRUE(closed && closed->outcome.isApplied());
    EXPECT_FALSE(store->presentedPassportAgent());
}

// A passport opens for a member only as the installation snapshot resolves it: no caller hands
// the store an installation of its own choosing.
template <typename Store>
concept OpensAnInstallationItNames =
    requires(Store& s, const WorkspaceMember& m, const SecondaryFocusControlID& c) {
        // The probed call passes an installation as its second argument, which is the shape that
        // must not compile.
        s.openAgentPassport(m, std::optional<AgentInstallationID>(),
                            SecondaryPrimaryDestination::agents(), c);
    };
// Checked at build time: an overload that accepts such an argument breaks the build of this test.
static_assert(!OpensAnInstallationItNames<WorkspaceStore>);

TEST_F(SecondaryStore, PassportPagesAndClosing) {
    const auto member = installCatalogAgent(*store, tenant(), agent(1));
    // No passport is open yet, so there is no page to switch and nothing is returned.
    EXPECT_FALSE(store->showAgentPassportUsage(AgentUsageRange::days30));
    EXPECT_EQ(store
                  ->openAgentPassport(member, SecondaryPrimaryDestination::agents(),
                                      control("avatar-gallery:passport-open"))
                  .installationID(),
              agent(1));
    EXPECT_EQ(presentation().focus().currentFocus->anchor,
              Anchor::control(control("avatar-gallery:passport-open")));
    // The display snapshot is filed under the installation, not under the member's own ID.
    EXPECT_EQ(store->passportDisplaySnapshots().at(agent(1)), member);
    const auto focusBefore = presentation().focus();
    auto usage = store->showAgentPassportUsage(AgentUsageRange::days30);
    ASSERT_TRUE(usage && usage->outcome.isApplied());
    EXPECT_EQ(presentation().focus(), focusBefore);  // a page change leaves focus alone
    EXPECT_TRUE(store->secondaryRouter().isPresentingAgentUsage());

    store->closeAgentPassport();
    EXPECT_FALSE(presentation().navigation().activeDestination);
    EXPECT_FALSE(presentation().focus().currentFocus);
    EXPECT_FALSE(store->presentedPassportAgent());

    // A member that does not resolve is presented without a route change.
    const auto routeBefore = presentation().navigation();
    const auto stranger = agentMember("Ada");
    // The result says notInstalled, yet the member is presented all the same: presenting a member
    // and opening a route are separate steps, and only the second needs an installation.
    EXPECT_EQ(store->openAgentPassport(stranger, SecondaryPrimaryDestination::agents(), control("x"))
                  .kind,
              AgentInstallationResolution::Kind::notInstalled);
    EXPECT_EQ(presentation().navigation(), routeBefore);
    EXPECT_EQ(store->presentedPassportAgent(), stranger);
    store->closeAgentPassport();  // nothing to close: the member is dropped anyway
    EXPECT_FALSE(store->presentedPassportAgent());
}

TEST_F(SecondaryStore, OpeningWhatIsShownDiffersBetweenConnectorsAndExtensions) {
    const auto member = agentMember("Ada");
    openConnectors();
    const auto id = connector("gmail");
    ASSERT_TRUE(store->selectConnector(id, readiness(), context(), fence()));
    // Closes the detail but leaves the connectors pane open, which makes the next opening a
    // repeat.
    ASSERT_TRUE(store->performSecondaryCommand(Command{Command::CloseDetail{}}, context()));
    // The selection is cleared already; select again through the reducer path the refresh uses.
    store->setPresentedPassportAgent(member);
    auto unchanged = store->openConnectors(SecondaryPrimaryDestination::files(),
                                           control("rail:connectors"), fence());
    ASSERT_TRUE(unchanged && unchanged->outcome.isUnchanged());
    EXPECT_EQ(store->presentedPassportAgent(), member);  // the connectors opener keeps it

    store->openExtensionsFromRail(ExtensionsTab::skills);
    // Sets the member directly again, so that its fate tells the two openers apart.
    store->setPresentedPassportAgent(member);
    // Same tab, same pane: the route is as unchanged as it was for connectors, but here the
    // presented member is dropped.
    auto again = store->openExtensions(ExtensionsTab::skills, SecondaryPrimaryDestination::files(),
                                       control("rail:plugins"), fence());
    ASSERT_TRUE(again && again->outcome.isUnchanged());
    EXPECT_FALSE(store->presentedPassportAgent());  // the extensions opener closes it
}

TEST_F(SecondaryStore, EveryOperationIsRefusedAfterRetirementWhileTheRailStillResetsTheWindow) {
    // From here on the presentation is retired but still exists, so presentation() keeps working
    // and a copy of it can serve as the yardstick for what follows.
    store->invalidateTenantPresentation();
    const auto retired = presentation();
    store->setOverlayPresented(WorkspaceOverlay::people, true);
    store->showNewMessage();
    // The window part of this opener, surface and overlays, runs although the route part is
    // refused.
    store->openConnectorsFromRail();
    EXPECT_EQ(store->state().activeSurface, WorkspaceSurface::workspace);
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_EQ(presentation(), retired);
    EXPECT_FALSE(store->performSecondaryCommand(Command{Command::Back{}}, context()));
    EXPECT_FALSE(store->openExtensions(ExtensionsTab::plugins, SecondaryPrimaryDestination::files(),
                                       control("x"), fence()));
    // Passes either when no fence is given out or when the given one is refused. The && stops at a
    // missing fence, so the dereference is reached only with one present.
    EXPECT_FALSE(
        store->captureTenantPresentationRequestFence() &&
        store->acceptTenantPresentationResult(*store->captureTenantPresentationRequestFence()));
    store->mountTenantPresentation(tenant(1, 2));  // a retired store is never mounted again
    EXPECT_EQ(presentation(), retired);
}

}  // namespace
}  // namespace velnor::testing_workspace
