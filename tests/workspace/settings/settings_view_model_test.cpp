// The settings page's view model over a real workspace store on the manual executor: how a page
// opens (start section, requests), its drafts, the headers and panes, the capability gate, the
// account and personalization saves, sign-out, the outbox read and the Connectors hand-off.
#include "workspace/viewmodels/common/workspace_store_access.h"
// The define comes before the include of core_header_access.h so that the macro already has its
// value when that header is read. Moving it below would leave the macro unset there.
#define VELNOR_CORE_HEADER "workspace/support/workspace_settings_store_adapter.h"
#include "workspace/viewmodels/common/core_header_access.h"
// The core's headers before Qt's, which define away the names they use.
#include "core/platform/text/date_time_format.h"
#include "core/stores/people_access_store.h"
#include "core/stores/settings/settings_panes.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <algorithm>
#include <fstream>
#include <mutex>

#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "tests/workspace/marked_translator.h"

namespace velnor {
namespace {

using Pane = SettingsViewModel::Pane;

// Builds a snapshot from a fallback and optional per-feature entries. With no entries the fallback
// is the answer for the features these tests ask about, so one call opens or closes them together;
// an entry then makes an exception for its own key, as the apiTokens and billingPlan cases do.
CapabilitySnapshot snapshotWith(FeatureAvailability fallback,
                                std::map<FeatureKey, FeatureAvailability> entries = {}) {
    CapabilitySnapshot snapshot;
    snapshot.defaultAvailability = std::move(fallback);
    snapshot.entries = std::move(entries);
    return snapshot;
}

// One settings page over a real store. Work posted to the executor waits until a test runs it, so
// a test can look at the state before and after an answer arrives. Tests drive either side: they
// change the store and read the page, or press something on the page and read the store.
struct SettingsPage : testing_workspace::WorkspaceStoreFixture {
    testing::TempDir folder;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::vector<std::string> arguments;
    // When set, the next sign-out request is turned down with this text. The callback looks at it
    // on each call, so a test can set or clear it without building a new page.
    std::optional<std::string> refusal;
    int signOuts = 0;
    std::shared_ptr<SyncHealth> health = SyncHealth::create(executor, executor.clock());
    // Declared last on purpose. Members are initialized in declaration order and make() reads
    // folder, store, arguments and health, so those must exist first. Destruction runs the other
    // way, so the page goes before the members its callbacks reach through this.
    std::unique_ptr<SettingsViewModel> page = make();

    // Builds a page from the store and arguments as they are at the time of the call. A test that
    // replaces either must call make() again, and must do so after the change. Time zone, time
    // format and clock are fixed here, so expected texts don't depend on the machine running the
    // tests.
    std::unique_ptr<SettingsViewModel> make() {
        return std::make_unique<SettingsViewModel>(SettingsViewModel::Dependencies{
            .store = std::make_shared<WorkspaceSettingsStoreAdapter>(store),
            .executor = executor,
            .launchArguments = arguments,
            .requestSignOut = [this]() -> std::optional<std::string> {
                // Returning a text means the sign-out was refused and the count stays as it was;
                // returning nullopt means the application signed out. signOuts therefore counts
                // accepted requests, not presses.
                if (refusal)
                    return refusal;
                ++signOuts;
                return std::nullopt;
            },
            .sessionStorage = [](std::stop_token) { return std::string("System keyring"); },
            .outboxFile = folder.path() / "invite-outbox.json",
            .timeZone = [] { return std::string("Asia/Tokyo"); },
            .formatTime = [](Timestamp at) { return text::shortDateTime(at, "en_US", "UTC"); },
            .clock = executor.clock(),
            .syncHealth = health,
        });
    }
    // Opens the page the way the application does, through the store's overlay flag. Running the
    // executor until idle also delivers work that the opening posted, so a test that must see the
    // state before such work arrives sets the overlay itself instead of calling this.
    void open(std::optional<std::string> request = std::nullopt) {
        // The request has to be in the store before the overlay is presented, because the opening
        // is what picks it up. Set afterwards, it would count as a request made while the page
        // shows, which is a separate path with its own test.
        if (request)
            store->setSettingsRequestedSection(request);
        store->setOverlayPresented(WorkspaceOverlay::settings, true);
        executor.runUntilIdle();
    }
    void close() { store->setOverlayPresented(WorkspaceOverlay::settings, false); }
    // Title of the first selected navigation row, or an empty string when no row is selected.
    // Empty is a valid result: a section such as "Memory" can be open without having a row of its
    // own to highlight.
    QString highlighted() const {
        for (const auto& row : page->navigationRows())
            if (row.selected)
                return row.title;
        return {};
    }
};

// Each case gives launch arguments, an optional request, and the section and row expected. A flag
// with no value after it falls back to "Account". A request beats the flag: with "Devices" on the
// command line and "Usage" requested, the page opens on "Usage". A key that matches no row is kept
// as typed, with nothing highlighted.
TEST_F(SettingsPage, OpensOnTheLaunchSectionUnlessARequestCameWithTheOpening) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> request;
        QString section;
        QString highlighted;
    } cases[] = {
        {{"velnor"}, std::nullopt, "Account", "Account"},
        {{"velnor", "--settings-section", "Memory"}, std::nullopt, "Memory", ""},
        {{"velnor", "--settings-section"}, std::nullopt, "Account", "Account"},
        {{"velnor", "--settings-section", "Devices"}, "Usage", "Usage", "Usage"},
        {{"velnor", "--settings-section", "archived channels"},
         std::nullopt,
         "archived channels",
         ""},
    };
    for (const auto& c : cases) {
        arguments = c.arguments;
        // The launch arguments are handed over at construction, so each case needs a page of its
        // own.
        page = make();
        open(c.request);
        EXPECT_EQ(page->selectedSection(), c.section);
        EXPECT_EQ(highlighted(), c.highlighted) << c.section.toStdString();
        // The request is consumed by the opening it came with; the next opening starts again.
        EXPECT_FALSE(store->secondaryPresentation().settingsRequestedSection);
        close();
        // This second opening carries no request, so the section must come from the arguments
        // alone. In the fourth case the page showed "Usage" the first time and now has to show
        // "Devices"; the earlier request and the last section shown must not linger.
        open();
        EXPECT_EQ(page->selectedSection(),
                  QString::fromStdString(settings::startSection(c.arguments)));
        close();
    }
}

TEST_F(SettingsPage, ARequestMadeWhileThePageShowsIsAppliedAtOnce) {
    open();
    // The spy is attached after the opening, so the single signal expected below belongs to the
    // request and not to the start section.
    QSignalSpy section(page.get(), &SettingsViewModel::sectionChanged);
    // The executor isn't run between this call and the checks, so the page has to react within the
    // call itself. It also clears the request from the store, or the next opening would use it
    // again.
    store->setSettingsRequestedSection("Connectors");
    EXPECT_EQ(page->selectedSection(), "Connectors");
    EXPECT_EQ(page->pane(), Pane::Connectors);
    EXPECT_FALSE(store->secondaryPresentation().settingsRequestedSection);
    EXPECT_EQ(section.count(), 1);
}

