// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/development_launch.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/user_defaults.h"
#include "workspace/app/composition_root.h"
#include "workspace/app/launch_mode.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/workspace_canvas_view_model.h"

namespace velnor {
namespace {

using Args = std::vector<std::string>;
namespace dl = development_launch;

// Member order matters here: `launched` is built from `executor` and `policy`, and `store` refers
// into `launched`. C++ initialises members in declaration order and destroys them in reverse, so a
// member moved above one it uses would read an object that doesn't exist yet.
struct DevelopmentLaunchTest : ::testing::Test {
    ManualMainExecutor executor;
    // A named policy: GCC 12 at -O3 misreads the string of a temporary here.
    const EnvironmentPolicy policy{RuntimeDataMode::qaFixtures("internal-qa"), true};
    launch_mode::LaunchStore launched = launch_mode::makeStore(
        VelnorLaunchMode::goldenScene, {.userDefaults = std::make_shared<InMemoryUserDefaults>(),
                                        .executor = executor,
                                        .environmentPolicy = policy});
    // A plain reference into the store that `launched` owns. It is good for as long as the fixture
    // lives, provided no test replaces `launched.store`.
    WorkspaceStore& store = *launched.store;

    // Looks a channel up by its exact name and gives the id of the first match in the store's
    // order, or nothing when no channel has that name. Tests can so name a channel without fixing
    // its id.
    std::optional<Uuid> channelNamed(std::string_view name) const {
        for (const auto& channel : store.channels())
            if (channel.name == name)
                return channel.id;
        return std::nullopt;
    }
};

// Three cases: a repeated flag gives the value after its first use ("files", not "calendar"), a
// flag that ends the list has no value, and a flag that isn't there has none either.
TEST(DevelopmentLaunchArguments, AValueIsTheArgumentAfterTheFirstFlag) {
    EXPECT_EQ(dl::valueAfter({"velnor", "--tab", "files", "--tab", "calendar"}, "--tab"), "files");
    EXPECT_EQ(dl::valueAfter({"velnor", "--surface"}, "--surface"), std::nullopt);
    EXPECT_EQ(dl::valueAfter({"velnor"}, "--surface"), std::nullopt);
}

TEST(DevelopmentLaunchArguments, SwatchIntegersReadOnlyWhenWhollyDecimal) {
    // The two 19-digit rows are the ends of the 64-bit range. One more than the maximum,
    // 9223372036854775808, reads as nothing: it neither wraps to a negative number nor stops at
    // the maximum. One leading sign is accepted, but a sign alone, a second sign, a leading space
    // or trailing characters make the whole text unreadable.
    const struct {
        std::string_view text;
        std::optional<std::int64_t> value;
    } rows[] = {
        {"7", 7},
        {"+7", 7},
        {"-3", -3},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"1a", std::nullopt},
        {"-1.5", std::nullopt},
        {" 1", std::nullopt},
        {"--1", std::nullopt},
    };
    // The row's text goes into the failure message, since the line number alone would be the same
    // for each row.
    for (const auto& row : rows)
        EXPECT_EQ(dl::parseSignedInteger(row.text), row.value) << row.text;
}

TEST_F(DevelopmentLaunchTest, TenantSurfacesBuildTheFixtureTenantOthersLeaveTheStoreAlone) {
    // "people" is a surface that opens without a tenant, and the second call has a flag with no
    // value. Both must return nothing and leave the store without a tenant presentation, which is
    // checked before the "agents" call mounts one.
    EXPECT_FALSE(dl::applyFixtureTenant(store, {"velnor", "--surface", "people"}));
    EXPECT_FALSE(dl::applyFixtureTenant(store, {"velnor", "--surface"}));
    EXPECT_FALSE(store.tenantPresentation());

    const auto tenant = dl::applyFixtureTenant(store, {"velnor", "--surface", "agents"});
    ASSERT_TRUE(tenant);
    EXPECT_EQ(tenant->fence.mountGeneration, 508u);
    EXPECT_EQ(tenant->fence.workspaceID.rawValue.uuidString(),
              "50800000-0000-0000-0000-000000000001");
    EXPECT_EQ(tenant->workspaceName, "Capability QA");
    // The returned tenant and the one the store presents must carry the same fence, workspace and
    // mount generation included. The presentation is asserted first because the next line
    // dereferences it.
    ASSERT_TRUE(store.tenantPresentation());
    EXPECT_EQ(store.tenantPresentation()->tenant(), tenant->fence);
}

TEST_F(DevelopmentLaunchTest, HooksApplyTabSearchSwatchAndSurfaceEachOnItsOwn) {
    dl::applyArgumentHooks(store, {"velnor", "--tab", "files", "--tab", "calendar"});
    EXPECT_EQ(store.state().selectedTab, WorkspaceTab::files);
    // Opening the board's channel comes last and brings its conversation to the front.
    const auto hooks =
        dl::applyArgumentHooks(store, {"velnor", "--tab", "files", "--search",
                                       "--qa-background-swatch", "-2x", "--surface", "board"});
    EXPECT_TRUE(store.state().isSearchPresented);
    // "-2x" isn't wholly decimal, so the swatch index stays at the default theme and the swatch is
    // missing from the applied list below. A value that can't be read doesn't stop the hooks after
    // it.
    EXPECT_EQ(store.state().backgroundSwatchIndex, WorkspaceBackgroundTheme::defaultThemeIndex());
    EXPECT_EQ(store.selectedChannelID(), channelNamed("Issue tracking"));
    // The list is compared in order: tab, then search, then surface. This is the order in which
    // the hooks run, and a hook that changed nothing leaves no entry.
    EXPECT_EQ(hooks.applied, (std::vector<std::string>{"tab files", "search", "surface board"}));
}

TEST_F(DevelopmentLaunchTest, UnknownValuesDoNothing) {
    // Read before the hooks run, so the comparison below shows that an unknown surface left the
    // selection where it was, whichever channel the fixture starts on.
    const auto selected = store.selectedChannelID();
    const auto hooks =
        dl::applyArgumentHooks(store, {"velnor", "--tab", "inbox", "--surface", "nowhere"});
    EXPECT_EQ(store.state().selectedTab, WorkspaceTab::channel);
    EXPECT_FALSE(store.state().isSearchPresented);
    EXPECT_EQ(store.selectedChannelID(), selected);
    EXPECT_TRUE(hooks.applied.empty());
}

TEST_F(DevelopmentLaunchTest, EmptyChannelAndOnboardingSurfaces) {
    dl::applyArgumentHooks(store, {"velnor", "--surface", "empty-channel"});
    EXPECT_EQ(store.selectedChannelID(), channelNamed("New channel"));
    // This runs on the same store as the call before it, so the onboarding surface must open even
    // when another surface has already been applied.
    dl::applyArgumentHooks(store, {"velnor", "--surface", "onboarding"});
    EXPECT_TRUE(store.state().isOnboardingPresented);
}

// Each page the launch can open on, each from a fresh store: what the store presents after it.
TEST(DevelopmentLaunchSurfaces, EachSurfaceOpensItsPage) {
    // `arguments` leaves out the program name, which the loop puts in front. `shown` gets the
    // store after the hooks have run and says whether the page asked for is up.
    struct Row {
        Args arguments;
        std::function<bool(const WorkspaceStore&)> shown;
    };
    // Makes a predicate for one overlay. The inner lambda copies `overlay` because it is called
    // long after this function's parameter is gone.
    const auto presented = [](WorkspaceOverlay overlay) {
        return [overlay](const WorkspaceStore& s) { return s.isOverlayPresented(overlay); };
    };
    // Takes the expected name from the store's own member list, so the rows below don't depend on
    // which agent the fixture puts first. Both returns must have the type
    // `std::optional<std::string>`, or the lambda's return type couldn't be deduced.
    const auto firstAgentName = [](const WorkspaceStore& s) {
        for (const auto& member : s.members())
            if (member.isAgent)
                return std::optional(member.name);
        return std::optional<std::string>();
    };
    const std::vector<Row> rows{
        {{"--surface", "people"}, presented(WorkspaceOverlay::people)},
        {{"--surface", "invite"},
         [](const WorkspaceStore& s) {
             return s.isOverlayPresented(WorkspaceOverlay::people) &&
                    s.isOverlayPresented(WorkspaceOverlay::invite);
         }},
        {{"--surface", "marketplace"}, presented(WorkspaceOverlay::marketplace)},
        {{"--surface", "settings"}, presented(WorkspaceOverlay::settings)},
        {{"--surface", "shipit"}, presented(WorkspaceOverlay::shipIt)},
        {{"--surface", "profile"},
         [&](const WorkspaceStore& s) {
             return s.presentedAgentProfile() &&
                    s.presentedAgentProfile()->name == firstAgentName(s);
         }},
        // Without "--passport-agent" the passport is the first agent's; with it, the name given.
        {{"--surface", "agent-passport"},
         [&](const WorkspaceStore& s) {
             // Two empty optionals compare equal, so the comparison alone would also hold with no
             // agent and no passport. The last condition rules that out.
             return s.isOverlayPresented(WorkspaceOverlay::agentDirectory) &&
                    s.directoryPassportAgentName() == firstAgentName(s) &&
                    firstAgentName(s).has_value();
         }},
        {{"--surface", "agent-passport", "--passport-agent", "Nobody Here"},
         [](const WorkspaceStore& s) {
             return s.directoryPassportAgentName() == std::optional<std::string>("Nobody Here");
         }},
        // The fixture tenant's directory: an empty, complete snapshot of that tenant.
        {{"--surface", "agents"},
         [](const WorkspaceStore& s) {
             const auto& snapshot = s.agentInstallationSnapshot();
             return s.isOverlayPresented(WorkspaceOverlay::agentDirectory) && snapshot &&
                    s.tenantPresentation() &&
                    snapshot->tenant == s.tenantPresentation()->tenant() &&
                    snapshot->records.empty() && snapshot->isComplete;
         }},
        {{"--qa-drive-disconnected"},
         [](const WorkspaceStore& s) { return !s.state().isDriveAuthorized; }},
    };
    for (const auto& row : rows) {
        // The executor, policy and store are made anew for each row. With a shared store, an
        // overlay left open by one row could satisfy the predicate of a later one.
        ManualMainExecutor executor;
        const EnvironmentPolicy policy{RuntimeDataMode::qaFixtures("internal-qa"), true};
        auto launched =
            launch_mode::makeStore(VelnorLaunchMode::goldenScene,
                                   {.userDefaults = std::make_shared<InMemoryUserDefaults>(),
                                    .executor = executor,
                                    .environmentPolicy = policy});
        WorkspaceStore& store = *launched.store;
        // The row for "--qa-drive-disconnected" checks that the drive is not authorised
        // afterwards. That says something about the hook only if the drive was authorised before
        // it.
        ASSERT_TRUE(store.state().isDriveAuthorized);  // the fixture's drive starts connected
        Args arguments{"velnor"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        dl::applyFixtureTenant(store, arguments);  // as the composition root does, first
        const auto hooks = dl::applyArgumentHooks(store, arguments);
        EXPECT_TRUE(row.shown(store)) << row.arguments.back();
        // A row passes only when no argument was reported as ignored, besides showing its page.
        EXPECT_TRUE(hooks.ignored.empty()) << row.arguments.back();
    }
}

// The surface is the last hook: a tab asked for as well is chosen first and the capability page
// opens over it, not the other way round.
TEST_F(DevelopmentLaunchTest, TheSurfaceOpensAfterTheTab) {
    // The surface stands before the tab on this command line, yet the applied list below has the
    // tab first. The order comes from the hooks and not from the arguments.
    const Args arguments{"velnor", "--surface", "connectors", "--tab", "files"};
    ASSERT_TRUE(dl::applyFixtureTenant(store, arguments));
    const auto hooks = dl::applyArgumentHooks(store, arguments);
    EXPECT_EQ(store.state().selectedTab, WorkspaceTab::files);
    ASSERT_TRUE(store.tenantPresentation());
    EXPECT_EQ(store.tenantPresentation()->navigation().activeDestination,
              SecondaryDestination::connectors());
    EXPECT_EQ(hooks.applied, (Args{"tab files", "surface connectors"}));
}

// Shown as not connected, the drive alone changes: a connected folder stays, no toast.
TEST_F(DevelopmentLaunchTest, TheDriveShownDisconnectedKeepsTheConnectedFolder) {
    store.connectFolder("file:///home/ada/Projects");
    const auto folder = store.state().connectedFolderURL;
    ASSERT_TRUE(folder);
    ASSERT_TRUE(store.state().isDriveAuthorized);
    // Taken after `connectFolder`, so a toast raised by connecting the folder is part of the
    // starting point. `auto` makes copies of the folder and the toast here, which the hook can't
    // change.
    const auto toast = store.toastMessage();
    dl::applyArgumentHooks(store, {"velnor", "--qa-drive-disconnected"});
    EXPECT_FALSE(store.state().isDriveAuthorized);
    EXPECT_EQ(store.state().connectedFolderURL, folder);
    EXPECT_EQ(store.toastMessage(), toast);
}

// The fixture tenant's context is the capability workspace held on this device, alone.
TEST_F(DevelopmentLaunchTest, TheFixtureContextIsOfflineCached) {
    const auto tenant = dl::applyFixtureTenant(store, {"velnor", "--surface", "skills"});
    ASSERT_TRUE(tenant);
    // The context is built from the returned tenant value alone; the store isn't passed. Its fence
    // must be the same one, so that the menu and the mounted presentation speak of the same
    // workspace.
    const auto context = dl::fixtureNavigationContext(*tenant);
    EXPECT_EQ(context.tenant, tenant->fence);
    EXPECT_EQ(context.currentWorkspace.name, "Capability QA");
    EXPECT_EQ(context.availability, WorkspaceTenantNavigationContext::Availability::offlineCached);
    EXPECT_TRUE(context.switchableWorkspaces.empty());
}

TEST_F(DevelopmentLaunchTest, TheFixtureTenantIsTheTeamAccessWorkspace) {
    const auto tenant = dl::applyFixtureTenant(store, {"velnor", "--surface", "connectors"});
    ASSERT_TRUE(tenant);
    EXPECT_EQ(store.teamAccessWorkspaceID(), tenant->fence.workspaceID);
}

// A root without sign-in configuration, launched with `arguments`.
CompositionRoot::Dependencies unconfiguredRoot(ManualMainExecutor& executor, AuthBuildFlavor flavor,
                                               std::vector<std::string> arguments) {
    // Clock and sleeper are both the executor's clock, so the root has one source of time and the
    // test holds it. The tests declare the executor before the root, which means the root is
    // destroyed first. Designated initialisers must keep the order in which the fields are
    // declared.
    return CompositionRoot::Dependencies{
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [] { return AuthConfigurationResult(AuthConfigurationUnconfigured{}); },
        .openURL = [](const std::string&) { return true; },
        .flavor = flavor,
        .arguments = std::move(arguments),
    };
}

// The composition root applies them outside production only.
TEST(DevelopmentLaunchRoot, ProductionIgnoresEveryDevelopmentArgument) {
    // The same arguments are given to both flavours, and `honoured` is the one expected
    // difference. Comparing each result with it checks both directions: the hooks work in the
    // internal flavour and do nothing in production.
    for (const auto flavor : {AuthBuildFlavor::production, AuthBuildFlavor::internalQA}) {
        ManualMainExecutor executor;
        CompositionRoot root(unconfiguredRoot(
            executor, flavor, {"velnor", "--tab", "signals", "--search", "--surface", "plugins"}));
        const bool honoured = flavor != AuthBuildFlavor::production;
        const auto& state = root.workspaceStore()->state();
        // `signals` can't be written as an identifier after the Qt headers, which define it as a
        // macro, so the tab is reached by its place in the list of tabs.
        EXPECT_EQ(state.selectedTab == kAllWorkspaceTabs[3], honoured) << enumName(flavor);
        EXPECT_EQ(state.isSearchPresented, honoured) << enumName(flavor);
        EXPECT_EQ(root.fixtureTenant().has_value(), honoured) << enumName(flavor);

        // The fixture workspace's menu lists it alone, as held on this device, and offers
        // neither a switch nor a create; production, with no mounted workspace, has no menu to
        // open.
        auto* rail = root.rootViewProperties().value("rail").value<IconRailViewModel*>();
        // `value<IconRailViewModel*>()` gives null when the map has no such entry or holds another
        // type, so this check comes before the pointer is used.
        ASSERT_NE(rail, nullptr);
        auto& menu = *rail->menuTrigger();
        EXPECT_EQ(menu.enabled(), honoured) << enumName(flavor);
        if (!honoured)
            continue;
        EXPECT_EQ(menu.accessibleName(), "Workspace menu, Capability QA");
        // The menu is opened before its rows and notices are read. The notice count is asserted
        // before `at(0)` so that an empty list ends the test there.
        menu.toggle();
        ASSERT_EQ(menu.switcher()->rowList().rowCount(), 1);
        EXPECT_FALSE(menu.switcher()->showsCreateButton());
        ASSERT_EQ(menu.switcher()->noticeList().rowCount(), 1);
        EXPECT_EQ(menu.switcher()->noticeList().at(0).identifier, "secure-workspace-offline");
    }
}

// Under the session mount too, a launch with no sign-in configuration shows the workspace, and on
// a capability page it has the fixture tenant's context.
TEST(DevelopmentLaunchRoot, AGatedLaunchWithoutConfigurationShowsTheFixtureWorkspace) {
    ManualMainExecutor executor;
    auto dependencies = unconfiguredRoot(executor, AuthBuildFlavor::internalQA,
                                         {"velnor", "--surface", "connectors"});
    dependencies.environment = {{"VELNOR_WORKSPACE_TENANCY", "1"}};
    CompositionRoot root(std::move(dependencies));
    ASSERT_TRUE(root.isTenancyGateActive());
    root.launchGate().activate();
    // Work posted to the manual executor runs when the test runs it, while Qt's events need the
    // event loop. `qWaitFor` handles the events between polls and the predicate drains the
    // executor, so the gate can go forward on both until the workspace screen is reached or the
    // wait times out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        executor.runUntilIdle();
        return root.launchGate().screen() == LaunchScreen::workspace;
    }));
    ASSERT_TRUE(root.fixtureTenant());
    auto* rail = root.rootViewProperties().value("rail").value<IconRailViewModel*>();
    ASSERT_NE(rail, nullptr);
    EXPECT_TRUE(rail->menuTrigger()->enabled());
    EXPECT_EQ(rail->menuTrigger()->accessibleName(), "Workspace menu, Capability QA");
    EXPECT_EQ(root.canvas().panel().page(), SecondaryPanelViewModel::Page::connectors);
    const auto host = root.canvas().panel().drawConnectors();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->isActive());
}

