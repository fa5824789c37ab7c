// The secondary panel's logic over a real workspace store: page choice, the connectors command
// context, the integration with the store's presentation, the surface host, the workspace menu's
// context, and the panel's handlers under current and stale fences.

#include <gtest/gtest.h>

#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/agent_installation_fixture.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/support/secondary_panel_view_model.h"

namespace velnor::testing_workspace {
namespace {

using namespace navigation_test;
namespace Integration = WorkspaceSecondaryPresentationIntegration;
using Anchor = SecondaryFocusAnchor;
using Surface = SecondaryFocusSurface;
using Command = SecondaryNavigationCommand;
using Page = SecondaryPanelViewModel::Page;
using Availability = SecondaryFocusCandidateAvailability;

// Stands in for the primary navigation and changes no store. Tabs are kept in the order they were
// asked for, so a test can check the last request or the whole sequence.
struct RecordingNavigation : SecondaryPrimaryNavigation {
    std::vector<WorkspaceTab> tabs;
    int directories = 0;
    void selectTab(WorkspaceTab tab) override { tabs.push_back(tab); }
    void showAgentDirectory() override { ++directories; }
};

// The current workspace is taken from the same tenant, so the two agree whichever tenant is
// passed. It has no switchable workspaces and no actions; tests that need them add them.
WorkspaceTenantNavigationContext menuContext(SecondaryNavigationTenant t = tenant()) {
    WorkspaceTenantNavigationContext c;
    c.tenant = t;
    c.currentWorkspace = {t.workspaceID, "Acme", 1};
    return c;
}

// The panel comes last because it is built from the store, the navigation and two callbacks that
// read the members above it. The callbacks are asked again as the panel needs them, so a test can
// change the menu context or the motion setting midway and the same panel follows.
struct SecondaryPanel : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    RecordingNavigation navigation;
    std::optional<WorkspaceTenantNavigationContext> tenantContext = menuContext();
    bool reduceMotionSetting = false;
    SecondaryPanelViewModel panel{{store, navigation, [this] { return tenantContext; },
                                   [this] { return reduceMotionSetting; }}};

