/*
 * Moves the old workspace state out of user defaults into a sealed blob in the byte store, in
 * steps that can be resumed. `quarantineIfNeeded` takes the transaction lock and `dispatch` picks
 * a route from what it finds: the source, a pending marker, a tombstone or only the destination.
 * The order is destination, marker, removal of the source, tombstone, removal of the marker, with
 * each step confirmed by reading back. A `pending` outcome means a step did not go through;
 * `failed` means an invalid ID, an oversized source or stored data that disagree.
 */
#include "core/tenancy/cache/legacy_data_quarantine.h"

#include <algorithm>
#include <mutex>

#include "core/diagnostics/session_ledger.h"
#include "core/models/persisted_workspace_state.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/json/json_support.h"

namespace velnor {

namespace {

using Reason = LegacyQuarantineReason;
using Outcome = LegacyQuarantineOutcome;

constexpr std::string_view kEmptyTombstone = "empty";

// `n` is the plaintext size and `d` tells whether it decodes as a valid version one state; both
// may be left out.
Outcome pending(Reason reason, std::optional<std::int64_t> n = std::nullopt,
                std::optional<bool> d = std::nullopt) {
    return Outcome::pending({reason, n, d});
}

Outcome failed(Reason reason, std::optional<std::int64_t> n = std::nullopt,
               std::optional<bool> d = std::nullopt) {
    return Outcome::failed({reason, n, d});
}

// Passed to both sealing and opening, which ties an envelope to its migration ID. Changing this
// text would stop existing envelopes from opening.
std::string quarantineAad(std::string_view id) {
    return "quarantine|v1|" + std::string(id);
}

// `acceptedMarker` takes only 64 lower-case hex digits, so the digest has to keep that form.
std::string digestHex(ByteView bytes) {
    return hexEncode(sha256(bytes), false);
}

bool decodesAsValidVersionOne(ByteView bytes) {
    return PersistedWorkspaceStateValidator::decodeValidVersionOne(bytes).has_value();
}

bool sameBytes(ByteView a, ByteView b) {
    return std::ranges::equal(a, b);
}

// The verdict of the destination check, written by the byte store's validator.
class ValidationRecorder {
  public:
    // Keeps the first reason, since a later one may only follow from it.
    void record(Reason reason) {
        std::lock_guard guard(lock_);
        if (!reason_)
            reason_ = reason;
    }
    std::optional<Reason> reason() const {
        std::lock_guard guard(lock_);
        return reason_;
    }

