// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/models/golden_scene_contract.h"
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/launch_mode.h"

#include <gtest/gtest.h>

#include <set>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using F = AuthBuildFlavor;
using M = VelnorLaunchMode;
using Args = std::vector<std::string>;

// A flag counts only as a whole argument with exact case: "--GOLDEN-SCENE" and "--golden-scene=1"
// both fall back to the saved workspace. With both flags present the golden scene wins, even
// though "--new-message" comes first in that row.
TEST(LaunchMode, WholeCaseSensitiveFlagsChooseTheMode) {
    const struct {
        Args arguments;
        M mode;
    } rows[] = {
        {{}, M::persistedWorkspace},
        {{"/usr/bin/velnor"}, M::persistedWorkspace},
        {{"velnor", "--golden-scene"}, M::goldenScene},
        {{"velnor", "--new-message"}, M::newMessage},
        {{"velnor", "--new-message", "--golden-scene"}, M::goldenScene},
        {{"velnor", "--GOLDEN-SCENE"}, M::persistedWorkspace},
        {{"velnor", "--golden-scene=1"}, M::persistedWorkspace},
        {{"--new-message"}, M::newMessage},  // the first element takes part like any other
    };
    // The argument list is printed with a failure because the rows have no names of their own.
    for (const auto& row : rows)
        EXPECT_EQ(launch_mode::fromArguments(row.arguments), row.mode)
            << ::testing::PrintToString(row.arguments);
}

// Production ignores every argument and is always gated; other flavours are gated only on a
// plain launch of the saved workspace.
TEST(LaunchMode, GateEligibilityAcrossFlavoursAndArguments) {
    const struct {
        F flavor;
        Args arguments;
        M mode;
        bool gated;
    } rows[] = {
        {F::production, {"velnor", "--surface", "settings"}, M::persistedWorkspace, true},
        {F::production, {"velnor", "--golden-scene"}, M::persistedWorkspace, true},
        {F::development, {"velnor"}, M::persistedWorkspace, true},
        {F::development, {"velnor", "--NSDocumentRevisionsDebugMode"}, M::persistedWorkspace, true},
        {F::development, {"velnor", "--search"}, M::persistedWorkspace, false},
        {F::development, {"velnor", "velnor://auth/callback?code=x"}, M::persistedWorkspace, true},
        {F::internalQA, {"velnor", "--golden-scene"}, M::goldenScene, false},
        {F::internalQA, {"velnor", "--new-message"}, M::newMessage, false},
        {F::test, {"velnor"}, M::persistedWorkspace, true},
    };
    // The mode handed to isGateEligible is the one forLaunch has just chosen, so each row checks
    // the two calls as a chain. Production with "--golden-scene" shows why both need the flavour:
    // the mode stays persistedWorkspace and the launch stays gated, while internalQA with the same
    // arguments gets goldenScene and no gate.
    for (const auto& row : rows) {
        const M mode = launch_mode::forLaunch(row.flavor, row.arguments);
        EXPECT_EQ(mode, row.mode) << ::testing::PrintToString(row.arguments);
        EXPECT_EQ(launch_mode::isGateEligible(row.flavor, mode, row.arguments), row.gated)
            << enumName(row.flavor) << " " << ::testing::PrintToString(row.arguments);
    }
}

// The second argument is the requested flavour. A null, empty or unknown name such as "qa" leaves
// the build's own flavour in force, and production and internalQA builds keep theirs even when the
// name is a valid one.
TEST(LaunchMode, OnlyDevelopmentAndTestBuildsRunAsAnotherFlavour) {
    EXPECT_EQ(launch_mode::effectiveFlavor(F::development, "internalQA"), F::internalQA);
    EXPECT_EQ(launch_mode::effectiveFlavor(F::test, "production"), F::production);
    EXPECT_EQ(launch_mode::effectiveFlavor(F::development, nullptr), F::development);
    EXPECT_EQ(launch_mode::effectiveFlavor(F::development, ""), F::development);
    EXPECT_EQ(launch_mode::effectiveFlavor(F::development, "qa"), F::development);
    EXPECT_EQ(launch_mode::effectiveFlavor(F::production, "internalQA"), F::production);
    EXPECT_EQ(launch_mode::effectiveFlavor(F::internalQA, "development"), F::internalQA);
}

