#include "core/persistence/workspace_state_repository.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/models/persisted_workspace_state.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "tests/core/platform/storage/recording_file_system.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using Failure = WorkspaceStateRepositoryFailure;

// A suite whose writes can be made to stop landing, to show how a save that does not stick and a
// rollback that does not stick are reported.
class FlakyUserDefaults final : public UserDefaults {
  public:
    std::optional<Json> value(std::string_view key) const override { return inner.value(key); }
    void setValue(std::string_view key, Json value) override {
        if (writesFailFrom >= 0 && writes++ >= writesFailFrom)
            throw UserDefaultsError(UserDefaultsErrorKind::writeFailed, "injected");
        inner.setValue(key, std::move(value));
    }
    void removeValue(std::string_view key) override {
        if (writesFailFrom >= 0 && writes++ >= writesFailFrom)
            throw UserDefaultsError(UserDefaultsErrorKind::writeFailed, "injected");
        inner.removeValue(key);
    }
    InMemoryUserDefaults inner;
    int writesFailFrom = -1;
    int writes = 0;
};

Failure saveFailure(WorkspaceStateRepository& repository, ByteView bytes) {
    try {
        repository.saveState(bytes);
    } catch (const WorkspaceStateRepositoryError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "save succeeded";
    return Failure::sealingFailed;
}

Bytes validState() {
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Drive";
    return toBytes(encodePersistedWorkspaceState(s));
}

TEST(UserDefaultsWorkspaceStateRepositoryTest, SavesLoadsAndRemoves) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    UserDefaultsWorkspaceStateRepository repository(defaults, "key");
    EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::empty());
    repository.saveState(validState());
    const auto loaded = repository.loadStateWithRecovery();
    EXPECT_EQ(loaded, WorkspaceStateLoadOutcome::current(validState()));
    // The record it decoded to check the bytes goes with them: the store need not decode them.
    ASSERT_TRUE(loaded.decoded);
    EXPECT_EQ(*loaded.decoded,
              PersistedWorkspaceStateValidator::decodeValidVersionOne(validState()));
    repository.removeState();
    EXPECT_EQ(repository.loadState(), std::nullopt);
    EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::empty());
}

TEST(UserDefaultsWorkspaceStateRepositoryTest, ValueThatIsNoRecordIsKeptAsideAndNeverCurrent) {
    const std::pair<const char*, Json> damaged[] = {
        {"not text", Json(5)},
        {"not Base64", Json("%%% not base64 %%%")},
        {"not JSON", Json(base64Encode(toBytes("not even JSON")))},
        {"a version-1 record that breaks its rules",
         Json(base64Encode(toBytes(R"({"version":1})")))},
    };
    for (const auto& [name, stored] : damaged) {
        SCOPED_TRACE(name);
        auto defaults = std::make_shared<InMemoryUserDefaults>();
        defaults->setValue("key", stored);
        UserDefaultsWorkspaceStateRepository repository(defaults, "key");
        EXPECT_EQ(repository.loadStateWithRecovery(),
                  WorkspaceStateLoadOutcome::recoveryRequired());
        EXPECT_EQ(defaults->value(repository.keptAsideKey(1)), stored);
        // Loading again keeps no second copy; a reset keeps the copy.
        EXPECT_EQ(repository.loadStateWithRecovery(),
                  WorkspaceStateLoadOutcome::recoveryRequired());
        EXPECT_EQ(defaults->value(repository.keptAsideKey(2)), std::nullopt);
        repository.removeState();
        EXPECT_EQ(defaults->value(repository.keptAsideKey(1)), stored);
        EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::empty());
    }

    // A record of a newer build is not damaged: it is reported as such and left alone.
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    defaults->setData("key", toBytes(R"({"version": 2})"));
    UserDefaultsWorkspaceStateRepository repository(defaults, "key");
    EXPECT_EQ(repository.loadStateWithRecovery(),
              WorkspaceStateLoadOutcome::newerVersionRequired());
    EXPECT_EQ(defaults->value(repository.keptAsideKey(1)), std::nullopt);
}

TEST(UserDefaultsWorkspaceStateRepositoryTest, DamagedRecordInTheSettingsFileSurvivesTheNextSave) {
    testing::TempDir dir;
    const auto key = VelnorWorkspacePersistence::stateKey;
    // The record's Base64 text, edited by hand or damaged on disk.
    std::ofstream(dir / "app.json") << Json{{key, "eyJ2ZXJzaW9uIjox"}}.dump();
    {
        auto defaults = std::make_shared<JsonFileUserDefaults>(dir.path(), "app");
        UserDefaultsWorkspaceStateRepository repository(defaults, key);
        EXPECT_EQ(repository.loadStateWithRecovery(),
                  WorkspaceStateLoadOutcome::recoveryRequired());
        repository.saveState(validState());
    }
    JsonFileUserDefaults reopened(dir.path(), "app");
    EXPECT_EQ(reopened.data(key), validState());
    EXPECT_EQ(reopened.string(std::string(key) + ".corrupt-1"), "eyJ2ZXJzaW9uIjox");
}

TEST(UserDefaultsWorkspaceStateRepositoryTest, WriteThatDoesNotReadBackIsUndone) {
    for (const bool hadPrevious : {true, false}) {
        SCOPED_TRACE(hadPrevious);
        auto defaults = std::make_shared<InMemoryUserDefaults>();
        UserDefaultsWorkspaceStateRepository repository(defaults, "key");
        if (hadPrevious)
            repository.saveState(toBytes("old"));
        repository.setVerificationReadback([] { return toBytes("something else"); });
        EXPECT_EQ(saveFailure(repository, toBytes("new")), Failure::writeVerificationFailed);
        EXPECT_EQ(repository.loadState(),
                  hadPrevious ? std::optional(toBytes("old")) : std::nullopt);
    }
}