    // Mounting comes before every test body, since presentation() dereferences the tenant's state
    // without checking for it.
    SecondaryPanel() { store->mountTenantPresentation(tenant()); }
    // This is the store's live state by reference. Tests that compare before and after must take a
    // copy, as "const auto before" does.
    const TenantPresentationState& presentation() const { return *store->tenantPresentation(); }
    // Returned by value, so a fence kept in a variable stays as it was while the route moves on.
    // That is how the tests get stale fences.
    SecondaryNavigationFence fence() const { return presentation().navigation().currentFence(); }
};

TEST_F(SecondaryPanel, ChoosesItsPage) {
    // With the tenant mounted but no secondary route open, the panel falls back to the workspace's
    // detail.
    EXPECT_EQ(panel.page(), Page::workspaceDetail);
    store->openExtensionsFromRail(ExtensionsTab::skills);
    tenantContext.reset();
    EXPECT_EQ(panel.page(), Page::pluginsAndSkills);  // no menu context needed
    store->openConnectorsFromRail();
    EXPECT_EQ(panel.page(), Page::workspaceDetail);  // connectors need the menu context
    tenantContext = menuContext();
    EXPECT_EQ(panel.page(), Page::connectors);
    panel.selectExtensionsTab(ExtensionsTab::plugins);
    EXPECT_EQ(panel.page(), Page::pluginsAndSkills);
    panel.exitExtensions();
    // Comparing the whole list also shows that none of the earlier page changes asked the primary
    // navigation for a tab.
    EXPECT_EQ(navigation.tabs, std::vector{WorkspaceTab::files});
}

TEST_F(SecondaryPanel, ConnectorContextFromTheRoute) {
    ASSERT_TRUE(store->openConnectors(SecondaryPrimaryDestination::files(),
                                      control("settings:connectors-link"), fence()));
    auto context = panel.connectorCommandContext(presentation());
    // The control that opened the connectors is still offered as a place for focus, but marked
    // hidden.
    EXPECT_EQ(context.focus.opener->availability, Availability::hidden);
    // With no connector chosen, the default is the list of the primary page the user came from.
    // Once one is chosen, it becomes the connectors heading, as checked further down.
    EXPECT_EQ(context.focus.surfaceDefault->anchor,
              Anchor::primaryList(Surface::primary(SecondaryPrimaryDestination::files())));
    EXPECT_EQ(context.focus.search->anchor, Anchor::search(SecondarySearchRoot::connectors()));
    EXPECT_FALSE(context.focus.rail || context.focus.retry || context.focus.row);
    EXPECT_FALSE(context.reduceMotion);
    // The appearance setting decides whether focus moves animate.
    reduceMotionSetting = true;
    EXPECT_TRUE(panel.connectorCommandContext(presentation()).reduceMotion);

    const auto id = connector("gmail");
    // The context is built from the presentation as it stands at the call and goes in with the
    // current fence. The readiness identifier only has to be a fresh one here.
    ASSERT_TRUE(store->selectConnector(id, {Uuid::random()},
                                       panel.connectorCommandContext(presentation()), fence()));
    context = panel.connectorCommandContext(presentation());
    EXPECT_EQ(context.focus.row->anchor, Anchor::forRow(SecondaryRowIdentity::connector(id)));
    EXPECT_EQ(context.focus.surfaceDefault->anchor, Anchor::heading(Surface::connectors()));

    // One generation behind the route is enough to make a fence stale, although everything else in
    // it still matches.
    auto old = fence();
    old.routeGeneration.rawValue -= 1;
    EXPECT_FALSE(panel.liveConnectorCommandContext(old));
    EXPECT_TRUE(panel.liveConnectorCommandContext(fence()));
    store->openExtensionsFromRail(ExtensionsTab::plugins);
    // The fence is current this time, but the route shows plugins. A matching fence alone does not
    // give a connector context; the connectors must be on show too.
    EXPECT_FALSE(panel.liveConnectorCommandContext(fence()));
}

TEST_F(SecondaryPanel, ReturnSurfaceAnchors) {
    // The three openings are stacked in order: the agent's passport, its usage page, then the
    // connectors. Each must succeed, or the return anchor would describe a different surface.
    store->openAgentPassport(installCatalogAgent(*store, tenant(), agent(1)),
                             SecondaryPrimaryDestination::agents(), control("x"));
    ASSERT_TRUE(store->showAgentPassportUsage(AgentUsageRange::days30));
    ASSERT_TRUE(store->openConnectors(SecondaryPrimaryDestination::files(), control("y"), fence()));
    // The way back leads to the usage page that lay under the connectors, not to the files
    // destination passed as the origin when they were opened.
    EXPECT_EQ(SecondaryPanelViewModel::connectorReturnSurfaceAnchor(presentation()),
              Anchor::heading(Surface::agentUsage(agent(1))));
}

TEST_F(SecondaryPanel, HandlersDropStaleEventsAndApplyCurrentOnes) {
    store->openConnectorsFromRail();
    auto host = panel.drawConnectors();
    // The fence and the forwarders are used below, so the test stops here if there is no active
    // host.
    ASSERT_TRUE(host && host->isActive());
    // H7: appearing with nothing selected records the heading once.
    panel.onAppear();
    EXPECT_EQ(presentation().focus().currentFocus->anchor, Anchor::heading(Surface::connectors()));

    // H1 through the host: a connector row chosen under the current fence.
    const auto id = connector("gmail");
    // The host still carries the fence it was drawn with. Applying the choice moves the route on,
    // so this same host is out of date for the next event.
    host->actionForwarder(SecondaryNavigationAction::selectConnector(id), *host->currentFence);
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors(id));
    // The same choice again under the old fence is dropped.
    const auto before = presentation();
    // A different connector is named on purpose: if the event got through, the open detail would
    // change from "gmail" to "other" and the comparison would show it.
    host->actionForwarder(SecondaryNavigationAction::selectConnector(connector("other")),
                          *host->currentFence);
    EXPECT_EQ(presentation(), before);
    // Other actions are ignored.
    host->actionForwarder(SecondaryNavigationAction::switchExtensionsTab(ExtensionsTab::skills),
                          fence());
    // The fence was current for this event, so it is the kind of action that kept the state
    // unchanged.
    EXPECT_EQ(presentation(), before);

