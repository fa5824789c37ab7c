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

// A settings file whose saved workspace is damaged, beside a setting of another kind.
struct DamagedSettings {
    const char* key;
    testing::TempDir dir;
    std::filesystem::path keptAt = dir / ("app." + std::string(key) + ".corrupt-1.json");

    explicit DamagedSettings(const Json& stored,
                             const char* key = VelnorWorkspacePersistence::stateKey)
        : key(key) {
        std::ofstream(dir / "app.json") << Json{{key, stored}, {"appearance", "dark"}}.dump();
    }
    std::optional<Json> keptValue() const {
        std::ifstream file(keptAt);
        if (!file)
            return std::nullopt;
        return Json::parse(file);
    }
    std::uintmax_t settingsSize() const { return std::filesystem::file_size(dir / "app.json"); }
};

// The damaged value leaves the settings file for a file of its own, whole, on the writer's
// thread; the load itself only says the record needs recovery. What else the file holds stays.
TEST(UserDefaultsWorkspaceStateRepositoryTest, ADamagedValueIsKeptWholeInAFileOfItsOwn) {
    const std::pair<const char*, Json> damaged[] = {
        {"not text", Json(5)},
        {"not Base64", Json("%%% not base64 %%%")},
        {"not JSON", Json(base64Encode(toBytes("not even JSON")))},
        {"a version-1 record that breaks its rules",
         Json(base64Encode(toBytes(R"({"version":1})")))},
        {"megabytes of damage", Json(base64Encode(Bytes(4 << 20, 0x9c)))},
    };
    for (const auto& [name, stored] : damaged) {
        SCOPED_TRACE(name);
        DamagedSettings settings(stored);
        auto defaults = std::make_shared<JsonFileUserDefaults>(settings.dir.path(), "app");
        UserDefaultsWorkspaceStateRepository repository(defaults, settings.key);
        EXPECT_EQ(repository.loadStateWithRecovery(),
                  WorkspaceStateLoadOutcome::recoveryRequired());
        EXPECT_FALSE(std::filesystem::exists(settings.keptAt)) << "not on the load's thread";

        repository.finishLoad();
        EXPECT_EQ(settings.keptValue(), stored);
        EXPECT_EQ(
            std::filesystem::status(settings.keptAt).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_LT(settings.settingsSize(), 100u);
        JsonFileUserDefaults reopened(settings.dir.path(), "app");
        EXPECT_FALSE(reopened.contains(settings.key));
        EXPECT_EQ(reopened.string("appearance"), "dark");

        // The next launch starts on no record; a save or reset later never touches the copy.
        EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::empty());
        repository.saveState(validState());
        repository.removeState();
        EXPECT_EQ(settings.keptValue(), stored);
    }

    // A record of a newer build is not damaged: it is reported as such and left alone.
    DamagedSettings newer(Json(base64Encode(toBytes(R"({"version": 2})"))));
    auto defaults = std::make_shared<JsonFileUserDefaults>(newer.dir.path(), "app");
    UserDefaultsWorkspaceStateRepository repository(defaults, newer.key);
    EXPECT_EQ(repository.loadStateWithRecovery(),
              WorkspaceStateLoadOutcome::newerVersionRequired());
    repository.finishLoad();
    EXPECT_FALSE(std::filesystem::exists(newer.keptAt));
    EXPECT_EQ(defaults->data(newer.key), toBytes(R"({"version": 2})"));
}

// The launch's own road on a damaged value of megabytes: it does not rewrite the settings file
// that carries it (the migration's mark, a window's place) until the writer's thread has kept the
// value aside; then one small write holds every change. A suite that goes first writes them too.
TEST(UserDefaultsWorkspaceStateRepositoryTest, ALaunchOnADamagedValueDoesNotRewriteIt) {
    const Json stored = base64Encode(Bytes(4 << 20, 0x9c));
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "the load finished" : "the suite went first");
        DamagedSettings settings(stored, VelnorWorkspacePersistence::launchStateKey);
        const auto fullSize = settings.settingsSize();
        testing::RecordingFileSystem disk;
        auto defaults = std::make_shared<JsonFileUserDefaults>(settings.dir.path(), "app", disk);
        auto repository =
            UserDefaultsWorkspaceStateRepository::applicationDefault(defaults, nullptr, true);
        EXPECT_EQ(repository->loadStateWithRecovery(),
                  WorkspaceStateLoadOutcome::recoveryRequired());
        defaults->setString("window", "10,10,800,600");
        EXPECT_EQ(disk.steps, std::vector<std::string>{}) << "nothing written yet";
        EXPECT_EQ(settings.settingsSize(), fullSize);
        EXPECT_EQ(defaults->string("window"), "10,10,800,600");

        if (finished) {
            repository->finishLoad();
            EXPECT_EQ(settings.keptValue(), stored);
            EXPECT_LT(settings.settingsSize(), 200u);
            EXPECT_EQ(std::ranges::count(disk.steps, std::string("rename app.json")), 1);
        } else {
            repository.reset();
            defaults.reset();
        }
        JsonFileUserDefaults reopened(settings.dir.path(), "app");
        EXPECT_EQ(reopened.string("window"), "10,10,800,600");
        EXPECT_EQ(reopened.boolean(VelnorWorkspacePersistence::legacyMigrationCompletedKey), true);
        EXPECT_EQ(reopened.string("appearance"), "dark");
        // Not kept aside yet: still whole where it was.
        EXPECT_EQ(reopened.value(settings.key), finished ? std::nullopt : std::optional(stored));
    }
}