// Every store made through this fixture shares one defaults object and one executor, so a second
// make() acts as the next launch over what an earlier store saved. The stores are locals or
// temporaries of the test bodies and are gone before these members are destroyed.
struct LaunchStoreTest : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();

    // A named policy: GCC 12 at -O3 misreads the string of a temporary here.
    const EnvironmentPolicy policy{RuntimeDataMode::qaFixtures("internal-qa"), true};

    launch_mode::LaunchStore make(M mode) {
        return launch_mode::makeStore(
            mode, {.userDefaults = defaults, .executor = executor, .environmentPolicy = policy});
    }
};

// The reference scene lives in memory on its fixed date and never touches the user defaults,
// even when a saved workspace is there.
TEST_F(LaunchStoreTest, TheGoldenSceneIsInMemoryOnItsFixedDate) {
    // A real saved record has to exist first. Without it the final comparison would hold between
    // two absent values and prove nothing.
    auto saved = make(M::persistedWorkspace);
    saved.store->persist();
    saved.store->flushPersistence();
    // The executor is drained before the defaults are read, so that work the store queued on it
    // has run by then.
    executor.runUntilIdle();
    const auto stored = defaults->value(VelnorWorkspacePersistence::launchStateKey);
    ASSERT_TRUE(stored);

    auto golden = make(M::goldenScene);
    EXPECT_EQ(golden.store->currentDate(), GoldenSceneContract::fixtureReferenceDate);
    // The saved record is in the same defaults at this point, so a false here means the scene
    // passed over it, not that there was nothing to restore.
    EXPECT_FALSE(golden.store->state().didRestorePersistedState);
    EXPECT_EQ(golden.store->state().selectedChannelID, WorkspaceChannel::productDeliveryPodID());
    // The golden store goes through the same three saving steps that produced the record above, so
    // an unchanged value shows that this mode keeps its saves away from the defaults it was given.
    golden.store->persist();
    golden.store->flushPersistence();
    executor.runUntilIdle();
    EXPECT_EQ(defaults->value(VelnorWorkspacePersistence::launchStateKey), stored);
}

// The scene's contract says what the fixture seed gives it, and the scene is still: motion is off
// under the reference scene whatever the setting, and on in a normal run.
TEST_F(LaunchStoreTest, TheGoldenSceneShowsWhatItsContractSaysAndIsStill) {
    using C = GoldenSceneContract;
    auto golden = make(M::goldenScene);
    const auto& store = *golden.store;
    EXPECT_EQ(store.currentDate(), C::fixtureReferenceDate);
    // Fatal on a mismatch, because the loop below indexes the store's channels by the contract's
    // length.
    ASSERT_EQ(store.channels().size(), C::channelOrder.size());
    for (std::size_t i = 0; i < C::channelOrder.size(); ++i)
        EXPECT_EQ(store.channels()[i].name, C::channelOrder[i]) << i;
    const auto* selected = store.selectedChannel();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->id, C::selectedChannelID());
    EXPECT_EQ(selected->name, C::selectedChannelName);
    EXPECT_EQ(selected->memberCount, C::memberCount);
    // The contract's count is cast to the unsigned type of size(), which avoids a comparison of
    // mixed signs.
    EXPECT_EQ(store.messages(selected->id).size(), std::size_t(C::messageCount));
    EXPECT_EQ(store.state().selectedTab, C::selectedTab);
    EXPECT_EQ(store.state().driveDisplayPath, C::driveDisplayPath);
    // Only the length of the path is pinned here, not its text.
    EXPECT_EQ(C::sourceRelativePath.size(), 74u);

    // The setting must be on for the next check to mean anything: motion is then off because of
    // the mode and not because of the setting.
    ASSERT_TRUE(store.state().motionEffectsEnabled);
    EXPECT_FALSE(store.motionEffectsActive());
    EXPECT_TRUE(make(M::persistedWorkspace).store->motionEffectsActive());
}