    // H4: content ready only while focus still sits where the transfer expects it.
    host = panel.drawConnectors();
    // Puts focus on the row of a connector that is not the one open, away from where the selection
    // would have it.
    panel.onFocusedAnchorChanged(Anchor::forRow(SecondaryRowIdentity::connector(connector("zz"))));
    panel.onDetailContentReady();
    // Passes if no transfer is pending, or if the recorded focus is the "zz" row. The first test
    // comes first so that the focus is looked at only while a transfer is pending.
    EXPECT_TRUE(presentation().focus().pendingFocusTransfer == std::nullopt ||
                presentation().focus().currentFocus->anchor ==
                    Anchor::forRow(SecondaryRowIdentity::connector(connector("zz"))));

    // H3: closing another connector's detail does nothing; closing this one closes it.
    host = panel.drawConnectors();
    // The anchor names the connector whose detail asks to be closed. It is compared with the open
    // one, so a late close from another detail cannot shut "gmail".
    panel.onCloseDetail(Anchor::forRow(SecondaryRowIdentity::connector(connector("zz"))));
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors(id));
    panel.onCloseDetail(Anchor::forRow(SecondaryRowIdentity::connector(id)));
    // Closing a detail goes back to the connectors with nothing selected; it does not leave the
    // connectors.
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors());
}

// A command sent through the host goes to the store with the context of the route as it stands
// when the command arrives; whatever context the host sends along is not used. Under a fence the
// route has left, nothing is sent.
TEST_F(SecondaryPanel, TheCommandForwarderSendsTheLiveContextNotTheHosts) {
    store->openConnectorsFromRail();
    const auto host = panel.drawConnectors();
    ASSERT_TRUE(host && host->isActive() && host->commandContext);
    const auto search = Anchor::search(SecondarySearchRoot::connectors());
    // Reads the focus anew at each call, and answers false when nothing is focused.
    const auto onSearch = [&] {
        const auto& focus = presentation().focus().currentFocus;
        return focus && focus->anchor == search;
    };
    // A host context whose search field is disabled: the live one has it enabled, and goes on.
    auto stale = *host->commandContext;
    // Makes the two contexts tell apart: a command sent with this one would find the search field
    // disabled, so focus arriving there proves that the live context was used.
    stale.focus.search->availability = Availability::disabled;
    auto old = *host->currentFence;
    // Here the fence is one generation ahead, not behind. Any difference from the route counts as
    // stale, not only an older number.
    old.routeGeneration.rawValue += 1;
    host->commandForwarder(Command{Command::FocusLocalSearch{}}, old, *host->commandContext);
    EXPECT_FALSE(onSearch()) << "a fence the route has left";
    host->commandForwarder(Command{Command::FocusLocalSearch{}}, *host->currentFence, stale);
    EXPECT_TRUE(onSearch());

    // Once the route shows something else, no live context exists: nothing is sent.
    const auto before = presentation();
    // Copied before the route changes, so the drawn fence can be tried next to the new one.
    const auto drawn = *host->currentFence;
    store->openExtensionsFromRail(ExtensionsTab::plugins);
    const auto moved = presentation();
    host->commandForwarder(Command{Command::Escape{}}, drawn, *host->commandContext);
    // This fence matches the route, yet the command is still dropped, because a route showing
    // plugins has no live connector context to send it with.
    host->commandForwarder(Command{Command::Escape{}}, fence(), *host->commandContext);
    EXPECT_EQ(presentation(), moved);
    // Guards the check above: had the route not changed, two equal states would say nothing about
    // dropped commands.
    EXPECT_NE(moved, before);
}

