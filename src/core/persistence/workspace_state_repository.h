#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/platform/storage/user_defaults.h"

namespace velnor {

struct PersistedWorkspaceState;

// What loading the persisted workspace state gave, and how.
struct WorkspaceStateLoadOutcome {
    enum class Kind {
        current,
        recoveredLastKnownGood,
        empty,
        recoveryRequired,
        newerVersionRequired
    };

    Kind kind = Kind::empty;
    Bytes bytes;  // for current and recoveredLastKnownGood
    // The record `bytes` decode to, where the repository decoded them to check them, so that the
    // store does not decode megabytes twice; none otherwise. Not compared.
    std::shared_ptr<PersistedWorkspaceState> decoded;

    static WorkspaceStateLoadOutcome current(Bytes b) { return {Kind::current, std::move(b)}; }
    static WorkspaceStateLoadOutcome recoveredLastKnownGood(Bytes b) {
        return {Kind::recoveredLastKnownGood, std::move(b)};
    }
    static WorkspaceStateLoadOutcome empty() { return {Kind::empty, {}}; }
    static WorkspaceStateLoadOutcome recoveryRequired() { return {Kind::recoveryRequired, {}}; }
    static WorkspaceStateLoadOutcome newerVersionRequired() {
        return {Kind::newerVersionRequired, {}};
    }

    bool operator==(const WorkspaceStateLoadOutcome& other) const {
        return kind == other.kind && bytes == other.bytes;
    }
};

constexpr auto enumNames(WorkspaceStateLoadOutcome::Kind) {
    using K = WorkspaceStateLoadOutcome::Kind;
    return std::array{std::pair{K::current, "current"},
                      std::pair{K::recoveredLastKnownGood, "recoveredLastKnownGood"},
                      std::pair{K::empty, "empty"},
                      std::pair{K::recoveryRequired, "recoveryRequired"},
                      std::pair{K::newerVersionRequired, "newerVersionRequired"}};
}

// The condition a workspace store keeps after restoring; the last two block persistence and sync.
enum class WorkspaceRecoveryCondition {
    recoveredLastKnownGood,
    recoveryRequired,
    newerVersionRequired
};

constexpr auto enumNames(WorkspaceRecoveryCondition) {
    using C = WorkspaceRecoveryCondition;
    return std::array{std::pair{C::recoveredLastKnownGood, "recoveredLastKnownGood"},
                      std::pair{C::recoveryRequired, "recoveryRequired"},
                      std::pair{C::newerVersionRequired, "newerVersionRequired"}};
}

bool blocksPersistence(WorkspaceRecoveryCondition condition);
// The code written to the session ledger: "cache_lkg_recovered", ...
std::string_view sessionLedgerCode(WorkspaceRecoveryCondition condition);

enum class WorkspaceStateRepositoryFailure {
    writeVerificationFailed,
    sealingFailed,
    restorationFailed,
    invalidState,
    recoveryBlocked,
};

constexpr auto enumNames(WorkspaceStateRepositoryFailure) {
    using F = WorkspaceStateRepositoryFailure;
    return std::array{std::pair{F::writeVerificationFailed, "writeVerificationFailed"},
                      std::pair{F::sealingFailed, "sealingFailed"},
                      std::pair{F::restorationFailed, "restorationFailed"},
                      std::pair{F::invalidState, "invalidState"},
                      std::pair{F::recoveryBlocked, "recoveryBlocked"}};
}

class WorkspaceStateRepositoryError : public Error {
  public:
    explicit WorkspaceStateRepositoryError(WorkspaceStateRepositoryFailure kind);
    WorkspaceStateRepositoryFailure kind() const noexcept { return kind_; }

  private:
    WorkspaceStateRepositoryFailure kind_;
};

// Where a workspace store keeps its encoded persisted state. Called from one thread at a time:
// the store loads on the main thread while it is built; afterwards only its writer thread saves
// and removes. Whoever else touches the repository flushes the store's writer first.
class WorkspaceStateRepository {
  public:
    virtual ~WorkspaceStateRepository() = default;