// Keys are matched with their exact case: "Account" is a section, while "account" is unknown and
// lands on Personalization. Title and pane are looked up separately, which is why "Billing" keeps
// its own title while showing the Subscriptions pane.
TEST_F(SettingsPage, HeadersAndPanesFollowTheSectionKeyAndUnknownKeysShowPersonalization) {
    // The tester follows the model's signals and checks that they agree with its rows. In Fatal
    // mode an inconsistency ends the process at once. It is attached before the page opens so that
    // the changes made by opening and switching are checked too. The other model testers here work
    // the same way.
    QAbstractItemModelTester navigation(page->navigation(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    open();
    const struct {
        QString key;
        QString title;
        Pane pane;
    } cases[] = {
        {"General", "Workspace general", Pane::General},
        {"Billing", "Billing", Pane::Subscriptions},
        {"Archived Channels", "Archived channels", Pane::ArchivedChannels},
        {"Personalization", "Help Velnor know you better", Pane::Personalization},
        {"account", "Help Velnor know you better", Pane::Personalization},
        {"Local coding", "Local coding", Pane::LocalCoding},
    };
    for (const auto& c : cases) {
        page->selectSection(c.key);
        EXPECT_EQ(page->paneTitle(), c.title);
        EXPECT_EQ(page->pane(), c.pane) << c.key.toStdString();
    }
    // Read after the loop, so this is the subtitle of its last case, "Local coding". Adding a case
    // at the end of the table would change what this line sees.
    EXPECT_EQ(page->paneSubtitle(), "App-open coding on this computer. No background helper.");
    // The first header has no space above it; "WORKSPACE" starts the second group.
    const auto& rows = page->navigationRows();
    // An assertion that stops the test, because the lines below index up to row 8 and must not run
    // on a shorter list.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_TRUE(rows[0].startsGroup && rows[0].firstGroup);
    EXPECT_EQ(rows[8].groupHeader, "WORKSPACE");
    EXPECT_TRUE(rows[8].startsGroup && !rows[8].firstGroup);
}

TEST_F(SettingsPage, DraftsSurviveSectionsAndAreSeededAgainOnTheNextOpening) {
    // Stored before the opening, because the opening is what copies the stored values into the
    // drafts.
    store->savePersonalization("Ada", "Be brief");
    open();
    EXPECT_EQ(page->nickname(), "Ada");
    // The two drafts belong to different panes. Switching sections twice must lose neither, since
    // the drafts are held by the page rather than by the pane on screen.
    page->setNickname("Countess");
    page->setAccountUsername("ada-new");
    page->selectSection("Devices");
    page->selectSection("Personalization");
    EXPECT_EQ(page->nickname(), "Countess");
    EXPECT_EQ(page->accountUsername(), "ada-new");
    // Nothing reached the store by typing.
    EXPECT_EQ(store->state().personalizationNickname, "Ada");

    close();
    // Opening again drops unsaved typing: "Countess" was never saved, so the nickname goes back to
    // the stored "Ada" and the username to the one the store resolves.
    open();
    EXPECT_EQ(page->nickname(), "Ada");
    EXPECT_EQ(page->customInstructions(), "Be brief");
    EXPECT_EQ(page->accountUsername(), QString::fromStdString(store->resolvedAccountUsername()));

    // Save stores the drafts as typed, blanks and all.
    page->setNickname("  Ada ");
    page->savePersonalization();
    EXPECT_EQ(store->state().personalizationNickname, "  Ada ");
    EXPECT_EQ(store->toastMessage(), "Personalization saved");
}

// Unlike personalization, which is stored as typed, the account username is trimmed on save.
// Saving is offered while a draft differs from what is stored, so it is off right after opening,
// on after an edit, and off again once the save has gone through.
TEST_F(SettingsPage, TheAccountPaneSavesTrimmedValuesAndKeepsARefusalUnderTheUsername) {
    open();
    QSignalSpy form(page.get(), &SettingsViewModel::accountFormChanged);
    EXPECT_FALSE(page->accountCanSave());
    page->setAccountUsername("  grace-hopper  ");
    page->setAccountDisplayName("Grace");
    EXPECT_TRUE(page->accountCanSave());
    page->saveAccount();
    EXPECT_EQ(store->resolvedAccountUsername(), "grace-hopper");
    // The draft takes on the trimmed value too. If it kept the surrounding spaces, it would still
    // differ from the stored username and the form would go on offering a save.
    EXPECT_EQ(page->accountUsername(), "grace-hopper");
    EXPECT_EQ(store->toastMessage(), "Account profile saved");
    EXPECT_FALSE(page->accountCanSave());

    // A save the store refuses keeps the drafts and shows its message until the next edit.
    page->setAccountUsername("no");
    // "no" has 2 characters, below the minimum of 5, so the store refuses it. The draft stays for
    // the user to correct, the caption turns into the error, and the stored username remains
    // "grace-hopper".
    page->saveAccount();
    EXPECT_EQ(page->accountUsername(), "no");
    EXPECT_EQ(page->usernameCaption(), "Username must be 5\u201364 characters.");
    EXPECT_TRUE(page->usernameIsError());
    EXPECT_EQ(store->resolvedAccountUsername(), "grace-hopper");
    page->setAccountUsername("no");  // the same text typed again still clears the refusal
    EXPECT_GT(form.count(), 0);
}

// Takes the same page through open, not launched, denied and mixed snapshots. The gate map tells
// the switch how to look and what to announce, while the notice maps explain a closed pane. Both
// are read again after each setCapabilities, since a gate already fetched is a value that doesn't
// follow the store.
TEST_F(SettingsPage, TheMemorySwitchIsGatedAndClosedFeaturesSayWhy) {
    open();
    store->setCapabilities(snapshotWith(FeatureAvailability::available()));
    EXPECT_TRUE(page->memoryGate().value("enabled").toBool());
    EXPECT_TRUE(page->memoryNotice().isEmpty());
    // Memory is turned on while the feature is open, which gives the closed case below something
    // to switch off.
    page->setMemory(true);
    EXPECT_TRUE(page->memoryEnabled());

    store->setCapabilities(
        snapshotWith(FeatureAvailability::unavailable(AvailabilityReason::notLaunched)));
    auto gate = page->memoryGate();
    EXPECT_FALSE(gate.value("enabled").toBool());
    EXPECT_EQ(gate.value("opacity").toDouble(), 0.45);
    EXPECT_EQ(
        gate.value("toolTip").toString(),
        "Memory: Not available yet. This part of Velnor isn't finished. Nothing is stored yet.");
    // An unavailable feature is not announced as a button, while a denied one still is, as the
    // denial case below shows. Assistive technology thus hears a difference between something that
    // doesn't exist yet and something the user may not use.
    EXPECT_FALSE(gate.value("announcedAsButton").toBool());
    EXPECT_EQ(page->memoryNotice().value("title").toString(), "Memory \u2014 Not available yet");
    EXPECT_EQ(page->devicesNotice().value("title").toString(),
              "Device list \u2014 Not available yet");
    EXPECT_EQ(page->tokensNotice().value("title").toString(),
              "Workspace tokens \u2014 Not available yet");
    // Turning memory on while it is closed is refused by the store and stores nothing.
    page->setMemory(false);
    // Memory was still on from the open case, so the line above switches it off first; that
    // direction works even while the feature is closed. Without it, memoryEnabled() would be true
    // here whether or not the store had refused.
    page->setMemory(true);
    EXPECT_FALSE(page->memoryEnabled());
    EXPECT_EQ(store->toastMessage(), "Memory isn't available yet");

    // A denial: refused with its own words, still a button; the notices say workspace policy.
    store->setCapabilities(snapshotWith(
        FeatureAvailability::denied({DenialReason::Code::requiresReauthentication, {}})));
    gate = page->memoryGate();
    EXPECT_EQ(gate.value("accessibleHint").toString(),
              "Sign in again to continue. Your session needs to be re-verified.");
    EXPECT_TRUE(gate.value("announcedAsButton").toBool());
    EXPECT_EQ(page->vaultNotice().value("title").toString(),
              "Credential vault \u2014 Blocked by workspace policy");

    // An entry wins over the default.
    store->setCapabilities(
        snapshotWith(FeatureAvailability::unavailable(AvailabilityReason::notLaunched),
                     {{FeatureKey::apiTokens, FeatureAvailability::available()}}));
    // An open feature can still have a notice. Memory's notice is empty once the feature is open,
    // but the tokens pane has no tokens to list and says so, with kind "empty" rather than a
    // reason for being closed.
    EXPECT_EQ(page->tokensNotice().value("title").toString(), "No tokens");
    EXPECT_EQ(page->tokensNotice().value("kind").toString(), "empty");
}

// A swatch row has a position in the list and a theme index, and the two part ways after a theme
// that is not offered. The store keeps the theme index, so selection has to be compared by index
// as well.
TEST_F(SettingsPage, SwatchesAreTheSelectableThemesByTheirIndexAndEasingsWaitForMotion) {
    QAbstractItemModelTester swatches(page->swatches(),
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
    open();
    const auto& rows = page->swatchRows();
    ASSERT_EQ(rows.size(), 19u);
    // "Peach Rose" (2) is not offered, so the fourth swatch stores index 3.
    EXPECT_EQ(rows[2].themeIndex, 3);
    // Pass the row's themeIndex, not its position. Position 2 holds index 3 here; passing 2 would
    // store the theme that is not offered, and no swatch would show as selected.
    page->chooseSwatch(rows[2].themeIndex);
    EXPECT_EQ(store->state().backgroundSwatchIndex, 3);
    EXPECT_TRUE(page->swatchRows()[2].selected);
    // A stored index of a theme that is not offered rings no swatch.
    store->setBackgroundSwatch(2);
    for (const auto& row : page->swatchRows())
        EXPECT_FALSE(row.selected);

    // With motion effects off, choosing an easing is ignored and the stored value stays smooth.
    // The same choice succeeds once the page has turned motion on, which shows that the motion
    // setting alone made the difference.
    store->setMotionEffectsEnabled(false);
    page->chooseEasing("snappy");
    EXPECT_EQ(store->state().motionEasing, MotionEasing::smooth);
    page->setMotionEffects(true);
    page->chooseEasing("snappy");
    EXPECT_EQ(store->state().motionEasing, MotionEasing::snappy);
    EXPECT_TRUE(page->easingRows()[2].selected);
}

// The page asks the application through requestSignOut and acts on the answer. A returned text
// keeps the page open and is shown as the refusal; nullopt closes the overlay. Closing before the
// answer would hide the reason from the user.
TEST_F(SettingsPage, SignOutClosesThePageOnlyWhenTheApplicationSignsOut) {
    open({"Devices"});
    refusal = "You're still signed in: Velnor is checking this version.";
    page->signOut();
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_EQ(page->signOutRefusal(), QString::fromStdString(*refusal));
    EXPECT_EQ(signOuts, 0);

    refusal.reset();
    page->signOut();
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    // The device texts can still be read after the overlay has closed, because the page object
    // outlives the opening.
    EXPECT_EQ(page->deviceName(), "This computer");
    EXPECT_EQ(page->deviceDetail(), "Linux \u00B7 this session");
}

// Follows two visits to the Invites pane. Entering the section starts a read of the file, the
// result comes back through the executor, and the rows are replaced then. Leaving and coming back
// is what starts another read.
TEST_F(SettingsPage, TheInvitesPaneReadsTheOutboxOffTheUIThreadOncePerVisit) {
    // The stream is a temporary, so it is closed and its content written at the end of this
    // statement, before the page can look for the file. The two entries hold 2 and 1 addresses.
    std::ofstream(folder.path() / "invite-outbox.json")
        << R"([{"addresses":["a@b.io","c@d.io"],"workspaceName":"A","queuedAt":1},
               {"addresses":["a@b.io"],"workspaceName":"B","queuedAt":2}])";
    QAbstractItemModelTester addresses(page->leftoverAddresses(),
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Sets the request and the overlay directly instead of calling open(), which would run the
    // executor and could deliver the rows before the check that none are there yet.
    store->setSettingsRequestedSection("Invites");
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    // Nothing was read on the UI thread: the rows come back through the main executor.
    EXPECT_FALSE(page->hasLeftoverAddresses());
    ASSERT_TRUE(executor.runUntil([&] { return page->hasLeftoverAddresses(); }));
    ASSERT_EQ(page->addressRows().size(), 3u);
    EXPECT_EQ(page->addressRows()[2].address, "a@b.io");

    // A damaged file reads as an empty outbox on the next visit.
    std::ofstream(folder.path() / "invite-outbox.json") << "not json";
    // Leaving for another section and returning counts as a new visit. The rows of the first visit
    // stay until the new read is delivered, hence the wait below for them to go.
    page->selectSection("Account");
    page->selectSection("Invites");
    ASSERT_TRUE(executor.runUntil([&] { return !page->hasLeftoverAddresses(); }));
    EXPECT_EQ(page->noLeftoverText(), "No leftover local drafts on this computer.");
    {
        // The block limits how long the translator lives. The text was plain just before and comes
        // back marked now, so it is looked up at each call and not kept from an earlier one.
        const testing_i18n::MarkedTranslator translation("velnor::SettingsViewModel");
        EXPECT_EQ(page->noLeftoverText(), "\u00ABNo leftover local drafts on this computer.\u00BB");
    }

    // One press changes three overlays: settings closes, and both the people page and the invite
    // sheet are presented.
    page->invitePeople();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::invite));
}