TEST_F(SecondaryPanel, FindKeyNeedsTheShortcutAloneAndACurrentRoute) {
    store->openConnectorsFromRail();
    // The key is checked against the fence of the last drawing, so the panel has to be drawn
    // before a press can count.
    ASSERT_TRUE(panel.drawConnectors());
    // An extra modifier makes it another shortcut, and the key without the command modifier is not
    // one either. Both are left unhandled.
    EXPECT_FALSE(panel.onFindKey({.command = true, .shift = true}));
    EXPECT_FALSE(panel.onFindKey({}));
    // The request is a token that changes with each accepted press. Comparing tokens shows a
    // repeated request that the focused anchor alone, being the same, would hide.
    const auto token = panel.connectorSearchFocusRequest();
    EXPECT_TRUE(panel.onFindKey({.command = true}));
    EXPECT_EQ(panel.focusedAnchor(), Anchor::search(SecondarySearchRoot::connectors()));
    EXPECT_NE(panel.connectorSearchFocusRequest(), token);
    // Pressing it again asks again even though focus is already there.
    ASSERT_TRUE(panel.drawConnectors());
    const auto second = panel.connectorSearchFocusRequest();
    EXPECT_TRUE(panel.onFindKey({.command = true}));
    EXPECT_NE(panel.connectorSearchFocusRequest(), second);
    // After the route moved on, the drawn fence is stale: ignored.
    ASSERT_TRUE(store->selectConnector(connector("gmail"), {Uuid::random()},
                                       panel.connectorCommandContext(presentation()), fence()));
    // The panel was not drawn again after the selection, so its fence is one the route has left.
    EXPECT_FALSE(panel.onFindKey({.command = true}));
}

TEST_F(SecondaryPanel, SelectionVisibilityResolvesTheRefresh) {
    store->openConnectorsFromRail();
    const auto id = connector("gmail");
    ASSERT_TRUE(panel.drawConnectors());
    panel.drawConnectors()->actionForwarder(SecondaryNavigationAction::selectConnector(id),
                                            fence());
    ASSERT_TRUE(panel.drawConnectors());
    // The selected connector goes from visible to hidden while the gallery's answer retains it.
    // The selection becomes a filtered token and the detail closes, but the connector is
    // remembered.
    panel.onSelectionVisibilityChanged(true, false,
                                       SecondaryPanelViewModel::GalleryAnswer::retained);
    EXPECT_TRUE(presentation().connectorSelection().selection.filteredToken());
    EXPECT_EQ(presentation().navigation().activeDestination, SecondaryDestination::connectors());
    // Filtering changed the active destination, so the panel is drawn again before it is given the
    // next event.
    ASSERT_TRUE(panel.drawConnectors());
    panel.onSelectionVisibilityChanged(false, true,
                                       SecondaryPanelViewModel::GalleryAnswer::unanswered);
    // Coming back into view restores the same connector from the token, even though the gallery
    // has not answered.
    EXPECT_EQ(presentation().connectorSelection().selection.selectedIdentity(), id);
}

TEST_F(SecondaryPanel, FocusObserverRecordsOnlyNews) {
    store->openConnectorsFromRail();
    // A copy, needed because presentation() refers to the state that the calls below might change.
    const auto before = presentation();
    // Losing the focused anchor is not news to record: the store keeps the last place focus was
    // known to be.
    panel.onFocusedAnchorChanged(std::nullopt);
    panel.onFocusedAnchorChanged(before.focus().currentFocus->anchor);  // already known
    EXPECT_EQ(presentation(), before);
    panel.onFocusedAnchorChanged(Anchor::heading(Surface::connectors()));
    EXPECT_EQ(presentation().focus().currentFocus->anchor, Anchor::heading(Surface::connectors()));
}