// A save (after a reset) or a reset that comes before the writer got to the damaged value keeps
// it aside first; where it cannot be kept (a full disk), neither writes over it.
TEST(UserDefaultsWorkspaceStateRepositoryTest, NoSaveOrResetWritesOverADamagedValueNotYetKept) {
    const Json stored = "eyJ2ZXJzaW9uIjox";  // a record's Base64 text, cut short
    {
        DamagedSettings settings(stored);
        auto defaults = std::make_shared<JsonFileUserDefaults>(settings.dir.path(), "app");
        UserDefaultsWorkspaceStateRepository repository(defaults, settings.key);
        ASSERT_EQ(repository.loadStateWithRecovery(),
                  WorkspaceStateLoadOutcome::recoveryRequired());
        repository.saveState(validState());
        EXPECT_EQ(settings.keptValue(), stored);
        EXPECT_EQ(JsonFileUserDefaults(settings.dir.path(), "app").data(settings.key),
                  validState());
    }

    DamagedSettings settings(stored);
    testing::RecordingFileSystem disk;
    auto defaults = std::make_shared<JsonFileUserDefaults>(settings.dir.path(), "app", disk);
    UserDefaultsWorkspaceStateRepository repository(defaults, settings.key);
    ASSERT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::recoveryRequired());
    disk.writeError = ENOSPC;
    repository.finishLoad();
    EXPECT_EQ(saveFailure(repository, validState()), Failure::writeVerificationFailed);
    repository.removeState();
    EXPECT_FALSE(std::filesystem::exists(settings.keptAt));
    EXPECT_EQ(JsonFileUserDefaults(settings.dir.path(), "app").value(settings.key), stored);
    EXPECT_EQ(defaults->value(settings.key), stored);

    disk.writeError = 0;
    repository.saveState(validState());
    EXPECT_EQ(settings.keptValue(), stored);
    EXPECT_EQ(JsonFileUserDefaults(settings.dir.path(), "app").data(settings.key), validState());
}

// Earlier builds kept damaged values inside the settings file, which then carried them through
// every write: they move out to files as well, without replacing a copy kept there before.
TEST(UserDefaultsWorkspaceStateRepositoryTest, CopiesKeptInsideTheSettingsFileMoveOut) {
    DamagedSettings settings(Json(base64Encode(validState())));
    std::ofstream(settings.keptAt) << "\"kept by an earlier launch\"\n";
    {
        JsonFileUserDefaults defaults(settings.dir.path(), "app");
        defaults.setString(std::string(settings.key) + ".corrupt-1", "old damage");
        defaults.setString(std::string(settings.key) + ".corrupt-2", "older damage");
    }
    auto defaults = std::make_shared<JsonFileUserDefaults>(settings.dir.path(), "app");
    UserDefaultsWorkspaceStateRepository repository(defaults, settings.key);
    EXPECT_EQ(repository.loadStateWithRecovery().kind, WorkspaceStateLoadOutcome::Kind::current);
    repository.finishLoad();

    JsonFileUserDefaults reopened(settings.dir.path(), "app");
    EXPECT_FALSE(reopened.contains(repository.keptAsideKey(1)));
    EXPECT_FALSE(reopened.contains(repository.keptAsideKey(2)));
    EXPECT_EQ(reopened.data(settings.key), validState());
    EXPECT_EQ(settings.keptValue(), "kept by an earlier launch");
    std::vector<std::string> kept;
    for (const int n : {2, 3}) {
        std::ifstream file(settings.dir / ("app.VelnorWorkspace.persisted-state.v1.corrupt-" +
                                           std::to_string(n) + ".json"));
        kept.push_back(Json::parse(file).get<std::string>());
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"old damage", "older damage"}));
}

// A suite without a file of its own has nowhere to keep a copy: the damaged value stays under
// its key, and the load still never calls it current.
TEST(UserDefaultsWorkspaceStateRepositoryTest, ASuiteInMemoryLeavesTheDamagedValueInPlace) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    defaults->setString("key", "%%%");
    UserDefaultsWorkspaceStateRepository repository(defaults, "key");
    EXPECT_EQ(repository.loadStateWithRecovery(), WorkspaceStateLoadOutcome::recoveryRequired());
    repository.finishLoad();
    EXPECT_EQ(defaults->string("key"), "%%%");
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