// Three launches over one set of defaults: the first saves, the second restores that record but
// opens on the new message canvas, and the third is a plain launch.
TEST_F(LaunchStoreTest, TheNewMessageModeIsASavedRunThatOpensOnTheNewMessageCanvas) {
    auto first = make(M::persistedWorkspace);
    first.store->persist();
    first.store->flushPersistence();
    executor.runUntilIdle();
    auto next = make(M::newMessage);
    EXPECT_TRUE(next.store->state().didRestorePersistedState);
    EXPECT_EQ(next.store->state().activeSurface, WorkspaceSurface::newMessage);
    // The second store is still alive and was not asked to persist, so this shows that merely
    // opening in the new message mode leaves the saved surface as it was.
    EXPECT_EQ(make(M::persistedWorkspace).store->state().activeSurface,
              WorkspaceSurface::workspace);
}

// The internal-QA workspace and a production launch on one machine: each flavour keeps its own
// file, and a production launch that only reached its gates never rewrites a record it read.
TEST(LaunchFlavourFiles, AProductionLaunchLeavesTheInternalQAWorkspaceAlone) {
    ManualMainExecutor executor;
    testing::TempDir folder;
    const EnvironmentPolicy qa{RuntimeDataMode::qaFixtures("internal-qa"), true};
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    const auto suite = [](F flavor) { return launch_mode::defaultsSuite(flavor); };
    EXPECT_NE(suite(F::production), suite(F::internalQA));
    EXPECT_NE(suite(F::development), suite(F::internalQA));

    // Each call opens a new JsonFileUserDefaults on the folder, so a later launch has to find the
    // earlier one's data in the file, as a new process would.
    const auto launch = [&](F flavor, EnvironmentPolicy policy) {
        auto defaults = std::make_shared<JsonFileUserDefaults>(folder.path(), suite(flavor));
        return launch_mode::makeStore(
            M::persistedWorkspace,
            {.userDefaults = defaults, .executor = executor, .environmentPolicy = policy});
    };
    // Quitting goes through persistIfChanged, not persist: the checks on untouched files below
    // depend on a store without changes writing nothing over a record it read.
    const auto quit = [&](WorkspaceStore& store) {
        store.persistIfChanged();
        store.flushPersistence();
        executor.runUntilIdle();
    };
    // Seeded messages are left out, so the result holds just what a test wrote, whatever the
    // fixture seed contains.
    const auto mine = [&](const WorkspaceStore& store) {
        std::vector<std::string> texts;
        for (const auto& m : store.messages(pod))
            if (!m.isSeeded)
                texts.push_back(m.text);
        return texts;
    };
    {
        // The block ends the launch before its file is read, so no live store is left over it when
        // the contents are taken.
        auto qaLaunch = launch(F::internalQA, qa);
        WorkspaceMessage message;
        message.id = Uuid::random();
        message.channelID = pod;
        message.text = "written in the pod";
        message.timestamp = qaLaunch.store->currentDate();
        ASSERT_TRUE(qaLaunch.store->insertMessage(message));
        quit(*qaLaunch.store);
    }
    const auto qaFile = folder.path() / (suite(F::internalQA) + ".json");
    // The whole text of the file is kept, so any rewrite that alters it shows up later, not just a
    // lost message. It must be present, or two missing files would compare equal.
    const auto before = readFileIfPresent(qaFile);
    ASSERT_TRUE(before);
    {
        auto production = launch(F::production, EnvironmentPolicy::productionLike());
        EXPECT_TRUE(production.store->channels().empty());
        quit(*production.store);
    }
    // Its own file holds its own, empty workspace.
    const auto production = JsonFileUserDefaults(folder.path(), suite(F::production))
                                .data(VelnorWorkspacePersistence::launchStateKey);
    // A launch that found no record of its own does leave one behind, unlike the last block of
    // this test, where a record already exists and has to stay as it is.
    ASSERT_TRUE(production);
    const auto record = PersistedWorkspaceStateValidator::decodeValidVersionOne(*production);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->userMessages.empty());
    EXPECT_EQ(readFileIfPresent(qaFile), before);
    // The temporary launch lives until the end of this full expression, and the texts are returned
    // by value, so nothing dangles.
    EXPECT_EQ(mine(*launch(F::internalQA, qa).store),
              std::vector<std::string>{"written in the pod"});

    // Even over the internal-QA file itself (the layout before flavours had files of their own),
    // a production launch that changed nothing leaves it as it was.
    {
        // The internal-QA suite is paired with the production policy on purpose: the store reads a
        // record that holds a message its own launch did not write.
        auto defaults = std::make_shared<JsonFileUserDefaults>(folder.path(), suite(F::internalQA));
        auto production = launch_mode::makeStore(
            M::persistedWorkspace, {.userDefaults = defaults,
                                    .executor = executor,
                                    .environmentPolicy = EnvironmentPolicy::productionLike()});
        quit(*production.store);
    }
    EXPECT_EQ(readFileIfPresent(qaFile), before);
}