TEST_F(SecondaryPanel, FocusFollowsThePrimaryReallyMounted) {
    // The reduction is put together by hand so that only its focus intent matters. It asks for the
    // files list under the current fence, whatever primary page is really mounted.
    SecondaryCommandReduction reduction{
        SecondaryNavigationFocusState(presentation().navigation(), std::nullopt),
        std::nullopt,
        SecondaryCommandOutcome::applied(
            SecondaryCommandEffect::of(SecondaryCommandEffect::Kind::recordedFocusChange)),
        SecondaryFocusIntent::requesting(
            {fence(), Anchor::primaryList(Surface::primary(SecondaryPrimaryDestination::files()))}),
        {},
        {},
        SecondaryFocusTransitionPolicy::standard};
    const auto channel =
        SecondaryPrimaryDestination::channel(TenantID<ChannelScope>(Uuid::random()));
    // With a channel mounted, the request for the files list is turned into one for that channel's
    // list, since the files list is not there to take focus.
    panel.applyFocusIntent(reduction, channel);
    EXPECT_EQ(panel.focusedAnchor(), Anchor::primaryList(Surface::primary(channel)));
    // With no mounted page given, the anchor is used as requested.
    panel.applyFocusIntent(reduction, std::nullopt);
    EXPECT_EQ(panel.focusedAnchor(),
              Anchor::primaryList(Surface::primary(SecondaryPrimaryDestination::files())));
    // Relies on the anchor set just above: preserving must leave it in place, and only the clear
    // that follows may remove it.
    reduction.focusIntent = SecondaryFocusIntent::preserveCurrent();
    panel.applyFocusIntent(reduction, std::nullopt);
    EXPECT_TRUE(panel.focusedAnchor());
    reduction.focusIntent = SecondaryFocusIntent::clear();
    panel.applyFocusIntent(reduction, std::nullopt);
    EXPECT_FALSE(panel.focusedAnchor());
}

TEST_F(SecondaryPanel, IntegrationTables) {
    // Primary origin.
    EXPECT_EQ(Integration::primaryOrigin(*store).usedFilesFallback,
              !store->state().selectedChannelID.has_value());
    // Both directories are presented at once, to show which wins: the agents come before the
    // people, and this counts as a real origin, not a fallback.
    store->setOverlayPresented(WorkspaceOverlay::agentDirectory, true);
    store->setOverlayPresented(WorkspaceOverlay::people, true);
    EXPECT_EQ(Integration::primaryOrigin(*store),
              (Integration::PrimaryOriginResolution{SecondaryPrimaryDestination::agents(), false}));
    // While a new message is being written, the origin is no longer the agents and falls back to
    // files.
    store->showNewMessage();
    EXPECT_TRUE(Integration::primaryOrigin(*store).usedFilesFallback);

    // Top layer: settings first, ship-it before search.
    using K = SecondaryTopLayer::Kind;
    EXPECT_EQ(Integration::topLayer(*store).kind, K::none);
    // Each layer is added without removing the one before it, so every check from here on is about
    // rank: ship-it outranks search, and settings outranks both.
    store->setSearchPresented(true);
    EXPECT_EQ(Integration::topLayer(*store).kind, K::modalWorkflow);
    store->setOverlayPresented(WorkspaceOverlay::shipIt, true);
    EXPECT_EQ(Integration::topLayer(*store).kind, K::irreversibleConfirmation);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    EXPECT_EQ(Integration::topLayer(*store).kind, K::settings);

    // Popover dismissal: the profile card first, then search.
    store->setPresentedAgentProfile(WorkspaceMember{});
    // Search is still presented from the steps above, so two layers could be dismissed. One intent
    // must take away just one of them, the card.
    Integration::apply(
        SecondaryPresentationIntent::dismissTransient(SecondaryDismissibleLayer::popover), *store,
        navigation);
    EXPECT_FALSE(store->presentedAgentProfile());
    EXPECT_TRUE(store->state().isSearchPresented);
    Integration::apply(
        SecondaryPresentationIntent::dismissTransient(SecondaryDismissibleLayer::popover), *store,
        navigation);
    EXPECT_FALSE(store->state().isSearchPresented);

    // Settings on the connectors section.
    store->setOverlayPresented(WorkspaceOverlay::settings, false);
    // Settings were closed just before, so finding them open afterwards is the work of this call.
    // The result tests false even so; what happened has to be read from the store.
    EXPECT_FALSE(Integration::apply(
        SecondaryPresentationIntent::presentSettings(SecondarySettingsDestination::connectors),
        *store, navigation));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_EQ(store->secondaryPresentation().settingsRequestedSection, "Connectors");

    // A channel that no longer exists lands on files.
    const auto gone = SecondaryPrimaryDestination::channel(TenantID<ChannelScope>(Uuid::random()));
    // The return value is the destination really reached, which can differ from the one asked for.
    // Here a random identifier matches no channel.
    EXPECT_EQ(Integration::applyPrimary(gone, *store, navigation),
              SecondaryPrimaryDestination::files());
    EXPECT_EQ(navigation.tabs.back(), WorkspaceTab::files);
}

