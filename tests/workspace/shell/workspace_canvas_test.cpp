// The main canvas's content area and the small views it places: the detail column's choice of
// page, the secondary panel's page, the refresh button's spinner and texts, the agent profile
// overlay, the update-ready card and the account menu card.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/app/workspace_canvas_factory.h"

// The workspace tabs name one `signals`, which Qt's keyword macro would rewrite.
#undef signals

namespace velnor {
namespace {

using namespace std::chrono_literals;

// Stands in for the update service: the fields decide its answers, and the requests made to it are
// logged in order. Writing a field directly changes the answer silently; stage() also tells the
// observers. A test that sets a field directly therefore does so before it makes the canvas.
class StagedUpdates final : public UpdateServicing {
  public:
    std::optional<std::string> version;
    bool canInstall = false;
    std::vector<std::string> calls;

    bool configured = true;

    std::optional<std::string> stagedUpdateVersion() const override { return version; }
    bool canInstallStagedUpdate() const override { return canInstall; }
    bool canCheckForUpdates() const override { return configured; }
    std::string checkUnavailableReason() const override {
        return configured ? std::string() : std::string(UnavailableUpdateService::reason);
    }
    // Logs the request and leaves the version staged. A card that hides after an install request
    // therefore hides because it was dismissed, not because the update went away.
    void installStagedUpdate() override { calls.push_back("install"); }
    void checkForUpdates() override { calls.push_back("check"); }
    [[nodiscard]] ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    // Both fields are written before the notification, so an observer that reads the service back
    // from its callback sees the new version together with its matching install answer.
    void stage(std::optional<std::string> v, bool install) {
        version = std::move(v);
        canInstall = install;
        changes.notify(UpdateServiceAspect::stagedUpdate);
    }
    Observable<UpdateServiceAspect> changes;
};

// Gives the canvas recorders in place of the outside world: opened addresses go to a list and
// sign-outs to a counter. The canvas works with the fixture's own members, so it must not outlive
// the fixture; the tests keep it in a local variable.
struct CanvasTest : testing_workspace::WorkspaceStoreFixture {
    bool reduceMotion = false;
    StagedUpdates updates;
    std::vector<std::string> opened;
    int signOuts = 0;
    std::string pricingURL = "https://pricing.test/plans";
    // Member initializers run after the base fixture is built, so makeStore() can rely on the
    // base's members. A test may replace the store, but has to do so before it calls makeCanvas().
    std::shared_ptr<WorkspaceStore> store = makeStore();

    // The callbacks capture the fixture, so a later change to reduceMotion is seen the next time
    // it is asked for. The store and the pricing address are handed over here, so a test that
    // wants others sets them before this call.
    std::unique_ptr<WorkspaceCanvasViewModel> makeCanvas() {
        return makeWorkspaceCanvas({
            .store = store,
            .clock = executor.clock(),
            .executor = executor,
            .updates = updates,
            .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
            .reduceMotion = [this] { return reduceMotion; },
            .openURL = [this](const std::string& url) { opened.push_back(url); },
            .signOut = [this] { ++signOuts; },
            .pricingURL = pricingURL,
        });
    }