TEST_F(SettingsPage, EnteringMembersRefreshesTheRosterOnce) {
    // The roster source is attached before the page is built and opened, so the opening on
    // "Members" already has something to refresh.
    auto teamAccess = std::make_shared<testing::FakeTeamAccessRepository>();
    store->setPeopleAccess(
        PeopleAccessStore::create({TenantID<WorkspaceScope>(Uuid::random()), teamAccess, executor,
                                   executor.clock(), std::chrono::milliseconds(0)}));
    arguments = {"velnor", "--settings-section", "Members"};
    page = make();
    open();
    EXPECT_EQ(page->rosterRefreshCount(), 1);
    // Selecting the section that is already showing is not an entry, so the count stays at 1.
    // Moving between two other sections doesn't count either; coming back from them does, which
    // gives 2.
    page->selectSection("Members");
    EXPECT_EQ(page->rosterRefreshCount(), 1);
    page->selectSection("Channels");
    page->selectSection("Usage");
    EXPECT_EQ(page->rosterRefreshCount(), 1);
    page->selectSection("Members");
    EXPECT_EQ(page->rosterRefreshCount(), 2);
    // rosterRefreshCount() rises as soon as the page asks, but the repository is reached through
    // the executor, so the request itself has to be waited for.
    EXPECT_TRUE(executor.runUntil([&] { return teamAccess->count("listMembers") > 0; }));
}