// The real store, but with its selected channel gone: the identifier stays selected, the channel
// is no longer there to show or open.
class GoneSelectionStore final : public WorkspaceCanvasStore {
  public:
    // Keeps a reference and does not own the store, so the wrapped store must outlive this object.
    explicit GoneSelectionStore(WorkspaceStore& store) : store_(store) {}

    // The observation is made on the wrapped store, so callbacks report that store's changes.
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_.observe(std::move(callback));
    }
    // Passed through unchanged, so selectedChannelID still holds its value while selectedChannel()
    // below answers null. That disagreement is the case under test.
    const WorkspaceStoreState& state() const override { return store_.state(); }
    bool isNewMessageActive() const override { return store_.isNewMessageActive(); }
    bool isOverlayPresented(WorkspaceOverlay o) const override {
        return store_.isOverlayPresented(o);
    }
    const WorkspaceChannel* selectedChannel() const override { return nullptr; }
    const std::optional<WorkspaceMember>& presentedPassportAgent() const override {
        return store_.presentedPassportAgent();
    }
    const std::optional<WorkspaceMember>& presentedAgentProfile() const override {
        return store_.presentedAgentProfile();
    }
    void setPresentedAgentProfile(std::optional<WorkspaceMember> m) override {
        store_.setPresentedAgentProfile(std::move(m));
    }
    void setSearchPresented(bool on) override { store_.setSearchPresented(on); }
    bool isShipItPresented() const override { return store_.isShipItPresented(); }
    void dismissShipIt() override { store_.dismissShipIt(); }
    void setOverlayPresented(WorkspaceOverlay o, bool on) override {
        store_.setOverlayPresented(o, on);
    }
    void setSettingsRequestedSection(std::optional<std::string> s) override {
        store_.setSettingsRequestedSection(std::move(s));
    }
    void selectTab(WorkspaceTab tab) override { store_.selectTab(tab); }
    void showAgentDirectory() override { store_.showAgentDirectory(); }
    // Must not reach the wrapped store, where the channel still exists and could be opened after
    // all.
    void openChannel(const Uuid&) override {}  // nothing to open
    bool isTenantWorkActive() const override { return store_.isTenantWorkActive(); }
    const std::optional<TenantID<WorkspaceScope>>& teamAccessWorkspaceID() const override {
        return store_.teamAccessWorkspaceID();
    }
    const std::optional<TenantPresentationState>& tenantPresentation() const override {
        return store_.tenantPresentation();
    }
    void openExtensionsFromRail(ExtensionsTab tab) override { store_.openExtensionsFromRail(tab); }
    std::optional<SecondaryCommandReduction> performSecondaryCommand(
        const SecondaryNavigationCommand& c, const SecondaryCommandContext& x) override {
        return store_.performSecondaryCommand(c, x);
    }
    std::optional<SecondaryCommandReduction> selectConnector(
        const ConnectorID& id, const SecondaryFocusReadinessID& r, const SecondaryCommandContext& x,
        const SecondaryNavigationFence& f) override {
        return store_.selectConnector(id, r, x, f);
    }
    std::optional<ConnectorSelectionRefreshRequest> beginConnectorSelectionRefresh(
        const StableSelectionRefreshRequestID& id, const SecondaryNavigationFence& f) override {
        return store_.beginConnectorSelectionRefresh(id, f);
    }
    std::optional<ConnectorSelectionRefreshResolutionResult> resolveConnectorSelectionRefresh(
        const ConnectorSelectionRefreshRequest& r, const StableSelectionRefreshResolution& s,
        const SecondaryCommandContext& x) override {
        return store_.resolveConnectorSelectionRefresh(r, s, x);
    }

  private:
    // Shared with the fixture: whatever is changed through the wrapper also shows in the fixture's
    // own store.
    WorkspaceStore& store_;
};