    virtual std::optional<Bytes> loadState() = 0;
    // Default: stored bytes are `current`, nothing stored is `empty`.
    virtual WorkspaceStateLoadOutcome loadStateWithRecovery();
    // Throws WorkspaceStateRepositoryError (and, for the encrypted cache, the byte store's
    // replacement error).
    virtual void saveState(ByteView bytes) = 0;
    // Never fails.
    virtual void removeState() = 0;
};

struct VelnorWorkspacePersistence {
    // The one global, unencrypted record of builds without workspace tenancy: what the legacy
    // quarantine seals away at the session's bootstrap. Nothing of this build saves under it.
    static constexpr const char* stateKey = "VelnorWorkspace.persisted-state.v1";
    static constexpr const char* legacyMigrationCompletedKey =
        "VelnorWorkspace.legacy-migration-completed.v1";
    // The launch's own workspace (the fixture workspace and the local demo) keeps its record
    // here, out of the quarantine's way.
    static constexpr const char* launchStateKey = "VelnorWorkspace.launch-workspace-state.v1";
};

// Names of the earlier build's preferences. Linux never had that build, so its domain is only
// ever absent here; the names keep the migration complete and testable.
struct LegacyWorkspacePersistenceCompatibility {
    static constexpr const char* applicationDomain = "app.dravik.workspace";
    static constexpr const char* stateKey = "DravikWorkspace.persisted-state.v1";
};

// Bytes under one key of a user-defaults suite, never looked inside (the store judges them);
// every save is read back and undone when it does not read back as written.
class UserDefaultsWorkspaceStateRepository final : public WorkspaceStateRepository {
  public:
    using Readback = std::function<std::optional<Bytes>()>;

    UserDefaultsWorkspaceStateRepository(std::shared_ptr<UserDefaults> userDefaults,
                                         std::string persistenceKey);

    // The launch workspace's repository, over the launch state key. Runs the one-time legacy
    // migration first when asked. When `adoptsGlobalRecord` (a build that shows the launch
    // workspace), a record that earlier builds kept under the global state key is the launch
    // workspace's own: it moves to the launch key, once, unless that key already holds one.
    static std::shared_ptr<UserDefaultsWorkspaceStateRepository> applicationDefault(
        std::shared_ptr<UserDefaults> currentUserDefaults,
        std::shared_ptr<UserDefaults> legacyUserDefaults, bool includeLegacyMigration,
        bool adoptsGlobalRecord = true);

    std::optional<Bytes> loadState() override;
    void saveState(ByteView bytes) override;
    void removeState() override;

    // Tests replace the read-back to show how failed writes are handled.
    void setVerificationReadback(Readback readback) { verificationReadback_ = std::move(readback); }

  private:
    std::shared_ptr<UserDefaults> userDefaults_;
    std::string persistenceKey_;
    Readback verificationReadback_;
};

// Bytes in memory; safe from any thread.
class InMemoryWorkspaceStateRepository final : public WorkspaceStateRepository {
  public:
    explicit InMemoryWorkspaceStateRepository(std::optional<Bytes> state = std::nullopt)
        : state_(std::move(state)) {}

    std::optional<Bytes> loadState() override;
    WorkspaceStateLoadOutcome loadStateWithRecovery() override;
    void saveState(ByteView bytes) override;
    void removeState() override;

  private:
    std::mutex lock_;
    std::optional<Bytes> state_;
};

// Copies a valid state of the earlier build once per installation, before the first store is
// built. Never touches the earlier build's preferences.
struct LegacyWorkspaceStateMigrator {
    std::shared_ptr<UserDefaults> currentUserDefaults;
    std::shared_ptr<UserDefaults> legacyUserDefaults;  // absent: nothing to migrate from

    // True when it copied a legacy state.
    bool migrateIfNeeded() const;
};

}  // namespace velnor