TEST_F(SettingsPage, BackLeavesTheWorkspaceAsItWasAndTheMarkGoesHome) {
    // Channel and search text are set before the page opens. back() closes the overlay and leaves
    // both alone, whereas goHome() on the second opening moves to the active space's home channel
    // and clears the search.
    const auto channel = store->channels().back().id;
    store->openChannel(channel);
    store->setSearchText("plan");
    open();
    page->back();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_EQ(store->selectedChannelID(), channel);
    EXPECT_EQ(store->state().searchText, "plan");

    open();
    page->goHome();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_EQ(store->selectedChannelID(), store->homeChannelID(store->state().activeSpaceID));
    EXPECT_EQ(store->state().searchText, "");
}

// The mark closes everything in a fixed order, which an observer of each property sees: the
// pages and overlays, the agent profile, then the search, the filter and last the home channel.
TEST_F(SettingsPage, TheMarkClosesAndClearsInItsOrder) {
    const auto agent = std::ranges::find_if(store->state().members,
                                            [](const WorkspaceMember& m) { return m.isAgent; });
    ASSERT_NE(agent, store->state().members.end());
    // The order of this list is part of what is tested: it becomes the first part of the expected
    // sequence. Each overlay is paired with the name that is recorded when it changes.
    const std::vector<std::pair<WorkspaceOverlay, std::string>> overlays = {
        {WorkspaceOverlay::settings, "settings"},
        {WorkspaceOverlay::people, "people"},
        {WorkspaceOverlay::invite, "invite"},
        {WorkspaceOverlay::marketplace, "marketplace"},
        {WorkspaceOverlay::agentDirectory, "agentDirectory"},
        {WorkspaceOverlay::avatarGallery, "avatarGallery"}};
    // Away from home first: opening a channel closes some of the overlays.
    store->openChannel(store->channels().back().id);
    for (const auto& [overlay, name] : overlays)
        store->setOverlayPresented(overlay, true);
    store->setOnboardingPresented(true);
    store->setPresentedAgentProfile(*agent);
    store->presentSearch();
    store->setSearchText("plan");
    store->setGlobalSearchText("roadmap");
    store->setSidebarFilter(SidebarFilter::unread);
    executor.runUntilIdle();
    // The channel must differ from home beforehand. If it were home already, goHome() would change
    // nothing there and the last entry of the sequence would never be recorded.
    ASSERT_NE(store->selectedChannelID(), store->homeChannelID(store->state().activeSpaceID));

    const auto& state = store->state();
    // Each reading turns one property into a string, so that booleans, an optional profile, texts
    // and a channel id can be compared in the same way. The lambdas read the store when called,
    // not when created.
    std::vector<std::pair<std::string, std::function<std::string()>>> readings;
    for (const auto& [overlay, name] : overlays)
        readings.emplace_back(name, [this, overlay] {
            return std::to_string(store->isOverlayPresented(overlay));
        });
    readings.emplace_back("onboarding",
                          [&] { return std::to_string(state.isOnboardingPresented); });
    readings.emplace_back("agentProfile", [&] {
        return std::string(store->presentedAgentProfile() ? "set" : "none");
    });
    readings.emplace_back("search", [&] { return std::to_string(state.isSearchPresented); });
    readings.emplace_back("searchText", [&] { return state.searchText; });
    readings.emplace_back("globalSearchText", [&] { return state.globalSearchText; });
    readings.emplace_back("filter",
                          [&] { return std::to_string(static_cast<int>(state.sidebarFilter)); });
    readings.emplace_back("channel", [&] {
        const auto selected = store->selectedChannelID();
        return selected ? selected->uuidString() : std::string();
    });
    // The values before the press. Without this starting point, the first notification would
    // report properties that had not changed.
    std::vector<std::string> seen;
    for (const auto& [name, read] : readings)
        seen.push_back(read());
    std::vector<std::string> order;
    // On each notification every reading is compared with its last seen value, and the names that
    // changed are appended. Updating seen afterwards keeps one change from being recorded again by
    // later notifications, which arrive for other properties.
    const auto token = store->observe([&](WorkspaceStoreAspect) {
        for (std::size_t i = 0; i < readings.size(); ++i)
            if (auto now = readings[i].second(); now != seen[i]) {
                order.push_back(readings[i].first);
                seen[i] = std::move(now);
            }
    });
    page->goHome();

    // The expected sequence is the list of readings itself, so each property must change exactly
    // once and in that order. A property that changed twice would appear twice in order and fail
    // the comparison, as would one that never changed.
    std::vector<std::string> expected;
    for (const auto& [name, read] : readings)
        expected.push_back(name);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(store->selectedChannelID(), store->homeChannelID(state.activeSpaceID));
}

// Two buttons with similar names act differently. browseConnectorsSection() moves to another
// section and leaves settings open; openConnectorsPage() closes settings and navigates the
// workspace, which needs a mounted tenant presentation.
TEST_F(SettingsPage, TheVaultAndConnectorsPanesHandOffToTheConnectorsPage) {
    open({"Vault"});
    // Puts the drive into a known state first, so the "Not connected" texts don't depend on what
    // the fixture's store starts with.
    store->disconnectFolder();
    EXPECT_EQ(page->driveStatus(), "Not connected");
    EXPECT_EQ(page->driveDetail(), "Not connected");
    store->authorizeDrive("Google Drive / Product");
    EXPECT_EQ(page->driveDetail(), "Google Drive / Product");
    EXPECT_EQ(page->driveStatus(), "Connected");
    page->browseConnectorsSection();
    EXPECT_EQ(page->selectedSection(), "Connectors");
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));

    // Without a mounted presentation the button does nothing.
    page->openConnectorsPage();
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::settings));

    store->mountTenantPresentation(navigation_test::tenant());
    page->openConnectorsPage();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_EQ(store->tenantPresentation()->navigation().activeDestination,
              SecondaryDestination::connectors());

    // Already on the Connectors page: a press still closes settings.
    open({"Connectors"});
    page->openConnectorsPage();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
}