// A development launch that asks for no capability page has no tenant context: the canvas and the
// workspace menu get none, and the menu has nothing to open.
TEST(DevelopmentLaunchRoot, WithoutACapabilityPageThereIsNoTenantContext) {
    // Two ways to ask for no capability page: a hook that isn't a surface, and no argument beyond
    // the program name.
    for (const Args& arguments : {Args{"velnor", "--tab", "files"}, Args{"velnor"}}) {
        ManualMainExecutor executor;
        CompositionRoot root(unconfiguredRoot(executor, AuthBuildFlavor::internalQA, arguments));
        EXPECT_FALSE(root.fixtureTenant());
        auto* rail = root.rootViewProperties().value("rail").value<IconRailViewModel*>();
        ASSERT_NE(rail, nullptr);
        EXPECT_FALSE(rail->menuTrigger()->enabled()) << arguments.back();
    }
}

// The fixture tenant's capability pages draw: opened at launch, or from the rail afterwards, the
// connectors page is the pane's page and its surface host speaks for the mounted tenant.
TEST(DevelopmentLaunchRoot, TheFixtureTenantsConnectorsPageIsDrawnFromLaunchAndFromTheRail) {
    using Page = SecondaryPanelViewModel::Page;
    for (const char* surface : {"connectors", "plugins"}) {
        ManualMainExecutor executor;
        CompositionRoot root(unconfiguredRoot(executor, AuthBuildFlavor::internalQA,
                                              {"velnor", "--surface", surface}));
        auto& panel = root.canvas().panel();
        // The comparison goes through `string_view` because `==` on two `const char*` would
        // compare addresses. The "plugins" launch starts on its own page and then moves to
        // connectors through the store; after that both launches share the checks below.
        if (std::string_view(surface) == "plugins") {
            EXPECT_EQ(panel.page(), Page::pluginsAndSkills);
            root.workspaceStore()->openConnectorsFromRail();
        }
        EXPECT_EQ(panel.page(), Page::connectors) << surface;
        const auto host = panel.drawConnectors();
        ASSERT_TRUE(host) << surface;
        EXPECT_TRUE(host->isActive()) << surface;
    }
}

}  // namespace
}  // namespace velnor
