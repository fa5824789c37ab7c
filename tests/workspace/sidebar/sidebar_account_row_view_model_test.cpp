// The account row at the foot of the sidebar: the name and avatar fallback chains across the data
// modes, and the update pill, which installs the staged update and relaunches.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"

namespace velnor {
namespace {

// A hand-driven update service and the tests that run it behind an account row view model. Each
// test gets a store from the fixture and passes it, with the shared `updates` member, to a view
// model. It then changes the store, stages a version or calls the row, and reads back text, flags
// and signal counts. GoogleTest builds a new fixture for each test, so the staged version and
// install count start empty.
class StagedUpdates final : public UpdateServicing {
  public:
    std::optional<std::string> version;
    bool canInstall = false;
    int installsNow = 0;

    std::optional<std::string> stagedUpdateVersion() const override { return version; }
    bool canInstallStagedUpdate() const override { return canInstall; }
    // Counts without looking at `canInstall`, so a count that stays at zero shows that the view
    // model held the call back, not this class.
    void installStagedUpdate() override { ++installsNow; }
    void checkForUpdates() override {}
    [[nodiscard]] ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    // Both fields are set before the notification, so an observer that reads the service from its
    // callback gets the new pair, never a new version with the old flag.
    void stage(std::string v, bool install) {
        version = std::move(v);
        canInstall = install;
        changes.notify(UpdateServiceAspect::stagedUpdate);
    }
    Observable<UpdateServiceAspect> changes;
};

struct AccountRowTest : testing_workspace::WorkspaceStoreFixture {
    // A fixture member, so it outlives the view models, which are locals of the test bodies.
    StagedUpdates updates;
};

TEST_F(AccountRowTest, NameAndAvatarFollowTheFallbackChainPerDataMode) {
    // The policy's second value changes the outcome just for localDevelopment and unitTest: false
    // gives "Teku" with the persona, true gives "You" with the placeholder. qaFixtures gives
    // "Teku" for both values, while production and staging are tried with one value each.
    const struct {
        EnvironmentPolicy policy;
        const char* name;
        const char* avatar;
    } rows[] = {
        {{RuntimeDataMode::production("prod"), true}, "You", "placeholder"},
        {{RuntimeDataMode::staging("stage"), false}, "You", "placeholder"},
        {{RuntimeDataMode::qaFixtures("qa"), true}, "Teku", "persona"},
        {{RuntimeDataMode::qaFixtures("qa"), false}, "Teku", "persona"},
        {{RuntimeDataMode::localDevelopment("dev"), false}, "Teku", "persona"},
        {{RuntimeDataMode::localDevelopment("dev"), true}, "You", "placeholder"},
        {{RuntimeDataMode::unitTest("t"), false}, "Teku", "persona"},
        {{RuntimeDataMode::unitTest("t"), true}, "You", "placeholder"},
    };
    for (const auto& row : rows) {
        auto store = makeStore(row.policy);
        SidebarAccountRowViewModel account(store, updates);
        // The names repeat across rows, so a failure prints the mode's number to tell them apart.
        EXPECT_EQ(account.displayName(), row.name) << static_cast<int>(row.policy.mode.kind);
        EXPECT_EQ(account.avatarKind(), row.avatar) << row.name;
    }
}

TEST_F(AccountRowTest, TheProfileNameWinsButTheAvatarIgnoresIt) {
    auto store = makeStore({RuntimeDataMode::production("prod"), true});
    SidebarAccountRowViewModel account(store, updates);
    QSignalSpy changed(&account, &SidebarAccountRowViewModel::accountChanged);
    // A falsy result means the save went through. The padding around the name is there to be
    // trimmed.
    ASSERT_FALSE(store->saveAccountProfile("ada-lovelace", "  Ada Lovelace  "));
    EXPECT_EQ(account.displayName(), "Ada Lovelace");
    EXPECT_EQ(account.avatarKind(), "placeholder");
    // Requires at least one signal and leaves the exact number open.
    EXPECT_GT(changed.count(), 0);
}

// A signed-in member's own name, as stored, over a repository no saved profile has reached (a
// store of the same fixture may still be saving one in the background).
TEST_F(AccountRowTest, ASignedInMembersNameAndPictureAreShownAsStored) {
    auto member = makeStore({RuntimeDataMode::production("prod"), true});
    SidebarAccountRowViewModel signedIn(member, updates);
    WorkspaceMember ada;
    ada.name = " Ada ";
    ada.avatarURL = "https://example.com/a.png";
    member->setSignedInMember(ada, std::nullopt);
    EXPECT_EQ(signedIn.displayName(), " Ada ");  // a member's name as stored
    EXPECT_EQ(signedIn.avatarKind(), "signedInMember");
    EXPECT_EQ(signedIn.avatarURL(), "https://example.com/a.png");
}

TEST_F(AccountRowTest, TheUpdatePillInstallsAndRelaunchesAndNamesTheVersion) {
    auto store = makeStore();
    SidebarAccountRowViewModel account(store, updates);
    EXPECT_FALSE(account.showsUpdatePill());
    // With no version staged, the help text leaves the number out.
    EXPECT_EQ(account.updateHelpText(), "Update Velnor and relaunch");
    account.update();
    EXPECT_EQ(updates.installsNow, 0) << "nothing staged";

    // Staged without an install action: shown, and pressing it does nothing.
    QSignalSpy changed(&account, &SidebarAccountRowViewModel::updateChanged);
    updates.stage("2.5.0", false);
    // Version and flag both changed, but `stage` notifies once, so one signal is expected.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(account.showsUpdatePill());
    EXPECT_EQ(account.updateHelpText(), "Update to Velnor 2.5.0 and relaunch");
    account.update();
    EXPECT_EQ(updates.installsNow, 0);

    // With one, each press runs the service's install, which quits and relaunches at once.
    updates.stage("2.5.1", true);
    account.update();
    EXPECT_EQ(updates.installsNow, 1);
    EXPECT_EQ(account.updateHelpText(), "Update to Velnor 2.5.1 and relaunch");
    // The fake keeps its version staged after an install, so a second press must reach the service
    // again and take the count from 1 to 2.
    account.update();
    EXPECT_EQ(updates.installsNow, 2);
}

TEST_F(AccountRowTest, TheMenuOpensAndCloses) {
    auto store = makeStore();
    SidebarAccountRowViewModel account(store, updates);
    QSignalSpy menu(&account, &SidebarAccountRowViewModel::menuChanged);
    account.openMenu();
    // Opening an open menu must emit nothing: open, open, dismiss gives two signals, not three.
    account.openMenu();
    EXPECT_TRUE(account.isMenuPresented());
    account.dismissMenu();
    EXPECT_FALSE(account.isMenuPresented());
    EXPECT_EQ(menu.count(), 2);
}

}  // namespace
}  // namespace velnor