TEST(UserDefaultsWorkspaceStateRepositoryTest, FailedWriteAndFailedRollbackIsRestorationFailed) {
    auto defaults = std::make_shared<FlakyUserDefaults>();
    UserDefaultsWorkspaceStateRepository repository(defaults, "key");
    repository.saveState(toBytes("old"));
    // The new bytes land, the read-back says otherwise, and putting the old ones back fails.
    defaults->writesFailFrom = defaults->writes + 1;
    repository.setVerificationReadback([] { return std::nullopt; });
    EXPECT_EQ(saveFailure(repository, toBytes("new")), Failure::restorationFailed);

    // A write that fails outright is caught by the read-back and leaves the old bytes.
    auto second = std::make_shared<FlakyUserDefaults>();
    UserDefaultsWorkspaceStateRepository other(second, "key");
    other.saveState(toBytes("old"));
    second->writesFailFrom = second->writes;
    EXPECT_EQ(saveFailure(other, toBytes("new")), Failure::writeVerificationFailed);
    EXPECT_EQ(other.loadState(), toBytes("old"));
}

// A full disk: the suite holds the new bytes in memory, the file does not. That is a failed save
// that leaves the old record on disk, and the same save lands once space is back.
TEST(UserDefaultsWorkspaceStateRepositoryTest, AWriteTheDiskRefusesIsAFailedSave) {
    testing::TempDir dir;
    testing::RecordingFileSystem disk;
    auto defaults = std::make_shared<JsonFileUserDefaults>(dir.path(), "app", disk);
    UserDefaultsWorkspaceStateRepository repository(defaults, "key");
    repository.saveState(toBytes("old"));

    disk.writeError = ENOSPC;
    EXPECT_EQ(saveFailure(repository, toBytes("new")), Failure::writeVerificationFailed);
    EXPECT_EQ(JsonFileUserDefaults(dir.path(), "app").data("key"), toBytes("old"));
    EXPECT_EQ(repository.loadState(), toBytes("old"));

    disk.writeError = 0;
    repository.saveState(toBytes("new"));
    EXPECT_EQ(JsonFileUserDefaults(dir.path(), "app").data("key"), toBytes("new"));
}

TEST(InMemoryWorkspaceStateRepositoryTest, KeepsBytesUntilRemoved) {
    InMemoryWorkspaceStateRepository repository(toBytes("a"));
    EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::current(toBytes("a")));
    repository.saveState(toBytes("b"));
    EXPECT_EQ(repository.loadState(), toBytes("b"));
    repository.removeState();
    EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::empty());
}

class LegacyWorkspaceStateMigratorTest : public ::testing::Test {
  protected:
    std::shared_ptr<InMemoryUserDefaults> current = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<InMemoryUserDefaults> legacy = std::make_shared<InMemoryUserDefaults>();
    bool completed() const {
        return current->boolean(VelnorWorkspacePersistence::legacyMigrationCompletedKey) == true;
    }
};

TEST_F(LegacyWorkspaceStateMigratorTest, WithoutALegacyDomainRecordsThatItRanAndCopiesNothing) {
    EXPECT_FALSE((LegacyWorkspaceStateMigrator{current, nullptr}.migrateIfNeeded()));
    EXPECT_TRUE(completed());
    EXPECT_EQ(current->data(VelnorWorkspacePersistence::stateKey), std::nullopt);
    // Once run, a legacy state that turns up later is ignored.
    legacy->setData(LegacyWorkspacePersistenceCompatibility::stateKey, validState());
    EXPECT_FALSE((LegacyWorkspaceStateMigrator{current, legacy}.migrateIfNeeded()));
}

TEST_F(LegacyWorkspaceStateMigratorTest, CopiesOnlyAValidVersionOneStateAndNeverOverwrites) {
    legacy->setData(LegacyWorkspacePersistenceCompatibility::stateKey, validState());
    EXPECT_TRUE((LegacyWorkspaceStateMigrator{current, legacy}.migrateIfNeeded()));
    EXPECT_EQ(current->data(VelnorWorkspacePersistence::stateKey), validState());
    EXPECT_EQ(legacy->data(LegacyWorkspacePersistenceCompatibility::stateKey), validState());

    for (const std::string& legacyText :
         {std::string(R"({"version": 2})"), std::string("garbage")}) {
        auto fresh = std::make_shared<InMemoryUserDefaults>();
        legacy->setData(LegacyWorkspacePersistenceCompatibility::stateKey, toBytes(legacyText));
        EXPECT_FALSE((LegacyWorkspaceStateMigrator{fresh, legacy}.migrateIfNeeded()));
        EXPECT_EQ(fresh->data(VelnorWorkspacePersistence::stateKey), std::nullopt);
    }

    auto withState = std::make_shared<InMemoryUserDefaults>();
    withState->setData(VelnorWorkspacePersistence::stateKey, toBytes("mine"));
    legacy->setData(LegacyWorkspacePersistenceCompatibility::stateKey, validState());
    auto repository =
        UserDefaultsWorkspaceStateRepository::applicationDefault(withState, legacy, true);
    EXPECT_EQ(repository->loadState(), toBytes("mine"));
    EXPECT_EQ(withState->boolean(VelnorWorkspacePersistence::legacyMigrationCompletedKey), true);
}

}  // namespace
}  // namespace velnor
