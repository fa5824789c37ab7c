#include "core/persistence/workspace_state_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::current(validState()));
    // The bytes are never judged here: damaged or newer ones are current as they stand, and a
    // save or a removal goes ahead over them.
    for (const std::string stored : {"%%% damaged %%%", R"({"version": 2})"}) {
        defaults->setData("key", toBytes(stored));
        EXPECT_EQ(repository.loadStateWithRecovery(),
                  WorkspaceStateLoadOutcome::current(toBytes(stored)));
    }
    repository.saveState(validState());
    EXPECT_EQ(repository.loadState(), validState());
    defaults->setData("key", toBytes("%%% damaged %%%"));
    repository.removeState();
    EXPECT_EQ(repository.loadState(), std::nullopt);
    EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::empty());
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

    // A current value that is no record at all is still the current state: kept, not replaced.
    auto damaged = std::make_shared<InMemoryUserDefaults>();
    damaged->setString(VelnorWorkspacePersistence::stateKey, "%%% damaged %%%");
    EXPECT_FALSE((LegacyWorkspaceStateMigrator{damaged, legacy}.migrateIfNeeded()));
    EXPECT_EQ(damaged->string(VelnorWorkspacePersistence::stateKey), "%%% damaged %%%");
}

// The launch workspace keeps its record under a key of its own. A build that shows it takes over
// the record earlier builds kept under the global key, once; one that does not leaves it for the
// legacy quarantine, and a record under the launch key is never replaced.
TEST(LaunchWorkspaceRecordTest, TheGlobalRecordMovesToTheLaunchKeyOnlyWhereTheLaunchShowsIt) {
    using P = VelnorWorkspacePersistence;
    struct Case {
        const char* what;
        bool adopts;
        std::optional<Bytes> launchBefore;
        std::optional<Bytes> launchAfter, globalAfter;
    };
    const Bytes global = validState();
    const Case cases[] = {
        {"a build that shows it", true, std::nullopt, global, std::nullopt},
        {"production", false, std::nullopt, std::nullopt, global},
        {"a launch record already there", true, toBytes("mine"), toBytes("mine"), global},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = std::make_shared<InMemoryUserDefaults>();
        defaults->setData(P::stateKey, global);
        if (c.launchBefore)
            defaults->setData(P::launchStateKey, *c.launchBefore);
        auto repository = UserDefaultsWorkspaceStateRepository::applicationDefault(
            defaults, nullptr, true, c.adopts);
        EXPECT_EQ(repository->loadState(), c.launchAfter);
        EXPECT_EQ(defaults->data(P::launchStateKey), c.launchAfter);
        EXPECT_EQ(defaults->data(P::stateKey), c.globalAfter);
        // A save goes to the launch key and leaves the global one alone.
        repository->saveState(toBytes("saved"));
        EXPECT_EQ(defaults->data(P::launchStateKey), toBytes("saved"));
        EXPECT_EQ(defaults->data(P::stateKey), c.globalAfter);
    }
}

}  // namespace
}  // namespace velnor