    // A random id makes each agent distinct, so a test can tell by id alone that the same agent
    // was passed on. The coral style is what the profile test reads back as text.
    static WorkspaceMember agent(std::string name, std::string role) {
        WorkspaceMember m;
        m.id = Uuid::random();
        m.name = std::move(name);
        m.role = std::move(role);
        m.isAgent = true;
        m.avatarStyle = WorkspaceMember::AvatarStyle::coral;
        return m;
    }
};

// ---- detail column and secondary panel ----------------------------------------------------------

TEST_F(CanvasTest, TheDetailColumnTakesTheFirstPageWhoseRuleHolds) {
    auto canvas = makeCanvas();
    EXPECT_EQ(canvas->panelPage(), "workspaceDetail");
    EXPECT_EQ(canvas->detailPage(), "conversation");
    EXPECT_TRUE(canvas->pageBuilt());
    EXPECT_DOUBLE_EQ(canvas->headerHeight(), 76);
    // The next expectation dereferences the channel, so the test stops here if none is selected.
    ASSERT_NE(store->selectedChannel(), nullptr);
    EXPECT_EQ(canvas->headerTitle().toStdString(), store->selectedChannel()->name);

    // The tabs, each its own page while no presentation flag is set.
    const std::pair<WorkspaceTab, const char*> tabs[] = {{WorkspaceTab::files, "files"},
                                                         {WorkspaceTab::calendar, "calendar"},
                                                         {WorkspaceTab::signals, "signals"},
                                                         {WorkspaceTab::channel, "conversation"}};
    // The channel tab comes last on purpose: the conversation is already the page at the start, so
    // it proves something only when reached from another page.
    for (const auto& [tab, page] : tabs) {
        store->selectTab(tab);
        EXPECT_EQ(canvas->detailPage(), page);
    }

    // Flags set together: the gallery over the directory over people over the marketplace, any
    // of them over the tab; taking the top one away reveals the next.
    QSignalSpy changed(canvas.get(), &WorkspaceCanvasViewModel::pageChanged);
    // With files underneath, the page left after the last flag is cleared differs from the
    // conversation shown at the start.
    store->selectTab(WorkspaceTab::files);
    // The flags are raised from the lowest rank to the highest and stay set together. Raising one
    // must not clear another, or the unwinding below would skip a page.
    for (const auto overlay : {WorkspaceOverlay::marketplace, WorkspaceOverlay::people,
                               WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery})
        store->setOverlayPresented(overlay, true);
    EXPECT_GT(changed.count(), 0);
    // Each pair is the flag to clear and the page that must then appear. Clearing the gallery
    // uncovers the directory, and so on down; clearing the marketplace leaves no flag, so the
    // selected files tab decides again.
    const std::pair<WorkspaceOverlay, const char*> order[] = {
        {WorkspaceOverlay::avatarGallery, "agentDirectory"},
        {WorkspaceOverlay::agentDirectory, "people"},
        {WorkspaceOverlay::people, "marketplace"},
        {WorkspaceOverlay::marketplace, "files"}};
    EXPECT_EQ(canvas->detailPage(), "avatarGallery");
    EXPECT_TRUE(canvas->pageBuilt());
    EXPECT_EQ(canvas->pageTitle(), "Avatar gallery");
    for (const auto& [overlay, next] : order) {
        store->setOverlayPresented(overlay, false);
        EXPECT_EQ(canvas->detailPage(), next);
    }
}

// The gallery flag is raised first and never cleared here, so the new message page has to win by
// rank and not because the flag is gone. With no focus target there must be no pending focus
// request either.
TEST_F(CanvasTest, TheNewMessageSurfaceWinsOverEveryFlagAndHasNoFocusTarget) {
    auto canvas = makeCanvas();
    store->setOverlayPresented(WorkspaceOverlay::avatarGallery, true);
    store->showNewMessage();
    EXPECT_EQ(canvas->detailPage(), "newMessage");
    EXPECT_TRUE(canvas->newMessageActive());
    EXPECT_TRUE(canvas->pageBuilt());
    EXPECT_FALSE(canvas->hasPrimaryFocusTarget());
    EXPECT_FALSE(canvas->primaryFocusRequested());
}

// The connector commands' context carries the appearance's reduce-motion setting through the
// canvas to the panel, so focus moves do not animate for someone who asked for less motion.
TEST_F(CanvasTest, TheConnectorCommandContextFollowsTheReduceMotionSetting) {
    auto canvas = makeCanvas();
    // A tenant has to be mounted before the context is built, because the lambda below
    // dereferences the tenant presentation.
    store->mountTenantPresentation({TenantID<WorkspaceScope>(Uuid::random()), 3});
    store->openConnectorsFromRail();
    // Builds a fresh context on every call. Flipping the fixture's bool sends no signal, so the
    // second call sees the new value only if the setting is read when the context is made.
    const auto context = [&] {
        return canvas->panel().connectorCommandContext(*store->tenantPresentation());
    };
    EXPECT_FALSE(context().reduceMotion);
    reduceMotion = true;
    EXPECT_TRUE(context().reduceMotion);
}

TEST_F(CanvasTest, ThePanelShowsTheDetailColumnUntilTheRouteOpensAPage) {
    auto canvas = makeCanvas();
    // Mounting a tenant opens nothing by itself; the panel leaves the detail column only once a
    // route asks for a page.
    store->mountTenantPresentation(navigation_test::tenant());
    EXPECT_EQ(canvas->panelPage(), "workspaceDetail");

    QSignalSpy changed(canvas.get(), &WorkspaceCanvasViewModel::pageChanged);
    store->openExtensionsFromRail(ExtensionsTab::skills);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(canvas->panelPage(), "pluginsAndSkills");
    // Being routed to and being built are separate answers: this page has a name and a title
    // although pageBuilt() is false.
    EXPECT_FALSE(canvas->pageBuilt());
    EXPECT_EQ(canvas->pageTitle(), "Plugins & Skills");
    // Leaving the page selects the files tab; it does not go back to the conversation that was
    // showing when the test began.
    canvas->exitPanelPage();  // Escape: back to the files tab
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
    EXPECT_EQ(canvas->panelPage(), "workspaceDetail");
    EXPECT_EQ(canvas->detailPage(), "files");

    // Connectors without the workspace menu's context stay on the detail column.
    store->openConnectorsFromRail();
    // The tenant is still mounted at this point, so a tenant alone is not enough to open the
    // connectors page.
    EXPECT_EQ(canvas->panelPage(), "workspaceDetail");
}

// ---- refresh button -----------------------------------------------------------------------------

TEST(RefreshSpinner, TurnsOnlyWhenARefreshStartsWithMotionAndNeverTurnsBack) {
    // Every moment is passed in by hand, so the angles are exact and the test never waits.
    const Timestamp t0 = testing_workspace::kReference;
    RefreshSpinner s;
    // The arguments are whether a refresh runs, whether motion is allowed, and the time of the
    // change.
    s.refreshingChanged(true, true, t0);
    EXPECT_FALSE(s.spin.isResting());
    // Half a second at that speed is 0.5 × 400 = 200 degrees.
    EXPECT_DOUBLE_EQ(s.spin.angle(t0 + 500ms), 200);  // 400 degrees a second
    s.refreshingChanged(false, true, t0 + 500ms);
    EXPECT_TRUE(s.spin.isResting());
    // The refresh stopped at 200 degrees, so the next upright position is 360. Resting therefore
    // means that no refresh drives the turn, while the angle may still run on to that position;
    // ten seconds leaves ample time for it.
    EXPECT_DOUBLE_EQ(s.spin.angle(t0 + 10s), 360);  // on to the upright turn, not back to 0
    s.refreshingChanged(true, true, t0 + 20s);
    // 360 + 0.25 × 400 = 460. The angle keeps growing past a full turn, since wrapping it to 100
    // would make the icon jump backwards.
    EXPECT_DOUBLE_EQ(s.spin.angle(t0 + 20s + 250ms), 460);  // continues from where it rested

    // Without motion the spinner rests; motion allowed again mid-refresh starts nothing.
    RefreshSpinner still;
    still.refreshingChanged(true, false, t0);
    EXPECT_TRUE(still.spin.isResting());
    // The refresh ends with motion allowed again. Nothing was turning, so there is no turn to
    // complete and the angle stays at 0.
    still.refreshingChanged(false, true, t0 + 1s);
    EXPECT_TRUE(still.spin.isResting());
    EXPECT_DOUBLE_EQ(still.spin.angle(t0 + 2s), 0);
}

// The running state is gone once the queued work has finished, so the test copies the button's
// state inside the change signal and examines the copies afterwards.
TEST_F(CanvasTest, TheRefreshButtonSpeaksAndDisablesWhileTheRefreshRuns) {
    struct Seen {
        bool refreshing, enabled, accent, spinning;
        QString toolTip, value;
    };
    // This loop variable hides the fixture's member of the same name, which stays false; the value
    // reaches the button through its setter.
    for (const bool reduceMotion : {false, true}) {
        // A new canvas for each round gives a new button too, so the first round's lambda, which
        // writes to that round's list, is not called in the second.
        auto canvas = makeCanvas();
        auto& button = *canvas->refreshButton();
        button.setReduceMotion(reduceMotion);
        EXPECT_EQ(button.toolTip(), "Refresh workspace");
        EXPECT_EQ(button.accessibleName(), "Refresh workspace");
        EXPECT_TRUE(button.accessibleValue().isEmpty());
        std::vector<Seen> seen;
        QObject::connect(&button, &WorkspaceRefreshButtonViewModel::stateChanged, [&] {
            seen.push_back({button.isRefreshing(), button.enabled(), button.usesAccentColor(),
                            button.spinning(), button.toolTip(), button.accessibleValue()});
        });
        button.refresh();
        executor.runUntilIdle();
        // Exactly two changes are expected, the start and the end. An extra one would mean an
        // intermediate state was announced. The test stops on any other count because both entries
        // are indexed below.
        ASSERT_EQ(seen.size(), 2u) << reduceMotion;
        EXPECT_TRUE(seen[0].refreshing);
        EXPECT_FALSE(seen[0].enabled);
        EXPECT_EQ(seen[0].toolTip, "Refreshing…");
        EXPECT_EQ(seen[0].value, "Refreshing");
        // Turning where motion is allowed, the accent colour where it is not.
        EXPECT_EQ(seen[0].spinning, !reduceMotion);
        EXPECT_EQ(seen[0].accent, reduceMotion);
        EXPECT_FALSE(seen[1].refreshing);
        EXPECT_TRUE(seen[1].enabled);
        EXPECT_FALSE(seen[1].spinning);
        EXPECT_FALSE(seen[1].accent);
        EXPECT_EQ(store->toastMessage(), std::optional<std::string>("Workspace refreshed"));
    }
}

TEST_F(CanvasTest, TheWorkspacesOwnMotionSwitchAlsoKeepsTheIconStill) {
    auto canvas = makeCanvas();
    auto& button = *canvas->refreshButton();
    // The reduce-motion setting stays off here, so the store's switch has to be enough by itself
    // to hold the icon still.
    store->setMotionEffectsEnabled(false);
    // Both start at the opposite of what is expected, so the test also fails if no signal arrives
    // while the button is refreshing.
    bool spunAtStart = true;
    bool accentAtStart = false;
    QObject::connect(&button, &WorkspaceRefreshButtonViewModel::stateChanged, [&] {
        if (button.isRefreshing()) {
            spunAtStart = button.spinning();
            accentAtStart = button.usesAccentColor();
        }
    });
    // The executor is not run: the start of the refresh has to be announced from within this call.
    button.refresh();
    EXPECT_FALSE(spunAtStart);
    EXPECT_TRUE(accentAtStart);
}

// ---- agent profile overlay ----------------------------------------------------------------------

TEST_F(CanvasTest, TheProfileOverlayShowsThePresentedAgentAndClosesOrOpensThePassport) {
    auto canvas = makeCanvas();
    auto& overlay = *canvas->profileOverlay();
    EXPECT_FALSE(overlay.presented());
    // Compares just the order of the two opacities, so the exact values can be tuned without
    // touching this test.
    EXPECT_LT(AgentProfileOverlayViewModel::dimmingOpacity(false),
              AgentProfileOverlayViewModel::dimmingOpacity(true));

    QSignalSpy changed(&overlay, &AgentProfileOverlayViewModel::profileChanged);
    // The name contains something that looks like markup. It has to come back unchanged, neither
    // stripped nor escaped.
    const auto scout = agent("Scout <b>", "Finds what the team needs");
    store->setPresentedAgentProfile(scout);
    EXPECT_GT(changed.count(), 0);
    EXPECT_TRUE(overlay.presented());
    EXPECT_EQ(overlay.name(), "Scout <b>");
    EXPECT_EQ(overlay.caption(), "Finds what the team needs");
    EXPECT_EQ(overlay.avatarStyle(), "coral");
    EXPECT_TRUE(overlay.isAgent());

    // Dismissing clears the profile and must not open the passport as a side effect.
    overlay.dismiss();  // a click on the dimming
    EXPECT_FALSE(store->presentedAgentProfile());
    EXPECT_FALSE(store->presentedPassportAgent());

    // The dismissal above cleared the agent, so it is presented again for the second way out.
    store->setPresentedAgentProfile(scout);
    // Opening the passport is a handover: the profile closes and the same agent, compared by id,
    // becomes the passport's agent.
    overlay.openPassport();
    EXPECT_FALSE(store->presentedAgentProfile());
    ASSERT_TRUE(store->presentedPassportAgent());
    EXPECT_EQ(store->presentedPassportAgent()->id, scout.id);
}

// ---- update-ready card --------------------------------------------------------------------------

TEST_F(CanvasTest, TheUpdateCardNamesTheVersionAndDismissesBeforeAskingForTheInstall) {
    auto canvas = makeCanvas();
    auto& card = *canvas->updateCard();
    EXPECT_FALSE(card.shown());
    EXPECT_EQ(card.title(), "Update ready");
    card.relaunch();  // nothing staged: only dismissed
    EXPECT_TRUE(updates.calls.empty());

    // Staging notifies the observers, and that alone has to bring up the card; the test does not
    // ask it to refresh.
    updates.stage("2.4.1", true);
    EXPECT_TRUE(card.shown());
    EXPECT_EQ(card.title(), "Velnor 2.4.1 is ready");
    std::vector<std::string> order;
    // Notes how many service requests had been made when the signal came. "dismissed:0" therefore
    // proves that the card was dismissed before the install was requested.
    QObject::connect(&card, &UpdateReadyCardViewModel::dismissed,
                     [&] { order.push_back("dismissed:" + std::to_string(updates.calls.size())); });
    card.relaunch();
    EXPECT_EQ(order, std::vector<std::string>{"dismissed:0"});
    EXPECT_EQ(updates.calls, std::vector<std::string>{"install"});
    // The service still reports 2.4.1 as staged, so the card has to remember that it was
    // dismissed.
    EXPECT_FALSE(card.shown());

    // The earlier dismissal holds for 2.4.1 and must not silence another version.
    updates.stage("2.5.0", false);  // a newer version offers itself again
    EXPECT_TRUE(card.shown());
    card.relaunch();  // without an install action: dismissed, nothing more
    // The one request is still the install of 2.4.1; this relaunch added none.
    EXPECT_EQ(updates.calls.size(), 1u);
    EXPECT_FALSE(card.shown());
}

// ---- account menu card --------------------------------------------------------------------------

TEST_F(CanvasTest, TheAccountMenuRowsActAfterClosingTheMenu) {
    auto canvas = makeCanvas();
    auto& menu = *canvas->accountMenu();
    std::vector<std::string> events;
    // Writes down the overlay flag and the sign-out count at the moment the menu asks to close. An
    // action that ran too early would show up in the text as a changed value.
    QObject::connect(&menu, &AccountMenuCardViewModel::dismissRequested, [&] {
        events.push_back("dismiss settings=" +
                         std::to_string(store->isOverlayPresented(WorkspaceOverlay::settings)) +
                         " signOuts=" + std::to_string(signOuts));
    });

    const struct {
        const char* id;
        std::optional<std::string> section;
    } settingsRows[] = {{"profile", "Account"}, {"credits", "Usage"}};
    for (const auto& row : settingsRows) {
        // Settings is closed before each row, so finding it open afterwards is the work of that
        // row.
        store->setOverlayPresented(WorkspaceOverlay::settings, false);
        menu.activate(row.id);
        EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings)) << row.id;
        EXPECT_EQ(store->secondaryPresentation().settingsRequestedSection, row.section) << row.id;
    }
    store->setOverlayPresented(WorkspaceOverlay::settings, false);
    // "Usage" was left by the credits row just before. The plain settings row opens the overlay
    // without choosing a section, so that value must survive.
    menu.activate("settings");  // the requested section stays as it was
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_EQ(store->secondaryPresentation().settingsRequestedSection,
              std::optional<std::string>("Usage"));

