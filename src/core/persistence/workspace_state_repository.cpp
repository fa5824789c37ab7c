#include "core/persistence/workspace_state_repository.h"

#include <algorithm>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/models/persisted_workspace_state.h"
#include "core/platform/storage/json_file_user_defaults.h"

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

// The settings file's own suite; nothing for one without a file (in memory, in tests).
JsonFileUserDefaults* settingsFile(UserDefaults& defaults) {
    return dynamic_cast<JsonFileUserDefaults*>(&defaults);
}

// Ends the hold applicationDefault put on the suite's writes, writing what it held.
void releaseHeldWrites(UserDefaults& defaults) {
    auto* file = settingsFile(defaults);
    if (!file)
        return;
    try {
        file->releaseHeldWrites();
    } catch (const UserDefaultsError& e) {
        log::error("workspace", "settings changed during the launch were not saved: {}",
                   e.detail());
    }
}

// Whether a stored value's first bytes already show that it holds no record: a record, of this
// version or a newer one, is a JSON object.
bool headIsNoRecord(const std::optional<Bytes>& head) {
    if (!head)
        return true;  // not Base64 text
    for (const std::uint8_t byte : *head) {
        if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r')
            continue;
        // A byte-order mark is left to the whole decode to judge.
        return byte != '{' && byte != 0xEF;
    }
    return false;  // nothing to judge by yet
}

// Moves the global record to the launch key: written, read back, and only then removed, so a
// failure on the way leaves it where it was (and the launch opens without it).
void adoptGlobalRecord(UserDefaults& defaults) {
    try {
        if (defaults.contains(VelnorWorkspacePersistence::launchStateKey))
            return;
        // Whatever it holds, damage too: the launch's load judges it as it judged it before.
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
    // Held from here until the load is finished (finishLoad, or the first save or removal): on
    // a settings file whose saved workspace is megabytes of damage, every small setting the
    // launch changes (the migration's mark first) would otherwise write all of it out again on
    // the launch's thread, before that value is kept aside and the file is small again.
    if (auto* file = settingsFile(*currentUserDefaults))
        file->holdWrites();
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

WorkspaceStateLoadOutcome UserDefaultsWorkspaceStateRepository::loadStateWithRecovery() {
    using Classification = PersistedWorkspaceStateValidator::Classification;
    // Damage is mostly plain from the first bytes: decoding megabytes of it on the launch's
    // thread only to find no record in them would hold the window back.
    constexpr std::size_t kHead = 48;
    if (const auto* file = settingsFile(*userDefaults_);
        file && file->contains(persistenceKey_) &&
        headIsNoRecord(file->dataHead(persistenceKey_, kHead))) {
        damagedValuePending_ = true;
        return WorkspaceStateLoadOutcome::recoveryRequired();
    }
    if (auto bytes = userDefaults_->data(persistenceKey_)) {
        if (auto record = PersistedWorkspaceStateValidator::decodeValidVersionOne(*bytes)) {
            auto outcome = WorkspaceStateLoadOutcome::current(std::move(*bytes));
            outcome.decoded = std::make_shared<PersistedWorkspaceState>(std::move(*record));
            return outcome;
        }
        switch (PersistedWorkspaceStateValidator::classify(*bytes)) {
            case Classification::validVersionOne:
                return WorkspaceStateLoadOutcome::current(std::move(*bytes));
            case Classification::newerVersionRequired:
                // A newer build reads it; the blocked store never writes over it.
                return WorkspaceStateLoadOutcome::newerVersionRequired();
            case Classification::invalid:
                break;
        }
    }
    if (!userDefaults_->contains(persistenceKey_))
        return WorkspaceStateLoadOutcome::empty();
    // Kept aside later, on the writer's thread: copying and writing out a damaged value of
    // megabytes here would hold the window back.
    damagedValuePending_ = true;
    return WorkspaceStateLoadOutcome::recoveryRequired();
}

std::string UserDefaultsWorkspaceStateRepository::keptAsideKey(int n) const {
    return persistenceKey_ + ".corrupt-" + std::to_string(n);
}

bool UserDefaultsWorkspaceStateRepository::keepDamagedValueAside() {
    if (!damagedValuePending_)
        return true;
    try {
        if (const auto keptAt = userDefaults_->keepValueAside(persistenceKey_, persistenceKey_))
            log::warning("workspace", "saved workspace is damaged; it is kept at {}",
                         keptAt->string());
        damagedValuePending_ = false;
        return true;
    } catch (...) {
        log::error("workspace", "damaged saved workspace could not be kept aside ({})",
                   describeCurrentException());
        return false;
    }
}

void UserDefaultsWorkspaceStateRepository::finishLoad() {
    keepDamagedValueAside();
    for (int n = 1; n <= maximumKeptAside; ++n) {
        try {
            if (const auto keptAt = userDefaults_->keepValueAside(keptAsideKey(n), persistenceKey_))
                log::info("workspace", "a damaged workspace kept in the settings is now at {}",
                          keptAt->string());
        } catch (...) {
            log::warning("workspace", "{} stays in the settings ({})", keptAsideKey(n),
                         describeCurrentException());
        }
    }
    // Whatever the launch changed meanwhile goes into the file now, which no longer carries the
    // damaged value where it could be kept aside.
    releaseHeldWrites(*userDefaults_);
}

void UserDefaultsWorkspaceStateRepository::saveState(ByteView bytes) {
    // The damaged value is not written over before it is kept: the save waits for a later try.
    const bool kept = keepDamagedValueAside();
    // A held save would read back from memory as written while the disk has none of it.
    releaseHeldWrites(*userDefaults_);
    if (!kept)
        throw WorkspaceStateRepositoryError(
            WorkspaceStateRepositoryFailure::writeVerificationFailed);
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
    const bool kept = keepDamagedValueAside();
    releaseHeldWrites(*userDefaults_);
    if (!kept)
        return;  // a damaged value that could not be kept aside stays where it is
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
