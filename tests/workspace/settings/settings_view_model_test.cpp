// The settings page's view model over a real workspace store on the manual executor: how a page
// opens (start section, requests), its drafts, the headers and panes, the capability gate, the
// account and personalization saves, sign-out, the outbox read and the Connectors hand-off.
#include "workspace/viewmodels/common/workspace_store_access.h"
// The core's headers before Qt's, which define away the names they use.
#include "core/stores/people_access_store.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <fstream>

#include "workspace/viewmodels/settings/settings_view_model.h"

namespace velnor {
namespace {

using Pane = SettingsViewModel::Pane;

CapabilitySnapshot snapshotWith(FeatureAvailability fallback,
                                std::map<FeatureKey, FeatureAvailability> entries = {}) {
    CapabilitySnapshot snapshot;
    snapshot.defaultAvailability = std::move(fallback);
    snapshot.entries = std::move(entries);
    return snapshot;
}

struct SettingsPage : testing_workspace::WorkspaceStoreFixture {
    testing::TempDir folder;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::vector<std::string> arguments;
    std::optional<std::string> refusal;
    int signOuts = 0;
    std::unique_ptr<SettingsViewModel> page = make();

    std::unique_ptr<SettingsViewModel> make() {
        return std::make_unique<SettingsViewModel>(SettingsViewModel::Dependencies{
            .store = store,
            .executor = executor,
            .launchArguments = arguments,
            .requestSignOut = [this]() -> std::optional<std::string> {
                if (refusal)
                    return refusal;
                ++signOuts;
                return std::nullopt;
            },
            .sessionStorage = [](std::stop_token) { return std::string("System keyring"); },
            .outboxFile = folder.path() / "invite-outbox.json",
            .timeZone = [] { return std::string("Asia/Tokyo"); },
        });
    }
    void open(std::optional<std::string> request = std::nullopt) {
        if (request)
            store->setSettingsRequestedSection(request);
        store->setOverlayPresented(WorkspaceOverlay::settings, true);
        executor.runUntilIdle();
    }
    void close() { store->setOverlayPresented(WorkspaceOverlay::settings, false); }
    QString highlighted() const {
        for (const auto& row : page->navigationRows())
            if (row.selected)
                return row.title;
        return {};
    }
};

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
        {{"velnor", "--settings-section", "archived channels"}, std::nullopt,
         "archived channels", ""},
    };
    for (const auto& c : cases) {
        arguments = c.arguments;
        page = make();
        open(c.request);
        EXPECT_EQ(page->selectedSection(), c.section);
        EXPECT_EQ(highlighted(), c.highlighted) << c.section.toStdString();
        // The request is consumed by the opening it came with; the next opening starts again.
        EXPECT_FALSE(store->secondaryPresentation().settingsRequestedSection);
        close();
        open();
        EXPECT_EQ(page->selectedSection(),
                  QString::fromStdString(settings::startSection(c.arguments)));
        close();
    }
}

TEST_F(SettingsPage, ARequestMadeWhileThePageShowsIsAppliedAtOnce) {
    open();
    QSignalSpy section(page.get(), &SettingsViewModel::sectionChanged);
    store->setSettingsRequestedSection("Connectors");
    EXPECT_EQ(page->selectedSection(), "Connectors");
    EXPECT_EQ(page->pane(), Pane::Connectors);
    EXPECT_FALSE(store->secondaryPresentation().settingsRequestedSection);
    EXPECT_EQ(section.count(), 1);
}

TEST_F(SettingsPage, HeadersAndPanesFollowTheSectionKeyAndUnknownKeysShowPersonalization) {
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
    EXPECT_EQ(page->paneSubtitle(), "App-open coding on this computer. No background helper.");
    // The first header has no space above it; "WORKSPACE" starts the second group.
    const auto& rows = page->navigationRows();
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_TRUE(rows[0].startsGroup && rows[0].firstGroup);
    EXPECT_EQ(rows[8].groupHeader, "WORKSPACE");
    EXPECT_TRUE(rows[8].startsGroup && !rows[8].firstGroup);
}

