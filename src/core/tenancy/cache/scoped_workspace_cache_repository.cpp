/*
 * Keeps one sealed workspace state per user and workspace in up to three records: the current
 * state, its last-known-good copy and a rejected envelope held as evidence. Loads and saves both
 * start in `inspect`, which opens a record and sorts it into a kind, and that kind decides whether
 * the record may be used, repaired or overwritten. Every write seals the plaintext, opens the
 * result again and then replaces the record through the byte store. The factory at the end derives
 * the names and keys a repository needs and purges caches, postponing a user's purge while the
 * install key is unavailable.
 */
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"

#include <algorithm>

#include "core/models/persisted_workspace_state.h"
#include "core/platform/crypto/aes_gcm.h"

namespace velnor {

namespace {

using Kind = ScopedWorkspaceCacheRepository::RecordInspection::Kind;
using Classification = PersistedWorkspaceStateValidator::Classification;
using Failure = WorkspaceStateRepositoryFailure;

// Each record type goes into the associated data its envelope is sealed with, so `inspect` must
// get the type that belongs to the path it reads.
constexpr std::string_view kState = "state";
constexpr std::string_view kLastKnownGood = "state-lkg";
constexpr std::string_view kRejected = "state-rejected";

bool sameBytes(ByteView a, ByteView b) {
    // A store may hand back the very buffer it was given: a multi-megabyte record needs no
    // comparison with itself.
    if (a.data() == b.data() && a.size() == b.size())
        return true;
    return std::ranges::equal(a, b);
}

}  // namespace

// The master key serves only to derive the workspace key and is not kept in the repository.
ScopedWorkspaceCacheRepository::ScopedWorkspaceCacheRepository(
    std::string pseudonym, TenantID<WorkspaceScope> workspaceID, const SymmetricKey& masterKey,
    std::shared_ptr<TenantCacheByteStore> byteStore, TenantCacheSealer sealer)
    : pseudonym_(std::move(pseudonym)),
      workspaceID_(workspaceID),
      byteStore_(std::move(byteStore)),
      key_(TenantCacheCrypto::workspaceKey(masterKey, workspaceID)),
      sealer_(std::move(sealer)) {}

// The folders nest as pseudonym, then workspace, then file, which lets the factory purge one
// workspace or a whole user by removing a single directory.
TenantCachePath ScopedWorkspaceCacheRepository::recordPath(const char* fileName) const {
    return {pseudonym_, workspaceID_.description(), fileName};
}

std::string ScopedWorkspaceCacheRepository::aad(std::string_view recordType) const {
    return TenantCacheCrypto::aad(pseudonym_, workspaceID_, recordType);
}

ScopedWorkspaceCacheRepository::RecordInspection ScopedWorkspaceCacheRepository::inspect(
    const TenantCachePath& path, std::string_view recordType, ByteView knownValid) const {
    auto stored = byteStore_->read(path);
    // A read gives nothing both for an absent record and for one that could not be read. The
    // difference matters: a missing record may be created, while an unreadable one blocks loading
    // and saving because it may still hold good data.
    if (!stored)
        return {byteStore_->exists(path) ? Kind::unreadable : Kind::missing, {}};
    Bytes plaintext;
    try {
        plaintext = TenantCacheCrypto::open(*stored, key_, asBytes(aad(recordType)));
    } catch (const std::exception&) {
        // An envelope that does not open is returned as stored, so that it can be preserved
        // unchanged.
        return {Kind::rejected, std::move(*stored)};
    }
    // Must come after the open: the identity proves nothing until the envelope has authenticated,
    // and `identityOf` relies on its length. This path and the next leave `decoded` empty, so
    // callers must cope with a valid record that has none.
    if (isKnownValid(*stored))
        return {Kind::valid, std::move(plaintext)};
    if (!knownValid.empty() && sameBytes(plaintext, knownValid)) {
        rememberValid(*stored);
        return {Kind::valid, std::move(plaintext)};
    }
    // Decoding comes first because its result can be handed to the caller. Classification runs
    // only when decoding gives nothing, to tell a newer format from an invalid state.
    if (auto record = PersistedWorkspaceStateValidator::decodeValidVersionOne(plaintext)) {
        rememberValid(*stored);
        return {Kind::valid, std::move(plaintext),
                std::make_shared<PersistedWorkspaceState>(std::move(*record))};
    }
    switch (PersistedWorkspaceStateValidator::classify(plaintext)) {
        case Classification::validVersionOne:
            rememberValid(*stored);
            return {Kind::valid, std::move(plaintext)};
        // Kept apart from `rejected` so that a newer state is neither replaced by the
        // last-known-good copy nor overwritten by a save.
        case Classification::newerVersionRequired:
            return {Kind::newerVersion, {}};
        case Classification::invalid:
            break;
    }
    return {Kind::rejected, std::move(*stored)};
}

ScopedWorkspaceCacheRepository::EnvelopeIdentity ScopedWorkspaceCacheRepository::identityOf(
    ByteView envelope) {
    // Only envelopes that opened get here, so both parts are there: 0x01 ‖ nonce ‖ … ‖ tag.
    constexpr std::size_t nonceSize = aes_gcm::nonceSize;
    // Byte 0 is skipped because it is the same in all these envelopes. With a 12-byte nonce and a
    // 16-byte tag, for example, bytes 1 to 12 and the last 16 give a 28-byte identity.
    EnvelopeIdentity identity;
    std::ranges::copy(envelope.subspan(1, nonceSize), identity.begin());
    std::ranges::copy(envelope.last(aes_gcm::tagSize), identity.begin() + nonceSize);
    return identity;
}

bool ScopedWorkspaceCacheRepository::isKnownValid(ByteView envelope) const {
    return std::ranges::find(knownValidEnvelopes_, identityOf(envelope)) !=
           knownValidEnvelopes_.end();
}

void ScopedWorkspaceCacheRepository::rememberValid(ByteView envelope) const {
    const auto identity = identityOf(envelope);
    if (std::ranges::find(knownValidEnvelopes_, identity) != knownValidEnvelopes_.end())
        return;
    // A save makes two (current and last-known-good); a few more cover a recovery.
    constexpr std::size_t remembered = 6;
    // The oldest entry goes first: a seventh distinct identity pushes out the first. Forgetting
    // one costs only another decode at the next inspection.
    if (knownValidEnvelopes_.size() == remembered)
        knownValidEnvelopes_.erase(knownValidEnvelopes_.begin());
    knownValidEnvelopes_.push_back(identity);
}

Bytes ScopedWorkspaceCacheRepository::makeVerifiedEnvelope(ByteView plaintext,
                                                           const std::string& aad) const {
    Bytes envelope;
    try {
        // The sealer can be replaced but the check below uses `TenantCacheCrypto::open`, so a
        // custom sealer must produce envelopes in that same format.
        envelope = sealer_(plaintext, key_, asBytes(aad));
    } catch (const std::exception&) {
        throw WorkspaceStateRepositoryError(Failure::sealingFailed);
    }
    try {
        if (sameBytes(TenantCacheCrypto::open(envelope, key_, asBytes(aad)), plaintext))
            return envelope;
    } catch (const std::exception&) {
    }
    // Reached both when the envelope does not open and when it opens to other bytes.
    throw WorkspaceStateRepositoryError(Failure::writeVerificationFailed);
}

// The caller must already have found `plaintext` valid. Nothing is checked here, and a remembered
// envelope skips validation in later inspections.
Bytes ScopedWorkspaceCacheRepository::makeVerifiedStateEnvelope(ByteView plaintext,
                                                                const std::string& aad) const {
    auto envelope = makeVerifiedEnvelope(plaintext, aad);
    rememberValid(envelope);
    return envelope;
}

void ScopedWorkspaceCacheRepository::replaceVerified(const Bytes& envelope,
                                                     const TenantCachePath& path) {
    // `envelope` was opened to `plaintext` once and the plaintext classified before sealing.
    // Opening and classifying are deterministic, so a candidate equal to the envelope byte for
    // byte opens and classifies the same: comparing the bytes is the whole check.
    byteStore_->replace(envelope, path,
                        [&](ByteView candidate) { return sameBytes(candidate, envelope); });
}

// Writes only where the copy is missing or rejected. A valid copy stays even if it differs from
// the current state: after saving A and then B, the copy holds A and a load leaves it so.
void ScopedWorkspaceCacheRepository::repairLastKnownGood(ByteView plaintext) {
    const auto lkg = inspect(lkgPath(), kLastKnownGood, plaintext);
    if (lkg.kind != Kind::missing && lkg.kind != Kind::rejected)
        return;
    try {
        const auto lkgAad = aad(kLastKnownGood);
        replaceVerified(makeVerifiedStateEnvelope(plaintext, lkgAad), lkgPath());
    } catch (const std::exception&) {
        // A missing copy is repaired again on the next load.
    }
}

// Seals the whole rejected envelope as if it were plaintext, so opening this record yields the
// original envelope, byte for byte. False tells the caller that the current record must not be
// replaced.
bool ScopedWorkspaceCacheRepository::preserveRejected(ByteView envelope) {
    try {
        const auto rejectedAad = aad(kRejected);
        replaceVerified(makeVerifiedEnvelope(envelope, rejectedAad), rejectedPath());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ScopedWorkspaceCacheRepository::restoreCurrent(ByteView plaintext) {
    try {
        const auto stateAad = aad(kState);
        replaceVerified(makeVerifiedStateEnvelope(plaintext, stateAad), statePath());
    } catch (const std::exception&) {
        return false;
    }
    // Reads the record back from the store, since a load may report a recovery only if the
    // restored state is really there.
    const auto restored = inspect(statePath(), kState, plaintext);
    return restored.kind == Kind::valid && sameBytes(restored.bytes, plaintext);
}

// Empty, newer version and recovery required all come out as nothing here. Like the call it wraps,
// this can write records while loading.
std::optional<Bytes> ScopedWorkspaceCacheRepository::loadState() {
    auto outcome = loadStateWithRecovery();
    if (outcome.kind == WorkspaceStateLoadOutcome::Kind::current ||
        outcome.kind == WorkspaceStateLoadOutcome::Kind::recoveredLastKnownGood)
        return std::move(outcome.bytes);
    return std::nullopt;
}

WorkspaceStateLoadOutcome ScopedWorkspaceCacheRepository::loadStateWithRecovery() {
    auto current = inspect(statePath(), kState);
    if (current.kind == Kind::valid) {
        repairLastKnownGood(current.bytes);
        auto outcome = WorkspaceStateLoadOutcome::current(std::move(current.bytes));
        outcome.decoded = std::move(current.decoded);
        return outcome;
    }
    if (current.kind == Kind::newerVersion)
        return WorkspaceStateLoadOutcome::newerVersionRequired();

    auto lkg = inspect(lkgPath(), kLastKnownGood);
    // Empty is reported only when all three records are missing. A leftover rejected record shows
    // that there was a state once, so that case asks for recovery.
    if (lkg.kind != Kind::valid) {
        if (current.kind == Kind::missing && lkg.kind == Kind::missing &&
            !byteStore_->exists(rejectedPath()))
            return WorkspaceStateLoadOutcome::empty();
        return WorkspaceStateLoadOutcome::recoveryRequired();
    }
    switch (current.kind) {
        case Kind::missing:
            break;
        case Kind::rejected:
            // The evidence must be stored before `restoreCurrent` overwrites the only other copy.
            // An envelope of exactly 8388608 bytes is still preserved; one byte more stops the
            // recovery with the current record untouched.
            if (current.bytes.size() > maximumRejectedEnvelopeBytes ||
                !preserveRejected(current.bytes))
                return WorkspaceStateLoadOutcome::recoveryRequired();
            break;
        default:  // unreadable: it may still be good, so it is not replaced
            return WorkspaceStateLoadOutcome::recoveryRequired();
    }
    if (!restoreCurrent(lkg.bytes))
        return WorkspaceStateLoadOutcome::recoveryRequired();
    auto outcome = WorkspaceStateLoadOutcome::recoveredLastKnownGood(std::move(lkg.bytes));
    outcome.decoded = std::move(lkg.decoded);
    return outcome;
}

void ScopedWorkspaceCacheRepository::saveState(ByteView data) {
    auto current = inspect(statePath(), kState);
    current.decoded.reset();  // only its bytes are kept, and a large record is not held twice
    // Saving the state that is already current needs no second check.
    const bool unchanged = current.kind == Kind::valid && sameBytes(current.bytes, data);
    if (!unchanged &&
        PersistedWorkspaceStateValidator::classify(data) != Classification::validVersionOne)
        throw WorkspaceStateRepositoryError(Failure::invalidState);

    // The state that will become the last-known-good copy.
    Bytes keep;
    if (current.kind == Kind::valid) {
        keep = std::move(current.bytes);
    } else if (current.kind == Kind::missing &&
               inspect(lkgPath(), kLastKnownGood).kind == Kind::missing &&
               !byteStore_->exists(rejectedPath())) {
        keep.assign(data.begin(), data.end());  // the first save
    } else {
        // A rejected, unreadable or newer current record ends here, as does a missing one beside
        // any other record. Loading has to settle those first, or the save would destroy what
        // could be recovered.
        throw WorkspaceStateRepositoryError(Failure::recoveryBlocked);
    }

    const auto lkgAad = aad(kLastKnownGood);
    const auto stateAad = aad(kState);
    // Both envelopes are made before either record is touched, so a sealing failure changes
    // nothing on disk. The copy is then written first: saving C over B stores B as the copy, then
    // C as current, and stopping in between leaves B in both.
    const Bytes lkgEnvelope = makeVerifiedStateEnvelope(keep, lkgAad);
    const Bytes stateEnvelope = makeVerifiedStateEnvelope(data, stateAad);
    replaceVerified(lkgEnvelope, lkgPath());
    replaceVerified(stateEnvelope, statePath());
}

void ScopedWorkspaceCacheRepository::removeState() {
    byteStore_->remove(statePath());
    byteStore_->remove(lkgPath());
    // The evidence has to go too, since a leftover one would make the next load ask for recovery
    // and the next save fail.
    byteStore_->remove(rejectedPath());
}

// ---- factory ----------------------------------------------------------------------------------

WorkspaceCacheFactory::WorkspaceCacheFactory(std::shared_ptr<TenantCacheKeyStore> keyStore,
                                             std::shared_ptr<TenantCacheByteStore> byteStore,
                                             std::shared_ptr<UserDefaults> markers,
                                             std::function<void()> purgeRecorder)
    : keyStore_(std::move(keyStore)),
      byteStore_(std::move(byteStore)),
      markers_(std::move(markers)),
      purgeRecorder_(std::move(purgeRecorder)) {}

std::optional<std::string> WorkspaceCacheFactory::pseudonym(
    const TenantID<UserScope>& userID) const {
    const auto installKey = keyStore_->installHMACKey();
    if (!installKey)
        return std::nullopt;
    return TenantCachePseudonym::pseudonym(userID, *installKey);
}

std::shared_ptr<ScopedWorkspaceCacheRepository> WorkspaceCacheFactory::makeRepository(
    const TenantID<UserScope>& userID, const TenantID<WorkspaceScope>& workspaceID) const {
    auto name = pseudonym(userID);
    if (!name)
        return nullptr;
    const auto master = keyStore_->masterKey(*name);
    if (!master)
        return nullptr;
    return std::make_shared<ScopedWorkspaceCacheRepository>(std::move(*name), workspaceID, *master,
                                                            byteStore_);
}

// The master key stays, because the user's other workspaces derive their keys from it.
void WorkspaceCacheFactory::purgeWorkspace(const TenantID<UserScope>& userID,
                                           const TenantID<WorkspaceScope>& workspaceID) const {
    if (auto name = pseudonym(userID))
        byteStore_->removeDirectory({*name, workspaceID.description()});
}

void WorkspaceCacheFactory::purgeUser(const std::string& name) const {
    // With the key removed first, files left behind by an interrupted purge have already lost the
    // key they depend on.
    keyStore_->removeMasterKey(name);
    byteStore_->removeDirectory({name});
}

bool WorkspaceCacheFactory::purgeAll(const TenantID<UserScope>& userID) const {
    // Runs before the pseudonym is known, so a postponed purge is recorded as well; the later
    // retry does not record it again.
    if (purgeRecorder_)
        purgeRecorder_();
    if (auto name = pseudonym(userID)) {
        purgeUser(*name);
        return true;
    }
    rememberPendingPurge(userID);
    return false;
}

void WorkspaceCacheFactory::rememberPendingPurge(const TenantID<UserScope>& userID) const {
    if (!markers_)
        return;
    try {
        Json pending = markers_->value(purgePendingKey).value_or(Json::array());
        if (!pending.is_array())
            pending = Json::array();
        // The plain identifier is stored because the pseudonym cannot be computed without the
        // install key. Repeated requests add one entry: `u1`, `u2`, `u1` leaves two.
        const std::string id = userID.description();
        if (std::ranges::find(pending, Json(id)) == pending.end())
            pending.push_back(id);
        markers_->setValue(purgePendingKey, pending);
    } catch (const UserDefaultsError&) {
    }
}

void WorkspaceCacheFactory::retryPendingPurges() const {
    if (!markers_)
        return;
    const auto pending = markers_->value(purgePendingKey);
    if (!pending || !pending->is_array() || pending->empty())
        return;
    // Without the key the list stays as it is for a later launch.
    const auto installKey = keyStore_->installHMACKey();
    if (!installKey)
        return;
    for (const auto& entry : *pending) {
        if (!entry.is_string())
            continue;
        if (auto userID = TenantID<UserScope>::parse(entry.get<std::string>()))
            purgeUser(TenantCachePseudonym::pseudonym(*userID, *installKey));
    }
    try {
        // The list is dropped as a whole after the loop, including entries that were not strings
        // or did not parse.
        markers_->removeValue(purgePendingKey);
    } catch (const UserDefaultsError&) {
    }
}

}  // namespace velnor