  private:
    mutable std::mutex lock_;
    std::optional<Reason> reason_;
};

// Folds the store's failure kinds into the three reasons reported for the destination.
Reason reasonFor(TenantCacheReplacementFailure failure) {
    using F = TenantCacheReplacementFailure;
    switch (failure) {
        case F::directoryCreation:
        case F::temporaryWrite:
            return Reason::destinationWrite;
        case F::stagedReadback:
        case F::destinationReadback:
            return Reason::destinationReadback;
        case F::replacement:
        case F::restoration:
            return Reason::destinationReplacement;
    }
    return Reason::destinationWrite;
}

}  // namespace

// ---- user defaults seam ------------------------------------------------------------------------

std::optional<Bytes> UserDefaultsLegacyQuarantineStore::data(std::string_view key) const {
    // A value that cannot be read counts as absent, here and in `string`.
    try {
        return userDefaults_->data(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> UserDefaultsLegacyQuarantineStore::string(std::string_view key) const {
    try {
        return userDefaults_->string(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The quarantine ignores the results of the setters and of `remove`; it reads the value back and
// goes by that.
bool UserDefaultsLegacyQuarantineStore::setData(std::string_view key, ByteView value) {
    try {
        userDefaults_->setData(key, value);
        return true;
    } catch (const UserDefaultsError&) {
        return false;
    }
}

bool UserDefaultsLegacyQuarantineStore::setString(std::string_view key, std::string_view value) {
    try {
        userDefaults_->setString(key, value);
        return true;
    } catch (const UserDefaultsError&) {
        return false;
    }
}

bool UserDefaultsLegacyQuarantineStore::remove(std::string_view key) {
    try {
        userDefaults_->removeValue(key);
        return true;
    } catch (const UserDefaultsError&) {
        return false;
    }
}

// ---- quarantine --------------------------------------------------------------------------------

LegacyDataQuarantine::LegacyDataQuarantine(std::shared_ptr<UserDefaults> userDefaults,
                                           std::shared_ptr<TenantCacheByteStore> byteStore,
                                           std::shared_ptr<TenantCacheKeyStore> keyStore,
                                           std::function<void()> successRecorder)
    : LegacyDataQuarantine(
          std::make_shared<UserDefaultsLegacyQuarantineStore>(std::move(userDefaults)),
          std::move(byteStore), std::move(keyStore), TenantCacheCrypto::seal,
          TenantCacheCrypto::open,
          successRecorder
              ? std::move(successRecorder)
              : SessionLedger::wipeRecorder(SessionLedger::WipeKind::quarantineWritten)) {}

// Takes the store, sealer and opener as given. An empty `successRecorder` stays empty here, which
// is why `complete` tests it before the call.
LegacyDataQuarantine::LegacyDataQuarantine(
    std::shared_ptr<LegacyQuarantineDefaultsStoring> defaultsStore,
    std::shared_ptr<TenantCacheByteStore> byteStore, std::shared_ptr<TenantCacheKeyStore> keyStore,
    TenantCacheSealer sealer, TenantCacheOpener opener, std::function<void()> successRecorder)
    : defaults_(std::move(defaultsStore)),
      byteStore_(std::move(byteStore)),
      keyStore_(std::move(keyStore)),
      sealer_(std::move(sealer)),
      opener_(std::move(opener)),
      successRecorder_(std::move(successRecorder)) {}

// Accepts 1 to 64 lower-case letters, digits and hyphens with no hyphen at either end: "a-1"
// passes, "-a" does not. Neither "/" nor "." can occur, so an ID can be used as a file name as it
// stands.
bool LegacyDataQuarantine::isValidMigrationID(std::string_view id) {
    auto letterOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    return !id.empty() && id.size() <= 64 &&
           std::ranges::all_of(id, [&](char c) { return letterOrDigit(c) || c == '-'; }) &&
           letterOrDigit(id.front()) && letterOrDigit(id.back());
}

// The ID "a-1" is stored as "a-1.enc". The ID alone decides the place, so recovery can find the
// blob from a marker or tombstone.
TenantCachePath LegacyDataQuarantine::destination(std::string_view migrationID) {
    return {quarantineNamespace, "v1", std::string(migrationID) + ".enc"};
}

// Also true for the "empty" tombstone.
bool LegacyDataQuarantine::hasTombstone() const {
    return defaults_->string(tombstoneKey).has_value();
}

// `acceptedMarker` insists on exactly these five keys, so a field added here must be added there
// too.
Bytes LegacyDataQuarantine::encodeMarker(const Record& record) {
    // Json keeps its keys sorted, so the marker is written with sorted keys.
    const Json marker{{"byteCount", record.byteCount},
                      {"ciphertextSHA256", record.ciphertextSHA256},
                      {"decodedValidV1", record.decodedValidV1},
                      {"migrationID", record.migrationID},
                      {"version", record.version}};
    return toBytes(marker.dump());
}

std::optional<LegacyDataQuarantine::Record> LegacyDataQuarantine::acceptedMarker(
    const Bytes& markerData) {
    try {
        const Json j = parseJson(toString(markerData));
        // With the five required fields below, this count rules out unknown keys. A parse error, a
        // missing field or a wrong type ends in the catch as not accepted.
        if (!j.is_object() || j.size() != 5)
            return std::nullopt;
        Record record;
        record.byteCount = required<std::int64_t>(j, "byteCount");
        record.ciphertextSHA256 = required<std::string>(j, "ciphertextSHA256");
        record.decodedValidV1 = required<bool>(j, "decodedValidV1");
        record.migrationID = required<std::string>(j, "migrationID");
        record.version = required<std::int64_t>(j, "version");
        const auto& digest = record.ciphertextSHA256;
        const bool hexDigest = digest.size() == 64 && std::ranges::all_of(digest, [](char c) {
                                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                               });
        if (record.version != 1 || !isValidMigrationID(record.migrationID) ||
            record.byteCount < 0 || record.byteCount > maximumBytes || !hexDigest)
            return std::nullopt;
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

LegacyQuarantineOutcome LegacyDataQuarantine::quarantineIfNeeded() {
    const std::string requested = stableMigrationID;
    if (!isValidMigrationID(requested))
        return failed(Reason::inconsistentRecovery);
    // The body returns nothing, so the result is carried out through this variable. It stays empty
    // if the store never runs the body.
    std::optional<Outcome> outcome;
    try {
        // The lock spans the whole decision and move, so two runs cannot interleave their steps.
        // If another run holds it, nothing has been touched and the outcome is pending.
        byteStore_->withQuarantineTransactionLock([&] { outcome = dispatch(requested); });
    } catch (const TenantCacheTransactionLockError&) {
        return pending(Reason::lockUnavailable);
    }
    return outcome.value_or(pending(Reason::lockUnavailable));
}

// The source is looked at first because while it exists the move is not finished, whatever the
// other traces say. The marker comes before the tombstone because `complete` writes the tombstone
// while the marker is still there; finding both means that cleanup remains.
LegacyQuarantineOutcome LegacyDataQuarantine::dispatch(const std::string& requestedID) {
    if (auto source = defaults_->data(stateKey))
        return quarantineSource(*source, requestedID);
    if (auto marker = defaults_->data(pendingKey))
        return recoverFromPendingMarker(*marker);
    if (auto tombstone = defaults_->string(tombstoneKey)) {
        if (*tombstone == kEmptyTombstone || isValidMigrationID(*tombstone))
            return Outcome::alreadyQuarantined();
        return failed(Reason::inconsistentRecovery);
    }
    const auto target = destination(requestedID);
    if (auto stored = byteStore_->read(target))
        return recoverFromDestinationOnly(*stored, requestedID);
    // Something is there but cannot be read. Treating it as absent would record that there was
    // nothing to quarantine.
    if (byteStore_->exists(target))
        return failed(Reason::inconsistentRecovery);
    // No trace was found anywhere. The "empty" tombstone lets later runs stop at the check above
    // without asking the byte store.
    defaults_->setString(tombstoneKey, kEmptyTombstone);
    if (defaults_->string(tombstoneKey) == kEmptyTombstone)
        return Outcome::nothingToQuarantine();
    return pending(Reason::tombstoneReadback);
}

LegacyQuarantineOutcome LegacyDataQuarantine::quarantineSource(const Bytes& source,
                                                               const std::string& requestedID) {
    const auto n = static_cast<std::int64_t>(source.size());
    // An oversized source is left in place; exactly `maximumBytes` is still accepted.
    if (n > maximumBytes)
        return failed(Reason::oversize, n);
    // Only recorded: a state that does not decode is quarantined all the same.
    const bool d = decodesAsValidVersionOne(source);

    std::optional<Record> marker;
    if (auto markerData = defaults_->data(pendingKey)) {
        marker = acceptedMarker(*markerData);
        if (!marker)
            return failed(Reason::inconsistentRecovery, n, d);
    }
    const auto tombstone = defaults_->string(tombstoneKey);
    // "empty" spells a valid identifier, but as a tombstone it says nothing was quarantined.
    const bool tombstoneIsEmpty = tombstone == kEmptyTombstone;
    const bool tombstoneIsID = tombstone && !tombstoneIsEmpty && isValidMigrationID(*tombstone);
    if (tombstone && !tombstoneIsEmpty && !tombstoneIsID)
        return failed(Reason::inconsistentRecovery, n, d);
    // Two different IDs would point to two destinations, with nothing to tell which one counts.
    if (tombstoneIsID && marker && *tombstone != marker->migrationID)
        return failed(Reason::inconsistentRecovery, n, d);
    // The marker's ID wins over the tombstone's, and both win over the requested one. With marker
    // "a-1", no tombstone and request "b-2", the move continues under "a-1".
    const std::string id = marker ? marker->migrationID : tombstoneIsID ? *tombstone : requestedID;

    const auto target = destination(id);
    const auto stored = byteStore_->read(target);
    if (!stored) {
        if (byteStore_->exists(target))
            return failed(Reason::inconsistentRecovery, n, d);
        // The tombstone claims an end state that does not hold, since the source exists and the
        // destination does not. It has to go before a new move starts.
        if (tombstone) {
            defaults_->remove(tombstoneKey);
            if (defaults_->string(tombstoneKey))
                return pending(Reason::tombstoneReadback, n, d);
        }
        return sealIntoDestination(source, id, n, d);
    }

    // A destination left by an interrupted move, or by a finished one when the state came back.
    const auto key = keyStore_->quarantineKey();
    if (!key)
        return pending(Reason::keyUnavailable, n, d);
    Bytes opened;
    try {
        opened = opener_(*stored, *key, asBytes(quarantineAad(id)));
    } catch (const std::exception&) {
        return failed(Reason::inconsistentRecovery, n, d);
    }
    // The blob holds something other than the current source. Neither is overwritten or removed,
    // so both remain available.
    if (!sameBytes(opened, source))
        return failed(Reason::conflictingSource, n, d);
    // A tombstone with an ID shows that an earlier run got as far as `complete`, so the success is
    // not recorded again.
    const bool recordSuccess = !tombstone || tombstoneIsEmpty;
    if (tombstoneIsEmpty) {
        defaults_->remove(tombstoneKey);
        if (defaults_->string(tombstoneKey))
            return pending(Reason::tombstoneReadback, n, d);
    }
    // The digest covers the sealed bytes, so recovery can compare it before it needs the key.
    const Record record{1, id, n, d, digestHex(*stored)};
    // The marker has to be in place before the source goes: from then on, a run that finds no
    // source can finish from the marker.
    if (auto stop = writePendingMarker(record, n, d))
        return *stop;
    if (auto stop = removeSource(n, d))
        return *stop;
    return complete(record, recordSuccess);
}

LegacyQuarantineOutcome LegacyDataQuarantine::sealIntoDestination(const Bytes& source,
                                                                  const std::string& id,
                                                                  std::int64_t n, bool d) {
    const auto key = keyStore_->quarantineKey();
    if (!key)
        return pending(Reason::keyUnavailable, n, d);
    const std::string aad = quarantineAad(id);
    Bytes envelope;
    try {
        envelope = sealer_(source, *key, asBytes(aad));
    } catch (const std::exception&) {
        return pending(Reason::sealing, n, d);
    }
    // Opens the envelope in memory first, so one that does not give back the source never reaches
    // the destination.
    try {
        if (!sameBytes(opener_(envelope, *key, asBytes(aad)), source))
            return pending(Reason::plaintextMismatch, n, d);
    } catch (const std::exception&) {
        return pending(Reason::destinationAuthentication, n, d);
    }

    ValidationRecorder recorder;
    const auto target = destination(id);
    // Runs inside `replace`, on the staged bytes and again on the destination. It notes its own
    // reason because the store's error carries only the step that failed.
    auto validate = [&](ByteView candidate) {
        if (!sameBytes(candidate, envelope)) {
            recorder.record(Reason::destinationReadback);
            return false;
        }
        try {
            if (sameBytes(opener_(candidate, *key, asBytes(aad)), source))
                return true;
            recorder.record(Reason::plaintextMismatch);
        } catch (const std::exception&) {
            recorder.record(Reason::destinationAuthentication);
        }
        return false;
    };
    try {
        byteStore_->replace(envelope, target, validate);
    } catch (const TenantCacheReplacementError& error) {
        // The recorder's reason is the more exact one. A staged copy that does not open gives
        // `destinationAuthentication`, where the store's kind alone would give
        // `destinationReadback`.
        return pending(recorder.reason().value_or(reasonFor(error.kind())), n, d);
    } catch (const std::exception&) {
        return pending(recorder.reason().value_or(Reason::destinationWrite), n, d);
    }

    // Checked once more through `read`, the call that a later recovery depends on, because the
    // source is removed soon after.
    const auto readBack = byteStore_->read(target);
    if (!readBack || !sameBytes(*readBack, envelope))
        return pending(Reason::destinationReadback, n, d);
    try {
        if (!sameBytes(opener_(*readBack, *key, asBytes(aad)), source))
            return pending(Reason::plaintextMismatch, n, d);
    } catch (const std::exception&) {
        return pending(Reason::destinationAuthentication, n, d);
    }
    const Record record{1, id, n, d, digestHex(*readBack)};
    // Same order as for an existing destination: marker, then source, then tombstone.
    if (auto stop = writePendingMarker(record, n, d))
        return *stop;
    if (auto stop = removeSource(n, d))
        return *stop;
    return complete(record, true);
}

// Reached when the source is gone, so the blob may be the only copy. Any disagreement with the
// marker stops here and leaves both as they are.
LegacyQuarantineOutcome LegacyDataQuarantine::recoverFromPendingMarker(const Bytes& markerData) {
    const auto marker = acceptedMarker(markerData);
    if (!marker)
        return failed(Reason::inconsistentRecovery);
    const auto stored = byteStore_->read(destination(marker->migrationID));
    // Needs no key, so a changed blob is reported as inconsistent even while the key is
    // unavailable.
    if (!stored || digestHex(*stored) != marker->ciphertextSHA256)
        return failed(Reason::inconsistentRecovery);
    const auto key = keyStore_->quarantineKey();
    if (!key)
        return pending(Reason::keyUnavailable);
    Bytes opened;
    try {
        opened = opener_(*stored, *key, asBytes(quarantineAad(marker->migrationID)));
    } catch (const std::exception&) {
        return failed(Reason::inconsistentRecovery);
    }
    const auto size = static_cast<std::int64_t>(opened.size());
    // `byteCount` is the size of the plaintext, so it is compared after opening.
    if (size != marker->byteCount || size > maximumBytes)
        return failed(Reason::inconsistentRecovery);
    // An absent tombstone is fine, as the run may have stopped before writing it. Any other value
    // than the marker's ID is refused, "empty" included.
    if (auto tombstone = defaults_->string(tombstoneKey);
        tombstone && *tombstone != marker->migrationID)
        return failed(Reason::inconsistentRecovery);
    // The validity flag is worked out again from the opened bytes instead of being taken from the
    // marker.
    return complete({marker->version, marker->migrationID, size, decodesAsValidVersionOne(opened),
                     digestHex(*stored)},
                    true);
}

// Handles a blob with no source, marker or tombstone beside it. There is nothing to compare the
// plaintext with, so successful opening under this ID and the size limit are the checks.
LegacyQuarantineOutcome LegacyDataQuarantine::recoverFromDestinationOnly(
    const Bytes& destinationBytes, const std::string& id) {
    const auto key = keyStore_->quarantineKey();
    if (!key)
        return pending(Reason::keyUnavailable);
    Bytes opened;
    try {
        opened = opener_(destinationBytes, *key, asBytes(quarantineAad(id)));
    } catch (const std::exception&) {
        return failed(Reason::inconsistentRecovery);
    }
    const auto size = static_cast<std::int64_t>(opened.size());
    if (size > maximumBytes)
        return failed(Reason::inconsistentRecovery);
    const bool d = decodesAsValidVersionOne(opened);
    const Record record{1, id, size, d, digestHex(destinationBytes)};
    // Writing the marker first means that an interruption from here on is picked up by
    // `recoverFromPendingMarker`.
    if (auto stop = writePendingMarker(record, size, d))
        return *stop;
    return complete(record, true);
}

// Returns nullopt when the marker is in place, or the outcome with which the caller must stop.
std::optional<LegacyQuarantineOutcome> LegacyDataQuarantine::writePendingMarker(
    const Record& record, std::optional<std::int64_t> n, std::optional<bool> d) {
    Bytes encoded;
    try {
        encoded = encodeMarker(record);
    } catch (const std::exception&) {
        return pending(Reason::pendingMarkerWrite, n, d);
    }
    // Compared byte for byte, so an older marker still stored under the key does not pass for the
    // new one.
    defaults_->setData(pendingKey, encoded);
    if (defaults_->data(pendingKey) != encoded)
        return pending(Reason::pendingMarkerReadback, n, d);
    return std::nullopt;
}

// Call only once the destination is verified and the marker is written, since this deletes the
// original. Nullopt means it is gone.
std::optional<LegacyQuarantineOutcome> LegacyDataQuarantine::removeSource(std::int64_t n, bool d) {
    defaults_->remove(stateKey);
    if (defaults_->data(stateKey))
        return pending(Reason::sourceRemoval, n, d);
    return std::nullopt;
}

LegacyQuarantineOutcome LegacyDataQuarantine::complete(const Record& record, bool recordSuccess) {
    // When a run stopped between the tombstone and the marker's removal, the next one finds the
    // right ID here and skips the write.
    if (defaults_->string(tombstoneKey) != record.migrationID) {
        defaults_->setString(tombstoneKey, record.migrationID);
        if (defaults_->string(tombstoneKey) != record.migrationID)
            return pending(Reason::tombstoneReadback, record.byteCount, record.decodedValidV1);
    }
    // Removed last: while the marker exists, `dispatch` comes back to finish the job, and
    // afterwards the tombstone alone answers.
    defaults_->remove(pendingKey);
    if (defaults_->data(pendingKey))
        return pending(Reason::pendingMarkerReadback, record.byteCount, record.decodedValidV1);
    // Runs only after both traces are confirmed, so a run that ends as pending records no success.
    if (recordSuccess && successRecorder_)
        successRecorder_();
    return Outcome::quarantined(record.byteCount, record.decodedValidV1);
}

}  // namespace velnor