    menu.activate("pricing");
    EXPECT_EQ(opened, std::vector<std::string>{"https://pricing.test/plans"});
    menu.activate("signOut");
    EXPECT_EQ(signOuts, 1);
    // Every live action closed the menu first.
    ASSERT_EQ(events.size(), 5u);
    // The five entries are profile, credits, settings, pricing and signOut, in that order. For the
    // first, settings was not open yet when the menu asked to close.
    EXPECT_EQ(events[0], "dismiss settings=0 signOuts=0");
    // Settings reads 1 because the settings row left it open, and signOuts reads 0 although the
    // count is 1 by now: the menu closed before the sign-out ran.
    EXPECT_EQ(events[4], "dismiss settings=1 signOuts=0");

    // Rows that are not live do nothing at all.
    events.clear();
    // Four of these are rows the menu shows without a live action and the last is no row at all.
    // Both kinds are ignored without even closing the menu.
    for (const char* id : {"documentation", "community", "feedback", "refer", "nonsense"})
        menu.activate(id);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(CanvasTest, TheAccountMenuRowsExplainWhatIsNotLiveYet) {
    auto canvas = makeCanvas();
    auto& menu = *canvas->accountMenu();
    // The two testers check that the models keep Qt's rules for item models, and in this mode a
    // breach ends the run at once.
    QAbstractItemModelTester rowsTester(menu.primaryRows(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester chipsTester(menu.fixedPreferences(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto& rows = menu.rows().rows();
    // Rows 0, 5 and 7 are read by position below, so a wrong count has to stop the test first.
    ASSERT_EQ(rows.size(), 8u);
    QStringList titles;
    for (const auto& row : rows)
        titles << row.title;
    EXPECT_EQ(titles, (QStringList{"Profile", "Account Settings", "Pricing", "Documentation",
                                   "Community Forum", "Feedback", "Refer", "Credits"}));
    const auto& feedback = rows[5];
    // For an unavailable row the tooltip is the reason itself. The accessible name joins the
    // title, the word "unavailable" and that reason, so a screen reader gives all three.
    EXPECT_EQ(feedback.toolTip, feedback.unavailable);
    EXPECT_EQ(feedback.accessibleName,
              "Feedback, unavailable. Feedback has no destination yet — nothing you write here "
              "would reach us.");
    const auto& profile = rows[0];
    EXPECT_EQ(profile.toolTip, "Profile");
    EXPECT_EQ(profile.accessibleName, "Profile");
    // Nothing known of usage yet: the credits row says so with a dash.
    EXPECT_EQ(rows[7].trailingValue, "—");
    EXPECT_EQ(menu.creditsValue(), "—");

    const auto& chips = menu.preferences().rows();
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].accessibleName, "English, unavailable. Velnor is English-only for now.");
    EXPECT_EQ(AccountMenuCardViewModel::themeSegmentToolTip("Dark", true), "Theme, Dark, selected");
    EXPECT_EQ(AccountMenuCardViewModel::themeSegmentToolTip("Light", false), "Theme, Light");
    // The name carries no selected state; the tooltip is the text that adds it.
    EXPECT_EQ(AccountMenuCardViewModel::themeSegmentName("Dark"), "Theme, Dark");
}

// The credits row writes the amount left in the user's locale, as the settings page does: a
// decimal comma and a grouping point where the locale has them.
TEST_F(CanvasTest, TheAccountMenuCreditsAreWrittenInTheUsersLocale) {
    // The third figure counts thousandths of the first. 500'000 thousandths are 500, and 1500 −
    // 500 leaves 1,000; 500 thousandths are 0.5, and 2 − 0.5 leaves 1.5. The first case shows
    // grouping and the second the decimal mark.
    const struct {
        RemoteCreditBalance balance;
        const char* english;
        const char* german;
    } cases[] = {
        {{1500, 0, 500'000}, "1,000", "1.000"},
        {{2, 0, 500}, "1.5", "1,5"},
    };
    for (const auto& c : cases) {
        store->setRemoteCreditBalance(c.balance);
        for (const auto& [locale, expected] :
             {std::pair{"en_US", c.english}, std::pair{"de_DE", c.german}}) {
            // The menu is built directly here because makeCanvas() passes no locale, and each
            // round needs its own.
            AccountMenuCardViewModel menu({.store = store,
                                           .updates = updates,
                                           .openURL = [](const std::string&) {},
                                           .signOut = [] {},
                                           .locale = [l = std::string(locale)] { return l; }});
            EXPECT_EQ(menu.creditsValue(), QString::fromUtf8(expected)) << locale;
        }
    }
}

TEST_F(CanvasTest, TheAccountMenuHeaderAndUpdateRowFollowTheirSources) {
    // The demo address shows only where fixture content is allowed and no e-mail is known.
    const struct {
        // An empty address counts as known: the third case must show nothing, while the second,
        // with no address at all, falls back to the demo one.
        EnvironmentPolicy policy;
        std::optional<std::string> email;
        bool expectsEmail;
    } rows[] = {
        {{RuntimeDataMode::production("prod"), true}, std::nullopt, false},
        {{RuntimeDataMode::qaFixtures("qa"), true}, std::nullopt, true},
        {{RuntimeDataMode::qaFixtures("qa"), true}, std::string(""), false},
        {{RuntimeDataMode::production("prod"), true}, std::string("ada@example.com"), true},
    };
    for (const auto& row : rows) {
        // Replaces the fixture's store before the canvas is made, so the menu reads the policy of
        // this case.
        store = makeStore(row.policy);
        // Cases without an address sign nobody in, which is different from signing in with an
        // empty one.
        if (row.email) {
            WorkspaceMember ada;
            ada.id = Uuid::random();
            ada.name = "Ada";
            store->setSignedInMember(ada, row.email);
        }
        auto canvas = makeCanvas();
        EXPECT_EQ(!canvas->accountMenu()->email().isEmpty(), row.expectsEmail)
            << row.email.value_or("none");
        if (row.email && !row.email->empty()) {
            EXPECT_EQ(canvas->accountMenu()->email().toStdString(), *row.email);
        }
    }

    // Built on the store left by the last case; the update row depends on the update service,
    // which no case has touched.
    auto canvas = makeCanvas();
    auto& menu = *canvas->accountMenu();
    EXPECT_EQ(menu.updateTitle(), "Check for Updates");
    menu.activate("update");
    EXPECT_EQ(updates.calls, std::vector<std::string>{"check"});
    QSignalSpy changed(&menu, &AccountMenuCardViewModel::updateChanged);
    // The same row id now means something else: with an installable version staged, "update" asks
    // for the install instead of a check, and the title and symbol change with it.
    updates.stage("3.0.0", true);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(menu.updateTitle(), "Relaunch to update to 3.0.0");
    EXPECT_EQ(menu.updateSymbol(), "arrow.down.circle.fill");
    menu.activate("update");
    EXPECT_EQ(updates.calls, (std::vector<std::string>{"check", "install"}));
}

// Without an update feed the row is still live: it closes the menu and asks the update service,
// which answers that it cannot check; a pricing page that is not https is still opened as set.
TEST_F(CanvasTest, WithoutAnUpdateFeedTheUpdateRowStillClosesTheMenuAndAsks) {
    // Both fields are set before the canvas exists, since neither assignment notifies anyone.
    updates.configured = false;
    pricingURL = "http://pricing.test/";
    auto canvas = makeCanvas();
    auto& menu = *canvas->accountMenu();
    QSignalSpy dismissed(&menu, &AccountMenuCardViewModel::dismissRequested);
    EXPECT_EQ(menu.updateTitle(), "Check for Updates");
    menu.activate("update");
    EXPECT_EQ(updates.calls, std::vector<std::string>{"check"});
    EXPECT_EQ(dismissed.count(), 1);
    // Row 2 is Pricing. An empty reason marks it as live, so its address is not judged by its
    // scheme.
    EXPECT_TRUE(menu.rows().rows()[2].unavailable.isEmpty());
    menu.activate("pricing");
    EXPECT_EQ(opened, std::vector<std::string>{"http://pricing.test/"});
}

TEST_F(CanvasTest, PagesReadTheWindowsLayoutDecision) {
    using G = SeamlessWorkspaceGeometry;
    auto canvas = makeCanvas();
    QSignalSpy layout(canvas.get(), &WorkspaceCanvasViewModel::layoutChanged);
    // Before any window size: one column, and an inspector over the whole detail area.
    EXPECT_FALSE(canvas->twoColumnContent());
    EXPECT_FALSE(canvas->inspectorBesideContent());
    const struct {
        G::Size size;
        bool twoColumns, besideContent;
    } rows[] = {
        {{1518, 1036}, true, true},
        {{1916, 1036}, true, false},  // room beside the inspector not approved yet
        {{1100, 750}, false, false},
    };
    for (const auto& row : rows) {
        // The two answers are independent and do not simply grow with the width: 1518 gives two
        // columns with the inspector beside them, 1916 keeps the columns but not the inspector's
        // place, and 1100 has neither.
        canvas->setLayoutDecision(G::decision(row.size, std::nullopt, G::SidebarState::expanded));
        EXPECT_EQ(canvas->twoColumnContent(), row.twoColumns) << row.size.width;
        EXPECT_EQ(canvas->inspectorBesideContent(), row.besideContent) << row.size.width;
    }
    // Each of the three decisions differs from the one before it, so each is announced once.
    EXPECT_EQ(layout.count(), 3);
    // Setting the decision already in force must stay silent, so the count remains at three.
    canvas->setLayoutDecision(canvas->layoutDecision());
    EXPECT_EQ(layout.count(), 3);
}

}  // namespace
}  // namespace velnor