// "Browse Connectors" opens the page from the channel on screen and leaves the tab as it is;
// from a tab that cannot be returned to (the calendar) it first moves the window to Files.
TEST_F(SettingsPage, BrowseConnectorsOpensFromTheChannelShownOrFromFiles) {
    for (const auto tab : {WorkspaceTab::channel, WorkspaceTab::calendar}) {
        // Each tab starts from a new store, so the navigation left by the first round can't affect
        // the second. The store is replaced before the page because make() wraps the current one.
        store = makeStore();
        page = make();
        store->mountTenantPresentation(navigation_test::tenant());
        store->selectTab(tab);
        ASSERT_TRUE(store->selectedChannelID().has_value());
        // Remembered before the page opens, because the return origin is compared with the channel
        // that was on screen at that point.
        const auto channel = *store->selectedChannelID();
        open({"Connectors"});
        page->openConnectorsPage();
        EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
        const auto& navigation = store->tenantPresentation()->navigation();
        EXPECT_EQ(navigation.activeDestination, SecondaryDestination::connectors());
        ASSERT_TRUE(navigation.returnToken.has_value());
        // asPrimary() gives a pointer that may be null, so it is checked before the comparisons
        // below dereference it.
        const auto* origin = navigation.returnToken->origin.asPrimary();
        ASSERT_NE(origin, nullptr);
        if (tab == WorkspaceTab::channel) {
            EXPECT_EQ(store->state().selectedTab, WorkspaceTab::channel);
            EXPECT_EQ(*origin,
                      SecondaryPrimaryDestination::channel(TenantID<ChannelScope>(channel)));
        } else {
            // The calendar can't be an origin, so the window is moved to Files first and Files is
            // recorded as the place to return to. In the channel case the tab is untouched and the
            // origin is the channel itself.
            EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
            EXPECT_EQ(*origin, SecondaryPrimaryDestination::files());
        }
    }
}

