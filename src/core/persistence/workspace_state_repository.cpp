#include "core/persistence/workspace_state_repository.h"

#include <algorithm>

#include "core/foundation/log.h"
#include "core/models/persisted_workspace_state.h"

namespace velnor {

bool blocksPersistence(WorkspaceRecoveryCondition condition) {
    return condition != WorkspaceRecoveryCondition::recoveredLastKnownGood;
}

std::string_view sessionLedgerCode(WorkspaceRecoveryCondition condition) {
    switch (condition) {
        case WorkspaceRecoveryCondition::recoveredLastKnownGood:
            return "cache_lkg_recovered";
        case WorkspaceRecoveryCondition::recoveryRequired:
            return "cache_recovery_required";
        case WorkspaceRecoveryCondition::newerVersionRequired:
            return "cache_newer_version";
    }
    return {};
}

WorkspaceStateRepositoryError::WorkspaceStateRepositoryError(WorkspaceStateRepositoryFailure kind)
    : Error(std::string(enumName(kind)), "The workspace could not be saved."), kind_(kind) {}

WorkspaceStateLoadOutcome WorkspaceStateRepository::loadStateWithRecovery() {
    if (auto bytes = loadState())
        return WorkspaceStateLoadOutcome::current(std::move(*bytes));
    return WorkspaceStateLoadOutcome::empty();
}

UserDefaultsWorkspaceStateRepository::UserDefaultsWorkspaceStateRepository(
    std::shared_ptr<UserDefaults> userDefaults, std::string persistenceKey)
    : userDefaults_(std::move(userDefaults)), persistenceKey_(std::move(persistenceKey)) {
    verificationReadback_ = [defaults = userDefaults_, key = persistenceKey_] {
        return defaults->data(key);
    };
}

namespace {

// Moves the global record to the launch key: written, read back, and only then removed, so a
// failure on the way leaves it where it was (and the launch opens without it).
void adoptGlobalRecord(UserDefaults& defaults) {
    try {
        if (defaults.contains(VelnorWorkspacePersistence::launchStateKey))
            return;
        // Whatever it holds, damage too: the store judges it as it would have under the old key.
        const auto record = defaults.value(VelnorWorkspacePersistence::stateKey);
        if (!record)
            return;
        defaults.setValue(VelnorWorkspacePersistence::launchStateKey, *record);
        if (defaults.value(VelnorWorkspacePersistence::launchStateKey) == record)
            defaults.removeValue(VelnorWorkspacePersistence::stateKey);
    } catch (const std::exception& error) {
        log::warning("workspace", "the saved workspace stays under its old key: {}", error.what());
    }
}

}  // namespace

std::shared_ptr<UserDefaultsWorkspaceStateRepository>
UserDefaultsWorkspaceStateRepository::applicationDefault(
    std::shared_ptr<UserDefaults> currentUserDefaults,
    std::shared_ptr<UserDefaults> legacyUserDefaults, bool includeLegacyMigration,
    bool adoptsGlobalRecord) {
    auto repository = std::make_shared<UserDefaultsWorkspaceStateRepository>(
        currentUserDefaults, VelnorWorkspacePersistence::launchStateKey);
    if (includeLegacyMigration)
        LegacyWorkspaceStateMigrator{currentUserDefaults, std::move(legacyUserDefaults)}
            .migrateIfNeeded();
    if (adoptsGlobalRecord)
        adoptGlobalRecord(*currentUserDefaults);
    return repository;
}

std::optional<Bytes> UserDefaultsWorkspaceStateRepository::loadState() {
    return userDefaults_->data(persistenceKey_);
}

void UserDefaultsWorkspaceStateRepository::saveState(ByteView bytes) {
    const auto previous = userDefaults_->data(persistenceKey_);
    bool written = true;
    try {
        userDefaults_->setData(persistenceKey_, bytes);
    } catch (const UserDefaultsError& e) {
        // The suite may hold the new value in memory while the disk does not (a full disk): a
        // read-back would find it there, so a write the suite reports as failed is failed.
        log::error("workspace", "saving the workspace failed: {}", e.detail());
        written = false;
    }
    if (written) {
        const auto readBack = verificationReadback_();
        if (readBack && std::ranges::equal(*readBack, bytes))
            return;
    }

    try {
        if (previous)
            userDefaults_->setData(persistenceKey_, *previous);
        else
            userDefaults_->removeValue(persistenceKey_);
    } catch (const UserDefaultsError&) {
    }
    if (userDefaults_->data(persistenceKey_) == previous)
        throw WorkspaceStateRepositoryError(
            WorkspaceStateRepositoryFailure::writeVerificationFailed);
    throw WorkspaceStateRepositoryError(WorkspaceStateRepositoryFailure::restorationFailed);
}

void UserDefaultsWorkspaceStateRepository::removeState() {
    try {
        userDefaults_->removeValue(persistenceKey_);
    } catch (const UserDefaultsError&) {
    }
}

std::optional<Bytes> InMemoryWorkspaceStateRepository::loadState() {
    std::lock_guard guard(lock_);
    return state_;
}

WorkspaceStateLoadOutcome InMemoryWorkspaceStateRepository::loadStateWithRecovery() {
    std::lock_guard guard(lock_);
    if (state_)
        return WorkspaceStateLoadOutcome::current(*state_);
    return WorkspaceStateLoadOutcome::empty();
}

void InMemoryWorkspaceStateRepository::saveState(ByteView bytes) {
    std::lock_guard guard(lock_);
    state_ = Bytes(bytes.begin(), bytes.end());
}

void InMemoryWorkspaceStateRepository::removeState() {
    std::lock_guard guard(lock_);
    state_.reset();
}

bool LegacyWorkspaceStateMigrator::migrateIfNeeded() const {
    auto& current = *currentUserDefaults;
    if (current.boolean(VelnorWorkspacePersistence::legacyMigrationCompletedKey) == true)
        return false;
    // Marked first, so the migration is attempted at most once whatever happens next.
    try {
        current.setBoolean(VelnorWorkspacePersistence::legacyMigrationCompletedKey, true);
    } catch (const UserDefaultsError&) {
    }
    // A current state is never replaced, whatever it holds (damage too); asked without decoding
    // its megabytes.
    if (current.contains(VelnorWorkspacePersistence::stateKey))
        return false;
    if (!legacyUserDefaults)
        return false;
    const auto legacy = legacyUserDefaults->data(LegacyWorkspacePersistenceCompatibility::stateKey);
    if (!legacy || !PersistedWorkspaceStateValidator::decodeValidVersionOne(*legacy))
        return false;
    try {
        current.setData(VelnorWorkspacePersistence::stateKey, *legacy);
    } catch (const UserDefaultsError&) {
        return false;
    }
    return true;
}

}  // namespace velnor