TEST_F(SettingsPage, DraftsSurviveSectionsAndAreSeededAgainOnTheNextOpening) {
    store->savePersonalization("Ada", "Be brief");
    open();
    EXPECT_EQ(page->nickname(), "Ada");
    page->setNickname("Countess");
    page->setAccountUsername("ada-new");
    page->selectSection("Devices");
    page->selectSection("Personalization");
    EXPECT_EQ(page->nickname(), "Countess");
    EXPECT_EQ(page->accountUsername(), "ada-new");
    // Nothing reached the store by typing.
    EXPECT_EQ(store->state().personalizationNickname, "Ada");

    close();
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

TEST_F(SettingsPage, TheAccountPaneSavesTrimmedValuesAndKeepsARefusalUnderTheUsername) {
    open();
    QSignalSpy form(page.get(), &SettingsViewModel::accountFormChanged);
    EXPECT_FALSE(page->accountCanSave());
    page->setAccountUsername("  grace-hopper  ");
    page->setAccountDisplayName("Grace");
    EXPECT_TRUE(page->accountCanSave());
    page->saveAccount();
    EXPECT_EQ(store->resolvedAccountUsername(), "grace-hopper");
    EXPECT_EQ(page->accountUsername(), "grace-hopper");
    EXPECT_EQ(store->toastMessage(), "Account profile saved");
    EXPECT_FALSE(page->accountCanSave());

    // A save the store refuses keeps the drafts and shows its message until the next edit.
    page->setAccountUsername("no");
    page->saveAccount();
    EXPECT_EQ(page->accountUsername(), "no");
    EXPECT_EQ(page->usernameCaption(), "Username must be 5\u201364 characters.");
    EXPECT_TRUE(page->usernameIsError());
    EXPECT_EQ(store->resolvedAccountUsername(), "grace-hopper");
    page->setAccountUsername("no");  // the same text typed again still clears the refusal
    EXPECT_GT(form.count(), 0);
}

TEST_F(SettingsPage, TheMemorySwitchIsGatedAndClosedFeaturesSayWhy) {
    open();
    store->setCapabilities(snapshotWith(FeatureAvailability::available()));
    EXPECT_TRUE(page->memoryGate().value("enabled").toBool());
    EXPECT_TRUE(page->memoryNotice().isEmpty());
    page->setMemory(true);
    EXPECT_TRUE(page->memoryEnabled());

    store->setCapabilities(
        snapshotWith(FeatureAvailability::unavailable(AvailabilityReason::notLaunched)));
    auto gate = page->memoryGate();
    EXPECT_FALSE(gate.value("enabled").toBool());
    EXPECT_EQ(gate.value("opacity").toDouble(), 0.45);
    EXPECT_EQ(gate.value("toolTip").toString(),
              "Memory: Not available yet. This part of Velnor isn't finished. Nothing is stored yet.");
    EXPECT_FALSE(gate.value("announcedAsButton").toBool());
    EXPECT_EQ(page->memoryNotice().value("title").toString(), "Memory \u2014 Not available yet");
    EXPECT_EQ(page->devicesNotice().value("title").toString(),
              "Device list \u2014 Not available yet");
    EXPECT_EQ(page->tokensNotice().value("title").toString(),
              "Workspace tokens \u2014 Not available yet");
    // Turning memory on while it is closed is refused by the store and stores nothing.
    page->setMemory(false);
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
    EXPECT_EQ(page->tokensNotice().value("title").toString(), "No tokens");
    EXPECT_EQ(page->tokensNotice().value("kind").toString(), "empty");
}

TEST_F(SettingsPage, SwatchesAreTheSelectableThemesByTheirIndexAndEasingsWaitForMotion) {
    QAbstractItemModelTester swatches(page->swatches(),
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
    open();
    const auto& rows = page->swatchRows();
    ASSERT_EQ(rows.size(), 19u);
    // "Peach Rose" (2) is not offered, so the fourth swatch stores index 3.
    EXPECT_EQ(rows[2].themeIndex, 3);
    page->chooseSwatch(rows[2].themeIndex);
    EXPECT_EQ(store->state().backgroundSwatchIndex, 3);
    EXPECT_TRUE(page->swatchRows()[2].selected);
    // A stored index of a theme that is not offered rings no swatch.
    store->setBackgroundSwatch(2);
    for (const auto& row : page->swatchRows())
        EXPECT_FALSE(row.selected);

    store->setMotionEffectsEnabled(false);
    page->chooseEasing("snappy");
    EXPECT_EQ(store->state().motionEasing, MotionEasing::smooth);
    page->setMotionEffects(true);
    page->chooseEasing("snappy");
    EXPECT_EQ(store->state().motionEasing, MotionEasing::snappy);
    EXPECT_TRUE(page->easingRows()[2].selected);
}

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
    EXPECT_EQ(page->deviceName(), "This computer");
    EXPECT_EQ(page->deviceDetail(), "Linux \u00B7 this session");
}

TEST_F(SettingsPage, TheInvitesPaneReadsTheOutboxOffTheUIThreadOncePerVisit) {
    std::ofstream(folder.path() / "invite-outbox.json")
        << R"([{"addresses":["a@b.io","c@d.io"],"workspaceName":"A","queuedAt":1},
               {"addresses":["a@b.io"],"workspaceName":"B","queuedAt":2}])";
    QAbstractItemModelTester addresses(page->leftoverAddresses(),
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
    open({"Invites"});
    ASSERT_TRUE(executor.runUntil([&] { return page->hasLeftoverAddresses(); }));
    ASSERT_EQ(page->addressRows().size(), 3u);
    EXPECT_EQ(page->addressRows()[2].address, "a@b.io");

    // A damaged file reads as an empty outbox on the next visit.
    std::ofstream(folder.path() / "invite-outbox.json") << "not json";
    page->selectSection("Account");
    page->selectSection("Invites");
    ASSERT_TRUE(executor.runUntil([&] { return !page->hasLeftoverAddresses(); }));
    EXPECT_EQ(page->noLeftoverText(), "No leftover local drafts on this computer.");

    page->invitePeople();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::invite));
}