// The reference scene opens no settings file: a damaged one an earlier run left stays where it is,
// unread and not set aside, and nothing the scene stores reaches the folder. A normal run over the
// same folder reads it and sets it aside.
TEST(LaunchFlavourFiles, TheReferenceSceneOpensNoSettingsFile) {
    ManualMainExecutor executor;
    testing::TempDir folder;
    // The name must match the file openDefaults looks for. The normal run at the end confirms it
    // by reporting this file as corrupt.
    const auto file = folder.path() / (launch_mode::defaultsSuite(F::internalQA) + ".json");
    writeFileAtomically(file, asBytes("{ damaged"));
    // Names are gathered in a sorted set because directory_iterator gives no fixed order. This
    // notices files that are added, removed or renamed, but not changed contents, which are
    // compared separately.
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.insert(entry.path().filename().string());
        return names;
    };
    const auto before = listing();

    // With a damaged file in place, the absence of a load issue is the sign that it was not read.
    auto golden = launch_mode::openDefaults(M::goldenScene, F::internalQA, folder.path());
    EXPECT_FALSE(golden.loadIssue);
    EXPECT_FALSE(golden.legacyDefaults);
    auto scene = launch_mode::makeStore(
        M::goldenScene, {.userDefaults = golden.defaults,
                         .executor = executor,
                         .environmentPolicy = {RuntimeDataMode::qaFixtures("internal-qa"), true}});
    // Writes reach the defaults by two routes, directly here and through the store's persistence
    // below, and neither may leave a trace in the folder.
    golden.defaults->setString("appearance", "dark");
    scene.store->persist();
    scene.store->flushPersistence();
    executor.runUntilIdle();
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(readFileIfPresent(file), "{ damaged");

    const auto normal = launch_mode::openDefaults(M::persistedWorkspace, F::internalQA,
                                                  folder.path());
    ASSERT_TRUE(normal.loadIssue);
    EXPECT_EQ(normal.loadIssue->kind, JsonFileUserDefaults::LoadIssue::Kind::corrupt);
    EXPECT_TRUE(normal.legacyDefaults);
    // Setting the damaged file aside changes the names in the folder, which also shows that the
    // listing would have caught the golden scene doing so.
    EXPECT_NE(listing(), before);
}

// Either a load issue or the flag in the second argument is enough for a notice, and with neither
// there is none. The path of the kept file appears when the issue carries one; a corrupt file
// without a kept path still gives a notice.
TEST(LaunchFlavourFiles, ADamagedSavedWorkspaceIsToldWithWhereTheOldFileIs) {
    using Issue = JsonFileUserDefaults::LoadIssue;
    const auto kept = std::filesystem::path("/home/u/.config/velnor/standard.corrupt-1.json");
    const auto corrupt =
        launch_mode::savedWorkspaceNotice(Issue{Issue::Kind::corrupt, "x", kept}, false);
    ASSERT_TRUE(corrupt);
    EXPECT_NE(corrupt->find("couldn't be read"), std::string::npos);
    EXPECT_NE(corrupt->find(kept.string()), std::string::npos);
    EXPECT_TRUE(
        launch_mode::savedWorkspaceNotice(Issue{Issue::Kind::corrupt, "x", std::nullopt}, false));
    EXPECT_TRUE(launch_mode::savedWorkspaceNotice(Issue{Issue::Kind::unreadable, "x", std::nullopt},
                                                  false));
    EXPECT_TRUE(launch_mode::savedWorkspaceNotice(std::nullopt, true));
    EXPECT_FALSE(launch_mode::savedWorkspaceNotice(std::nullopt, false));
}

}  // namespace
}  // namespace velnor