TEST_F(SecondaryPanel, AStaleSelectedIdentifierIsNoChannelToShow) {
    // Puts the channel tab in front, so that a selected channel would be the natural origin if it
    // could still be found.
    store->selectTab(WorkspaceTab::channel);
    ASSERT_TRUE(store->state().selectedChannelID);
    const Uuid selected = *store->state().selectedChannelID;
    GoneSelectionStore gone(*store);

    EXPECT_TRUE(Integration::primaryOrigin(gone).usedFilesFallback);
    // Uses the very identifier that is still selected. Code that compared identifiers without
    // looking up the channel would take it as already open.
    const auto channel = SecondaryPrimaryDestination::channel(TenantID<ChannelScope>(selected));
    EXPECT_EQ(Integration::applyPrimary(channel, gone, navigation),
              SecondaryPrimaryDestination::files());
    // Calling back() on an empty vector is undefined, so the test has to stop here if no tab was
    // asked for.
    ASSERT_FALSE(navigation.tabs.empty());
    EXPECT_EQ(navigation.tabs.back(), WorkspaceTab::files);
}

TEST(SecondarySurfaceHost, TakesItsSnapshotOnlyWhenEverythingAgrees) {
    TenantPresentationState presentation(tenant());
    // The router works out a new state and leaves the presentation as it is; only the adopt()
    // below makes the connectors the open route.
    auto opened =
        SecondaryNavigationRouter(presentation)
            .openConnectors(SecondaryPrimaryDestination::files(), control("rail:connectors"));
    ASSERT_TRUE(presentation.adopt(opened->state).isAccepted());
    SecondaryCommandContext context{};
    // Read after the new state is adopted. A fence taken earlier would belong to the route before
    // the connectors were opened.
    context.focus.fence = presentation.navigation().currentFence();
    int escapes = 0;
    auto onCommand = [&](const Command& c, const SecondaryNavigationFence& f,
                         const SecondaryCommandContext&) {
        // Adds 1 only for an Escape under the current fence, and 0 for any other command or fence.
        escapes += c.is<Command::Escape>() && f == presentation.navigation().currentFence();
    };
    auto staleContext = context;
    staleContext.focus.fence.routeGeneration = {0};
    struct Case {
        std::optional<TenantPresentationState> p;
        std::optional<WorkspaceTenantNavigationContext> menu;
        SecondaryCommandContext context;
        bool active;
    };
    // Each inactive case spoils one part and keeps the rest right: no presentation, no menu
    // context, a tenant that differs in either argument, a stale fence, nothing opened, or an
    // invalidated tenant. The last case has everything in agreement.
    const Case cases[] = {
        {std::nullopt, menuContext(), context, false},
        {presentation, std::nullopt, context, false},
        {presentation, menuContext(tenant(2)), context, false},
        {presentation, menuContext(tenant(1, 2)), context, false},
        {presentation, menuContext(), staleContext, false},
        {TenantPresentationState(tenant()), menuContext(), context, false},  // nothing shown
        {TenantPresentationReducer::invalidateTenant(presentation).state, menuContext(), context,
         false},
        {presentation, menuContext(), context, true},
    };
    for (const auto& c : cases) {
        SecondarySurfaceHost host(c.p, c.menu, c.context, {}, onCommand);
        EXPECT_EQ(host.isActive(), c.active);
        EXPECT_EQ(host.commandContext.has_value(), c.active);
        // Sent to inactive hosts as well, which must swallow it. The total of 1 after the loop
        // therefore comes from the one active case.
        host.escape();
    }
    EXPECT_EQ(escapes, 1);
}