// The two values arrive differently. The time zone can be read right after opening, while the
// session storage name is fetched through the executor and stays empty until the answer is
// delivered.
TEST_F(SettingsPage, TheGeneralPaneReadsTheHostTimeZoneAndSecurityTheKeychain) {
    open({"General"});
    EXPECT_EQ(page->timeZone(), "Asia/Tokyo");
    page->selectSection("Security");
    EXPECT_TRUE(executor.runUntil([&] { return !page->sessionStorage().isEmpty(); }));
    EXPECT_EQ(page->sessionStorage(), "System keyring");
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Covers where the figures come from: message, file and channel counts from the store, runs and
// tokens from the local ledger, and credits from a server balance when there is one or else from
// the ledger.
TEST_F(SettingsPage, UsageFiguresAreCountedOncePerChangeAndTheCreditsFollowTheAccount) {
    open({"Usage"});
    QSignalSpy usage(page.get(), &SettingsViewModel::usageChanged);
    std::size_t messages = 0;
    for (const auto& channel : store->channels())
        messages += store->messages(channel.id).size();
    EXPECT_EQ(page->messageCount(), QString::number(messages));
    EXPECT_EQ(page->channelCount(), QString::number(store->channels().size()));
    // Taken after the first reads, so the opening's own counting is already included and later
    // checks compare against a settled number.
    const int countings = page->usageCountings();
    for (int i = 0; i < 5; ++i) {
        (void)page->messageCount();
        (void)page->fileCount();
    }
    EXPECT_EQ(page->usageCountings(), countings);  // reads count nothing again

    // One change to the store gives one signal and one new counting, whatever number of figures is
    // read afterwards.
    store->addChannel("usage-figures");
    EXPECT_EQ(usage.count(), 1);
    EXPECT_EQ(page->channelCount(), QString::number(store->channels().size()));
    EXPECT_EQ(page->usageCountings(), countings + 1);

    // One credit covers 1000 tokens, so 250000 tokens are 250 credits. Of the 1000 granted, 750
    // remain and the fraction used is 250 / 1000 = 0.25.
    AgentUsageLedger ledger;
    ledger.trimmedRuns = 4;
    ledger.trimmedTokens = 250000;
    store->setAgentUsageLedger(ledger);
    EXPECT_FALSE(page->ledgerEmpty());
    EXPECT_EQ(page->agentRuns(), "4");
    EXPECT_EQ(page->tokensMeasured(), "250000");
    EXPECT_EQ(page->creditsRemaining(), "750");
    EXPECT_DOUBLE_EQ(page->creditsFractionUsed(), 0.25);
    EXPECT_EQ(page->creditsGrantSentence(),
              "Every Velnor account includes 1000 credits, free. One credit covers 1000 tokens of "
              "agent work.");

    // A server balance with a grant of its own moves the figures and the grant sentence with it,
    // and the rows still count the local ledger.
    store->setRemoteCreditBalance(RemoteCreditBalance{500, 0, 100000});
    // The server balance grants 500 credits, and its 100000 tokens are 100 of them, leaving 400.
    // The ledger's 250 used credits no longer play a part in this figure, though its 4 runs are
    // still shown.
    EXPECT_EQ(page->creditsRemaining(), "400");
    EXPECT_EQ(page->creditsOfGranted(), "of 500 credits left");
    EXPECT_EQ(page->creditsGrantSentence(),
              "Every Velnor account includes 500 credits, free. One credit covers 1000 tokens of "
              "agent work.");
    EXPECT_EQ(page->agentRuns(), "4");

    CapabilitySnapshot closed;
    closed.defaultAvailability = FeatureAvailability::denied({DenialReason::Code::notAMember, {}});
    store->setCapabilities(closed);
    EXPECT_EQ(page->usageNotice().value("title").toString(),
              "Usage \u2014 Blocked by workspace policy");
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Builds one roster entry with an identity of its own. The email is the same for each member and
// is there to be searched for: the Members test checks that it doesn't turn up in what a row
// announces.
WorkspaceRosterMember rosterMember(std::string name, WorkspaceRole role,
                                   WorkspaceMembershipStatus status,
                                   std::optional<std::string> avatar = std::nullopt) {
    WorkspaceRosterMember member;
    member.membershipID = TenantID<MembershipScope>(Uuid::random());
    member.displayName = std::move(name);
    member.email = "hidden@example.com";
    member.avatarURL = std::move(avatar);
    member.role = role;
    member.status = status;
    return member;
}

// Takes the pane through its contents in turn: local people, loading, roster, failure, empty, and
// finally inactive. The repository's answer is changed between steps, and each refresh then
// delivers the next state through the executor.
TEST_F(SettingsPage, TheMembersPaneFollowsTheRosterThroughItsStates) {
    auto teamAccess = std::make_shared<testing::FakeTeamAccessRepository>();
    // Guards answer and fail, which the repository callback reads and the test changes between
    // loads. The lock is taken on both sides, so the callback doesn't have to run on the test's
    // thread.
    std::mutex gate;
    std::vector<WorkspaceRosterMember> answer;
    bool fail = false;
    teamAccess->onListMembers = [&](const auto&, const auto&) {
        std::lock_guard lock(gate);
        // Throwing here stands for a failed request. The flag is read at the time of the call, so
        // the next refresh after a change sees the new setting.
        if (fail)
            throw InviteError(InviteError::Code::offline);
        MemberPage page;
        page.members = answer;
        return page;
    };
    teamAccess->onListInvitations = [](const auto&, const auto&) { return InvitationPage{}; };
    auto* members = page->membersPane();
    QAbstractItemModelTester rows(members->rows(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
    using C = SettingsMembersViewModel::Content;

    // No roster attached in a fixture build: the store's people, agents left out.
    open({"Members"});
    EXPECT_EQ(members->content(), C::Local);
    for (const auto& row : members->memberRows())
        EXPECT_FALSE(row.isAgent);
    std::size_t people = 0;
    // Adds 1 for each person and 0 for each agent, which gives the number of rows the local list
    // should have.
    for (const auto& member : store->members())
        people += !member.isAgent;
    EXPECT_EQ(members->memberRows().size(), people);

    // Attached while the pane shows: loading with nothing on screen, then the rows in order.
    {
        std::lock_guard lock(gate);
        answer = {rosterMember("Ada", WorkspaceRole::guest, WorkspaceMembershipStatus::active,
                               "https://example.com/ada.png"),
                  rosterMember("Grace", WorkspaceRole::admin, WorkspaceMembershipStatus::invited),
                  rosterMember("Lin", WorkspaceRole::unknown, WorkspaceMembershipStatus::left)};
    }
    store->setPeopleAccess(
        PeopleAccessStore::create({TenantID<WorkspaceScope>(Uuid::random()), teamAccess, executor,
                                   executor.clock(), std::chrono::milliseconds(0)}));
    // Leaving Members and returning makes a fresh entry, and the entry starts the load from the
    // roster attached just above.
    page->selectSection("Channels");
    page->selectSection("Members");
    // Checked before the executor runs, while the answer is still outstanding. Nothing had been
    // loaded before, so the pane shows Loading rather than old rows.
    EXPECT_EQ(members->content(), C::Loading);
    ASSERT_TRUE(executor.runUntil([&] { return members->content() == C::Roster; }));
    const auto& shown = members->memberRows();
    ASSERT_EQ(shown.size(), 3u);
    // The rows keep the order of the answer. The pill reflects either the role or the status: the
    // guest is active and gets "Limited access", while the invited admin gets "Invited". A role
    // that isn't known reads "Unknown" instead of being dropped.
    EXPECT_EQ(shown[0].name, "Ada");
    EXPECT_EQ(shown[0].detail, "Guest");
    EXPECT_EQ(shown[0].pill, "Limited access");
    EXPECT_EQ(shown[0].avatarURL, "https://example.com/ada.png");
    EXPECT_EQ(shown[0].accessibleName, "Ada, Guest, Limited access");
    EXPECT_EQ(shown[1].pill, "Invited");
    EXPECT_EQ(shown[2].detail, "Unknown");
    for (const auto& row : shown)
        EXPECT_FALSE(row.accessibleName.contains("hidden@example.com"));

    // A reload over a filled roster keeps the rows; a failure shows only the notice.
    {
        std::lock_guard lock(gate);
        fail = true;
    }
    store->peopleAccess()->refresh();
    // Checked right after the refresh, before its answer can arrive. The earlier rows stay in
    // place during a reload, so the pane doesn't fall back to Loading.
    EXPECT_EQ(members->content(), C::Roster);
    ASSERT_TRUE(executor.runUntil([&] { return members->content() == C::Failed; }));
    EXPECT_EQ(members->notice().value("title").toString(), "Member roster unavailable");
    EXPECT_EQ(members->notice().value("kind").toString(), "failed");
    EXPECT_TRUE(members->memberRows().empty());

    // An empty roster after a good load says so.
    {
        std::lock_guard lock(gate);
        fail = false;
        answer.clear();
    }
    store->peopleAccess()->refresh();
    ASSERT_TRUE(executor.runUntil([&] { return members->content() == C::Empty; }));
    EXPECT_EQ(members->notice().value("title").toString(), "No members to show");

    // Hidden, the pane follows nothing.
    page->selectSection("Usage");
    EXPECT_FALSE(members->isActive());
}

// In a fixture build the pane falls back to the store's own people; in this mode it must not, and
// says instead that there is no roster. The page is built again because it has to wrap the
// replaced store.
TEST_F(SettingsPage, WithoutARosterOutsideFixtureBuildsTheMembersPaneSaysThereIsNone) {
    store = makeStore({RuntimeDataMode::localDevelopment("dev"), true});
    page = make();
    open({"Members"});
    EXPECT_EQ(page->membersPane()->content(), SettingsMembersViewModel::Content::NoRoster);
    EXPECT_EQ(page->membersPane()->notice().value("title").toString(), "Roster unavailable");
    EXPECT_TRUE(
        page->membersPane()->notice().value("message").toString().contains("on this computer"));
    EXPECT_TRUE(page->membersPane()->memberRows().empty());
}

// The two panes list different things. Channels leaves out direct conversations, while Archived
// Channels includes them, so archiving one of each removes a single row from the first and adds
// two to the second.
TEST_F(SettingsPage, ChannelPanesListActiveAndArchivedChannelsAndRestoreBringsOneBack) {
    auto* panes = page->channelsPane();
    QAbstractItemModelTester active(panes->channels(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester archived(panes->archived(),
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
    open({"Channels"});
    std::vector<WorkspaceChannel> channels;
    const WorkspaceChannel* direct = nullptr;
    for (const auto& channel : store->channels()) {
        // Splits the store's list into channels, copied for the counts below, and the first direct
        // conversation if there is one. The later steps on the direct conversation are skipped
        // when none exists.
        if (channel.kind == WorkspaceChannel::Kind::channel)
            channels.push_back(channel);
        else if (!direct)
            direct = &channel;
    }
    // At least two, so that archiving the first still leaves a row in the active list.
    ASSERT_GE(channels.size(), 2u);
    ASSERT_EQ(panes->channelRows().size(), channels.size());  // no direct conversation
    EXPECT_EQ(panes->channelRows()[0].members,
              QString::number(channels[0].memberCount) + " members");
    EXPECT_FALSE(panes->hasArchived());

    // A copy, because the id and name are needed after the channel has been archived and restored.
    const auto first = channels[0];
    store->archiveChannel(first.id);
    if (direct)
        store->archiveChannel(direct->id);
    EXPECT_EQ(panes->channelRows().size(), channels.size() - 1);
    page->selectSection("Archived Channels");
    ASSERT_TRUE(panes->hasArchived());
    ASSERT_EQ(panes->archivedRows().size(), direct ? 2u : 1u);
    if (direct) {
        const auto& rows = panes->archivedRows();
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
            return row.name == QString::fromStdString(direct->name);
        });
        ASSERT_NE(it, panes->archivedRows().end());
        EXPECT_EQ(it->symbol, "person");
        // Takes the direct conversation out again, so the channel is the one archived row left and
        // restoring it must empty the pane.
        store->unarchiveChannel(direct->id);
    }

    // Attached after the archiving above, so the count covers the restore alone.
    QSignalSpy archivedChanged(panes, &SettingsChannelsViewModel::archivedChanged);
    // The pane takes the id as a lowercase string, the same form its rows carry, and finds the
    // channel from it.
    panes->restore(QString::fromStdString(first.id.lowercaseString()));
    EXPECT_EQ(store->toastMessage(), "Restored #" + first.name);
    EXPECT_FALSE(panes->hasArchived());
    EXPECT_EQ(archivedChanged.count(), 1);
    // Restoring again, or something that is no channel, changes nothing.
    panes->restore(QString::fromStdString(first.id.lowercaseString()));
    panes->restore("not an id");
    page->selectSection("Channels");
    // The restored channel is back in its first position, so restoring doesn't move it to the end
    // of the list.
    EXPECT_EQ(panes->channelRows()[0].id, QString::fromStdString(first.id.lowercaseString()));
}

// The plan and the sync status follow separate features. With a denial as default and an entry
// that opens billingPlan, the plan notice disappears while the sync notice stays.
TEST_F(SettingsPage, SubscriptionsAndAdvancedSayWhyTheyAreClosedAndSyncShowsOnlyWhatReported) {
    open({"Billing"});
    EXPECT_EQ(page->pane(), Pane::Subscriptions);
    store->setCapabilities(
        snapshotWith(FeatureAvailability::unavailable(AvailabilityReason::notLaunched)));
    EXPECT_EQ(page->planNotice().value("title").toString(), "Plan \u2014 Not available yet");
    EXPECT_EQ(page->syncNotice().value("title").toString(), "Sync status \u2014 Not available yet");
    store->setCapabilities(
        snapshotWith(FeatureAvailability::denied({DenialReason::Code::insufficientRole, {}}),
                     {{FeatureKey::billingPlan, FeatureAvailability::available()}}));
    EXPECT_TRUE(page->planNotice().isEmpty());
    EXPECT_EQ(page->syncNotice().value("title").toString(),
              "Sync status \u2014 Blocked by workspace policy");

    // Sync open and nothing has reported: one row that says so, rather than a claim.
    store->setCapabilities(snapshotWith(FeatureAvailability::available()));
    page->selectSection("Advanced");
    QAbstractItemModelTester rows(page->syncRows(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(page->syncRowList().size(), 1u);
    EXPECT_EQ(page->syncRowList()[0].title, "Sync");
    EXPECT_EQ(page->syncRowList()[0].value, "No sync has reported yet");
    EXPECT_FALSE(page->syncRowList()[0].failing);

    // What the loops report shows as it arrives: the channel sync's success, then the settings
    // sync failing, never "Connected".
    health->recordSuccess(SyncLoop::channels);
    // A report reaches the page's rows through the executor, so it has to run before the rows are
    // read.
    executor.runUntilIdle();
    ASSERT_EQ(page->syncRowList().size(), 1u);
    EXPECT_EQ(page->syncRowList()[0].title, "Channel sync");
    EXPECT_EQ(page->syncRowList()[0].value,
              "Synced " + QString::fromStdString(
                              text::shortDateTime(executor.clock().now(), "en_US", "UTC")));
    health->recordFailure(SyncLoop::userState, "Can't reach Velnor");
    executor.runUntilIdle();
    ASSERT_EQ(page->syncRowList().size(), 2u);
    // The settings sync comes first although it reported second. Rows have a fixed order, not the
    // order of arrival, and the channel sync's row moves down to make room.
    EXPECT_EQ(page->syncRowList()[0].title, "Settings sync");
    EXPECT_EQ(page->syncRowList()[0].value, "Failing: Can't reach Velnor");
    EXPECT_TRUE(page->syncRowList()[0].failing);
    for (const auto& row : page->syncRowList())
        EXPECT_FALSE(row.value.contains("Connected"));
}

// A closed gate's tooltip is "<label>: <headline>. <detail>" and its hint "<headline>. <detail>";
// an empty label leaves the colon first, and a refusal never names the capability it lacks.
TEST(CapabilityGateTexts, JoinTheLabelAndTheReasonsWords) {
    const struct {
        std::string label;
        FeatureAvailability availability;
        QString toolTip;
        QString hint;
    } cases[] = {
        {"Memory", FeatureAvailability::available(), {}, {}},
        {"Memory", FeatureAvailability::unavailable(AvailabilityReason::disabledByOperator),
         "Memory: Turned off for this workspace. A workspace owner can turn this back on.",
         "Turned off for this workspace. A workspace owner can turn this back on."},
        {"", FeatureAvailability::unavailable(AvailabilityReason::notLaunched),
         ": Not available yet. This part of Velnor isn't finished. Nothing is stored yet.",
         "Not available yet. This part of Velnor isn't finished. Nothing is stored yet."},
        {"Memory",
         FeatureAvailability::denied(
             {DenialReason::Code::membershipRevoked, std::string("billing.admin")}),
         "Memory: Your access was removed. Ask a workspace owner to restore your access.",
         "Your access was removed. Ask a workspace owner to restore your access."},
        {"Memory",
         FeatureAvailability::denied(
             {DenialReason::Code::missingCapability, std::string("billing.admin")}),
         "Memory: You don't have permission for this. Ask a workspace owner or admin.",
         "You don't have permission for this. Ask a workspace owner or admin."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toolTip.toStdString());
        const auto gate = capabilityGateMap(c.label, c.availability);
        // For an available feature both expected texts are empty. A key missing from the map also
        // reads as an empty string, so the caller need not tell the two apart.
        EXPECT_EQ(gate.value("toolTip").toString(), c.toolTip);
        EXPECT_EQ(gate.value("accessibleHint").toString(), c.hint);
    }
}

// A report holds the last success and the last failure, each optional. With neither, the loop has
// no row; when both loops are silent, one placeholder row stands in. With both values set, the
// failure leads and the last success follows in brackets.
TEST(SettingsSyncRows, EachLoopThatReportedHasOneRowSayingWhenOrWhy) {
    const auto at = timestampFromMillis(1'780'000'000'000);
    // Returns the same text for each time, so the expected rows don't depend on the value of at or
    // on locale formatting, which has its own test.
    const auto format = [](Timestamp) { return std::string("12/19/26, 4:45 AM"); };
    const struct {
        SyncReport userState;
        SyncReport channels;
        std::vector<std::string> values;
    } cases[] = {
        {{}, {}, {"No sync has reported yet"}},
        {{at, std::nullopt}, {}, {"Synced 12/19/26, 4:45 AM"}},
        {{std::nullopt, "Can't reach Velnor"},
         {at, std::nullopt},
         {"Failing: Can't reach Velnor", "Synced 12/19/26, 4:45 AM"}},
        {{},
         {at, "Channel messages couldn't be fetched"},
         {"Failing: Channel messages couldn't be fetched (last synced 12/19/26, 4:45 AM)"}},
    };
    for (const auto& c : cases) {
        const auto rows = settings::syncRows(c.userState, c.channels, format);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(rows.size(), c.values.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].value, c.values[i]);
            // The failing flag is checked against the text's first word, so a row can't say
            // "Failing" without also being marked so, or the other way round.
            EXPECT_EQ(rows[i].failing, c.values[i].starts_with("Failing"));
        }
    }
}

TEST(SettingsTimes, HeartbeatsAndSyncTimesReadAsTheLocalesNumericDateAndShortTime) {
    // 2026-12-18 09:51 UTC
    const Timestamp at(std::chrono::milliseconds(1797587460000));
    const struct {
        const char* locale;
        const char* date;
        const char* time;
    } cases[] = {{"en_US", "12/18/26", "9:51"}, {"de_DE", "18.12.26", "09:51"}};
    for (const auto& c : cases) {
        const auto text = text::shortDateTime(at, c.locale, "UTC");
        // Date and time are searched for separately instead of comparing the whole string. What
        // stands between and after them, such as a separator or AM, can vary with the locale data.
        EXPECT_NE(text.find(c.date), std::string::npos) << text;
        EXPECT_NE(text.find(c.time), std::string::npos) << text;
    }
    const auto format = [&](Timestamp t) { return text::shortDateTime(t, "en_US", "UTC"); };
    EXPECT_EQ(settings::heartbeatText(std::nullopt, format), "never");
    EXPECT_EQ(settings::heartbeatText(at, format), format(at));
}

// The pane has no state of its own to start from: it drives the controller that the page creates
// on opening and drops on closing. The pointer taken below is therefore valid until close(), and
// is not dereferenced after it.
TEST_F(SettingsPage, TheLocalCodingPaneDrivesThePagesControllerAndRotateStaysUnavailable) {
    auto* coding = page->localCoding();
    QAbstractItemModelTester adapters(coding->adapters(),
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
    open({"Local coding"});
    auto* controller = page->codingController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(coding->status(), "stopped");
    EXPECT_EQ(coding->heartbeat(), "never");
    EXPECT_EQ(coding->killSwitch(), "open");
    EXPECT_FALSE(coding->notice().contains("Messages"));
    EXPECT_FALSE(coding->notice().contains("Full Disk Access"));
    ASSERT_EQ(coding->adapterRows().size(), 3u);
    EXPECT_EQ(coding->adapterRows()[2].line, "Hermes \u00B7 not checked");
    EXPECT_EQ(coding->adapterRows()[2].accessibleName, "Hermes not checked");

    // The page's controller may not start: the switch falls back and the status says blocked.
    QSignalSpy broker(coding, &LocalCodingViewModel::brokerChanged);
    // No sign-in, workspace or enrolled device has been set yet, so the start is refused. The
    // switch has to signal even though it ends up off again, or the control on screen would stay
    // in the position the user gave it.
    coding->setEnabled(true);
    EXPECT_FALSE(coding->enabled());
    EXPECT_EQ(coding->status(), "blocked");
    EXPECT_GT(broker.count(), 0);

    // A controller that may start: on with a heartbeat; Stop now keeps the last heartbeat.
    controller->setSignedIn(true);
    // Sign-in, active workspace and enrolled device are all set before the next attempt, which
    // then succeeds.
    controller->setHasActiveWorkspace(true);
    controller->setHasEnrolledDevice(true);
    coding->setEnabled(true);
    EXPECT_TRUE(coding->enabled());
    EXPECT_EQ(coding->status(), "idle");
    EXPECT_EQ(coding->heartbeat(),
              QString::fromStdString(text::shortDateTime(executor.clock().now(), "en_US", "UTC")));
    const auto heartbeat = coding->heartbeat();
    // Moves the clock before stopping. Had stopping written a new heartbeat, the text would now
    // differ by five minutes and the comparison below would fail.
    executor.advance(std::chrono::minutes(5));
    coding->stopNow();
    EXPECT_FALSE(coding->enabled());
    EXPECT_EQ(coding->status(), "stopped");
    EXPECT_EQ(coding->heartbeat(), heartbeat);

    // Rotate keys is unavailable and does nothing; revoke stops for good.
    const auto gate = coding->rotateGate();
    EXPECT_FALSE(gate.value("enabled").toBool());
    EXPECT_EQ(gate.value("toolTip").toString(),
              "Rotate keys: Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");
    coding->rotateKeys();
    EXPECT_EQ(coding->status(), "stopped");
    coding->revokeDevice();
    EXPECT_TRUE(controller->deviceRevoked());
    EXPECT_EQ(controller->lastHalt(), BrokerHalt::grantRevoked);
    // The controller is still signed in with a workspace and a device, yet it stays blocked,
    // because the revocation outlasts the halt. The reason must remain grantRevoked and not be
    // replaced by the new attempt.
    coding->setEnabled(true);
    EXPECT_EQ(coding->status(), "blocked");
    EXPECT_EQ(controller->lastHalt(), BrokerHalt::grantRevoked);

    // The controller lives as long as the page: a switch keeps it, a new opening starts afresh.
    page->selectSection("Account");
    page->selectSection("Local coding");
    EXPECT_EQ(page->codingController(), controller);
    close();
    EXPECT_EQ(page->codingController(), nullptr);
    open({"Local coding"});
    EXPECT_EQ(coding->status(), "stopped");
    // The new opening has a new controller, so the revocation held by the previous one is gone
    // with it.
    EXPECT_FALSE(page->codingController()->deviceRevoked());
}

// The pane keeps no task logic. It shows the items it was given and passes a press on as a task id
// through one of two callbacks; the owner is expected to answer with new items.
TEST_F(SettingsPage, TheCodingTasksPaneShowsWhatItIsGivenAndReportsPressesByTaskID) {
    std::vector<std::string> cancelled;
    std::vector<std::string> stopped;
    // The callbacks hold references to the two vectors above, which are declared first so that
    // they outlive the view model.
    LocalCodingActivityViewModel tasks([&](const std::string& id) { cancelled.push_back(id); },
                                       [&](const std::string& id) { stopped.push_back(id); });
    QAbstractItemModelTester model(tasks.tasks(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(tasks.empty());
    const auto at = testing_workspace::kReference;
    const settings::LocalCodingActivityItem running{"t-1",     "running", "Codex", "velnor",
                                                    "editing", at,        true,    false};
    settings::LocalCodingActivityItem done{"t-2",  "finished", "Codex", "velnor",
                                           "done", at,         false,   true};
    QSignalSpy changed(&tasks, &LocalCodingActivityViewModel::tasksChanged);
    tasks.setItems({running, done});
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(tasks.taskRows().size(), 2u);
    EXPECT_EQ(tasks.taskRows()[0].detail, "Codex \u00B7 velnor \u00B7 editing");
    EXPECT_EQ(tasks.taskRows()[0].accessibleName, "Task t-1 running");
    EXPECT_TRUE(tasks.taskRows()[0].needsInput);
    EXPECT_TRUE(tasks.taskRows()[1].isTerminal);

    tasks.stop("t-1");
    tasks.cancel("t-1");
    EXPECT_EQ(stopped, std::vector<std::string>{"t-1"});
    EXPECT_EQ(cancelled, std::vector<std::string>{"t-1"});
    EXPECT_EQ(tasks.taskRows()[0].state, "running");  // unchanged until new items arrive

    // Items that differ only in their update time show the same.
    done.updatedAt = at + std::chrono::hours(1);
    // The update time is not shown, so a list that differs in nothing else counts as unchanged and
    // sends no signal. The count stays at 1 from the first setItems.
    tasks.setItems({running, done});
    EXPECT_EQ(changed.count(), 1);

    // The page hands its pane an empty list.
    open({"Coding tasks"});
    EXPECT_TRUE(page->codingTasks()->empty());
}

}  // namespace
}  // namespace velnor