TEST_F(SettingsPage, EnteringMembersRefreshesTheRosterOnce) {
    auto teamAccess = std::make_shared<testing::FakeTeamAccessRepository>();
    store->setPeopleAccess(PeopleAccessStore::create({TenantID<WorkspaceScope>(Uuid::random()),
                                                      teamAccess, executor, executor.clock(),
                                                      std::chrono::milliseconds(0)}));
    arguments = {"velnor", "--settings-section", "Members"};
    page = make();
    open();
    EXPECT_EQ(page->rosterRefreshCount(), 1);
    page->selectSection("Members");
    EXPECT_EQ(page->rosterRefreshCount(), 1);
    page->selectSection("Channels");
    page->selectSection("Usage");
    EXPECT_EQ(page->rosterRefreshCount(), 1);
    page->selectSection("Members");
    EXPECT_EQ(page->rosterRefreshCount(), 2);
    EXPECT_TRUE(executor.runUntil([&] { return teamAccess->count("listMembers") > 0; }));
}

TEST_F(SettingsPage, BackLeavesTheWorkspaceAsItWasAndTheMarkGoesHome) {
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

TEST_F(SettingsPage, TheVaultAndConnectorsPanesHandOffToTheConnectorsPage) {
    open({"Vault"});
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

TEST_F(SettingsPage, UsageFiguresAreCountedOncePerChangeAndTheCreditsFollowTheAccount) {
    open({"Usage"});
    QSignalSpy usage(page.get(), &SettingsViewModel::usageChanged);
    std::size_t messages = 0;
    for (const auto& channel : store->channels())
        messages += store->messages(channel.id).size();
    EXPECT_EQ(page->messageCount(), QString::number(messages));
    EXPECT_EQ(page->channelCount(), QString::number(store->channels().size()));
    const int countings = page->usageCountings();
    for (int i = 0; i < 5; ++i) {
        (void)page->messageCount();
        (void)page->fileCount();
    }
    EXPECT_EQ(page->usageCountings(), countings);  // reads count nothing again

    store->addChannel("usage-figures");
    EXPECT_EQ(usage.count(), 1);
    EXPECT_EQ(page->channelCount(), QString::number(store->channels().size()));
    EXPECT_EQ(page->usageCountings(), countings + 1);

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

    CapabilitySnapshot closed;
    closed.defaultAvailability = FeatureAvailability::denied({DenialReason::Code::notAMember, {}});
    store->setCapabilities(closed);
    EXPECT_EQ(page->usageNotice().value("title").toString(),
              "Usage \u2014 Blocked by workspace policy");
}

}  // namespace
}  // namespace velnor