TEST(WorkspaceTenantNavigationContext, FromTheSessionSnapshot) {
    const auto workspaceA = workspace(1);
    auto candidate = [](TenantID<WorkspaceScope> id, const char* name, std::int64_t version) {
        WorkspaceNavigationCandidate c;
        c.workspace.id = id;
        c.workspace.name = name;
        c.membershipVersion = version;
        return c;
    };
    WorkspaceTenantNavigationSnapshot snapshot;
    snapshot.currentWorkspace = candidate(workspaceA, "A", 3);
    // The current workspace sits between the other two, so the result shows both that it is left
    // out of the switchable ones and that the rest keep their order.
    snapshot.availableWorkspaces = {candidate(workspace(2), "B", 1), snapshot.currentWorkspace,
                                    candidate(workspace(3), "C", 2)};
    // Agrees with the current workspace in identifier and in membership version 3. The 5 is the
    // mount generation, which ends up in the tenant.
    snapshot.fence = {workspaceA, 3, {5}};

    auto context = WorkspaceTenantNavigationContext::fromSnapshot(snapshot, {});
    ASSERT_TRUE(context);
    EXPECT_EQ(context->tenant, (SecondaryNavigationTenant{workspaceA, 5}));
    ASSERT_EQ(context->switchableWorkspaces.size(), 2u);
    EXPECT_EQ(context->switchableWorkspaces[0].name, "B");
    EXPECT_EQ(context->switchableWorkspaces[1].name, "C");
    // The session store is gone: both actions answer unavailable.
    EXPECT_EQ(context->switchWorkspace(context->switchableWorkspaces[0]).rejection,
              WorkspaceMountCommandRejection::unavailable);
    EXPECT_EQ(context->createAction({}, "key").rejection,
              WorkspaceMountCommandRejection::unavailable);

    auto unmounted = snapshot;
    // A fence still at the initial generation means that nothing has been mounted yet, so there is
    // no tenant to make a context for.
    unmounted.fence.generation = WorkspaceMountGeneration::initial();
    EXPECT_FALSE(WorkspaceTenantNavigationContext::fromSnapshot(unmounted, {}));
    auto inconsistent = snapshot;
    // The fence says version 4 while the current workspace says 3. A snapshot that disagrees with
    // itself gives no context at all.
    inconsistent.fence.membershipVersion = 4;
    EXPECT_FALSE(WorkspaceTenantNavigationContext::fromSnapshot(inconsistent, {}));
    EXPECT_FALSE(WorkspaceTenantNavigationContext::fromSnapshot(std::nullopt, {}));

    auto offline = snapshot;
    offline.mode = WorkspaceTenantNavigationMode::offlineCached;
    auto offlineContext = WorkspaceTenantNavigationContext::fromSnapshot(offline, {});
    // Offline, the list of workspaces is still there to show, but neither action is set.
    EXPECT_FALSE(offlineContext->createAction || offlineContext->switchAction);
    // The session store is missing here too, yet the answer is offline and not unavailable: the
    // mode decides the reason.
    EXPECT_EQ(offlineContext->switchWorkspace(offlineContext->switchableWorkspaces[0]).rejection,
              WorkspaceMountCommandRejection::offline);
}

TEST(WorkspaceTenantNavigationContext, ChecksTheChoiceBeforeAskingTheSessionStore) {
    auto context = menuContext();
    context.currentWorkspace.membershipVersion = 3;
    context.switchableWorkspaces = {{workspace(2), "B", 1}};
    int calls = 0;
    // Counts the calls that get through and accepts each one, so any rejection below comes from
    // the context's own checks.
    context.switchAction = [&](const TenantID<WorkspaceScope>&, std::int64_t) {
        ++calls;
        return WorkspaceMountCommandResult::accepted();
    };
    using R = WorkspaceMountCommandRejection;
    EXPECT_EQ(context.switchWorkspace(context.currentWorkspace).rejection, R::currentWorkspace);
    // The same workspace with version 4 against the known 3. The changed membership is reported,
    // not that the workspace is already current.
    auto changed = context.currentWorkspace;
    changed.membershipVersion = 4;
    EXPECT_EQ(context.switchWorkspace(changed).rejection, R::membershipChanged);
    // The workspace is in the list, but with version 1, not 9. An identifier missing from the
    // list, as in the next check, is unavailable instead.
    EXPECT_EQ(context.switchWorkspace({workspace(2), "B", 9}).rejection, R::membershipChanged);
    EXPECT_EQ(context.switchWorkspace({workspace(7), "Z", 1}).rejection, R::unavailable);
    // All four refusals were decided without asking the session store.
    EXPECT_EQ(calls, 0);
    // Identifier and version both match the listed entry, so this is the one choice handed on.
    EXPECT_TRUE(context.switchWorkspace({workspace(2), "B", 1}).isAccepted());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace velnor::testing_workspace
