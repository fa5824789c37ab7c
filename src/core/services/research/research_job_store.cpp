/*
 * Turns user, workspace, thread and event ids into keyed pseudonyms and keeps one record per event
 * that walks through a small state machine. Record operations take the mutex, load the list
 * through prunedRecordsLocked and, when something changed, save the whole list back; functions
 * ending in Locked expect the mutex to be held already. A run starts in reserveRun and reaches
 * delivery through recordDeliveryReady, beginDelivery and markDelivered, in that order, unless it
 * leaves for a nonresearch or outcome-unknown state. All pseudonyms depend on one partition key,
 * cached after its first use.
 */
#include "core/services/research/research_job_store.h"

#include <algorithm>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/secure_random.h"
#include "core/platform/crypto/sha256.h"

namespace velnor {

namespace {

using S = ResearchJobState;
using E = ResearchJobStoreError;

// Admits exactly ten decimal digits, so zero, negative values and a time given in milliseconds,
// such as 1'700'000'000'000, are refused.
bool tenDigitSecond(std::int64_t seconds) {
    return seconds >= 1'000'000'000 && seconds <= 9'999'999'999;
}

std::string joinedLines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        // The separator depends on what is already written, so the first part must not be empty:
        // {"", "a"} would give the same text as {"a"}. Later empty parts do keep their line.
        if (!out.empty())
            out.push_back('\n');
        out.append(line);
    }
    return out;
}

// Only the message is hashed; the prefix is put in front afterwards. Two kinds of pseudonym
// therefore differ in their hash only if their messages differ, which is why callers put a word
// such as "subject" or "event" into the message.
std::string pseudonym(std::string_view prefix, const ResearchJobStore::PartitionKey& key,
                      const std::string& message) {
    const Sha256Digest code = hmacSha256(ByteView(key), asBytes(message));
    return std::string(prefix) + ResearchJobStore::hexString(code);
}

}  // namespace

// ---- memory persister ---------------------------------------------------------------------------

std::vector<ResearchJobRecord> ResearchJobMemoryRecordStore::loadResearchJobRecords() {
    // Hands out a copy made under the lock, so callers may edit their list without touching the
    // stored one.
    std::lock_guard lock(mutex_);
    return records_;
}

bool ResearchJobMemoryRecordStore::saveResearchJobRecords(
    const std::vector<ResearchJobRecord>& records) {
    std::lock_guard lock(mutex_);
    // Tested before the assignment, so a refused save leaves the previous list whole.
    if (failsWrites_)
        return false;
    records_ = records;
    return true;
}

// Affects saves only: loads go on returning the last list that was stored.
void ResearchJobMemoryRecordStore::setFailsWrites(bool failsWrites) {
    std::lock_guard lock(mutex_);
    failsWrites_ = failsWrites;
}

// ---- static derivations -------------------------------------------------------------------------

std::string ResearchJobStore::hexString(ByteView bytes) {
    return hexEncode(bytes);
}

// Hashes the exact bytes without the partition key, so the same text gives the same digest after
// the key has changed, and one extra space gives another.
std::string ResearchJobStore::digest(std::string_view deliveryText) {
    return hexString(sha256(asBytes(deliveryText)));
}

// Depends on nothing but its arguments, so repeating a delivery of the same text for the same
// event and operation gives the same id. The order of the lines is part of the result: swapping
// two of them changes every id.
std::string ResearchJobStore::deliveryID(std::string_view surface, std::string_view surfaceEventKey,
                                         std::string_view operationID, std::string_view digest) {
    const std::string message =
        joinedLines({deliveryIDPrefix, surface, surfaceEventKey, operationID, digest});
    return std::string(deliveryIDValuePrefix) + hexString(sha256(asBytes(message)));
}

std::string ResearchJobStore::encodePartitionKey(const PartitionKey& key) {
    return base64UrlEncode(ByteView(key));
}

std::optional<ResearchJobStore::PartitionKey> ResearchJobStore::decodeCanonicalPartitionKey(
    std::string_view text) {
    // 32 bytes are 256 bits, which at 6 bits a character fill 42 characters and part of a 43rd. A
    // text with padding is longer and stops here.
    if (text.size() != partitionKeyEncodedLength)
        return std::nullopt;
    // Checked before decoding, so the result does not hang on how lenient the decoder is about
    // '+', '/', '=' or white space.
    const bool alphabet = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
    if (!alphabet)
        return std::nullopt;
    const auto bytes = base64UrlDecode(text);
    if (!bytes || bytes->size() != partitionKeyByteCount)
        return std::nullopt;
    PartitionKey key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    // Only the one text of these bytes: a last character with unused bits set is refused.
    if (encodePartitionKey(key) != text)
        return std::nullopt;
    return key;
}

// ---- store --------------------------------------------------------------------------------------

ResearchJobStore::ResearchJobStore(Dependencies dependencies)
    : keychain_(dependencies.keychain),
      keychainService_(std::move(dependencies.keychainService)),
      records_(dependencies.records),
      clock_(dependencies.clock),
      probe_(dependencies.existingResearchContentProbe
                 ? std::move(dependencies.existingResearchContentProbe)
                 : std::function<bool()>([] { return false; })) {}

std::int64_t ResearchJobStore::nowSeconds() const {
    // Whole seconds, the fraction dropped toward zero.
    return millisSinceEpoch(clock_.now()) / 1000;
}

std::vector<ResearchJobRecord> ResearchJobStore::prunedRecordsLocked(std::int64_t now) {
    std::vector<Record> records = records_.loadResearchJobRecords();
    // The expiry second itself counts as expired: a record created at 1'700'000'000 expires at
    // 1'702'592'000, is live at 1'702'591'999 and is dropped one second later.
    const auto expired = std::remove_if(records.begin(), records.end(),
                                        [now](const Record& r) { return r.expiresAt <= now; });
    // Saves only when something was dropped, so a plain read normally writes nothing, yet any read
    // may write.
    if (expired != records.end()) {
        records.erase(expired, records.end());
        // A refused save only means the dropped records are dropped again next time.
        (void)records_.saveResearchJobRecords(records);
    }
    return records;
}

// Looks in the cache, then in the keychain, and makes a new key only when the keychain reports no
// item and nothing exists that an earlier key could have named. Every error leaves the cache
// empty, so the next call starts again from the keychain.
std::variant<ResearchJobStore::PartitionKey, ResearchJobStoreError>
ResearchJobStore::partitionKeyLocked() {
    if (cachedKey_)
        return *cachedKey_;
    std::optional<std::string> stored;
    try {
        stored = keychain_.readString(keychainService_, keychainAccount);
    } catch (const std::exception&) {
        // Unreadable is not absent: never make a new key over one that may still exist.
        return E::partitionKeyUnavailable;
    }
    if (stored) {
        // A text that does not decode is reported and left in place; replacing it would cut
        // existing records off from their pseudonyms.
        const auto key = decodeCanonicalPartitionKey(*stored);
        if (!key)
            return E::partitionKeyCorrupt;
        cachedKey_ = key;
        return *key;
    }
    try {
        // Records made under a lost key would never match pseudonyms from a new one, so their
        // presence forbids making it. The probe is asked only when the list is empty, and an
        // exception from either counts as content that may exist.
        if (!records_.loadResearchJobRecords().empty() || probe_())
            return E::partitionKeyUnavailable;
    } catch (const std::exception&) {
        return E::partitionKeyUnavailable;
    }
    const PartitionKey fresh = secureRandomArray<partitionKeyByteCount>();
    const std::string text = encodePartitionKey(fresh);
    // Holds the encoder to the length the decoder demands before anything is written, so a text
    // that later reads would reject is not stored.
    if (text.size() != partitionKeyEncodedLength)
        return E::partitionKeyWriteFailed;
    if (!keychain_.writeString(keychainService_, keychainAccount, text))
        return E::partitionKeyWriteFailed;
    std::optional<std::string> readBack;
    try {
        readBack = keychain_.readString(keychainService_, keychainAccount);
    } catch (const std::exception&) {
        return E::partitionKeyWriteFailed;
    }
    // Another writer may have stored its own key in between: use only what the keychain holds.
    if (!readBack || *readBack != text)
        return E::partitionKeyWriteFailed;
    const auto key = decodeCanonicalPartitionKey(*readBack);
    if (!key)
        return E::partitionKeyWriteFailed;
    // Set only once the keychain has returned the same text; caching earlier could yield
    // pseudonyms that cannot be derived again after a restart.
    cachedKey_ = key;
    return *key;
}

// Each scope includes the ones above it: the workspace message also holds the subject, and the
// channel message holds all three ids. The same workspace under two users thus gets two unrelated
// pseudonyms.
std::variant<ResearchJobStore::Partitions, ResearchJobStoreError>
ResearchJobStore::partitionsLocked(const Uuid& s, const Uuid& w, const Uuid& t) {
    const auto key = partitionKeyLocked();
    if (const auto* error = std::get_if<StoreError>(&key))
        return *error;
    const auto& k = std::get<PartitionKey>(key);
    // The hash runs over text, so the letter case is fixed here; an uppercase form of the same id
    // would give another pseudonym.
    const std::string su = s.lowercaseString(), wo = w.lowercaseString(), th = t.lowercaseString();
    return Partitions{
        pseudonym(subjectPartitionPrefix, k, joinedLines({partitionHMACPrefix, "subject", su})),
        pseudonym(workspacePartitionPrefix, k,
                  joinedLines({partitionHMACPrefix, "workspace", su, wo})),
        pseudonym(channelPartitionPrefix, k,
                  joinedLines({partitionHMACPrefix, "channel", su, wo, th}))};
}

// The creation second is part of the message, so one event id with two different times gives two
// keys. The time is checked before the key lookup, which keeps a bad time from creating a
// partition key.
std::variant<std::string, ResearchJobStoreError> ResearchJobStore::surfaceEventKeyLocked(
    const Uuid& s, const Uuid& w, const Uuid& t, const Uuid& e, std::int64_t createdAt) {
    if (!tenDigitSecond(createdAt))
        return E::invalidIdentifier;
    const auto key = partitionKeyLocked();
    if (const auto* error = std::get_if<StoreError>(&key))
        return *error;
    const std::string stamp = std::to_string(createdAt);
    return pseudonym(
        surfaceEventKeyPrefix, std::get<PartitionKey>(key),
        joinedLines({partitionHMACPrefix, "event", s.lowercaseString(), w.lowercaseString(),
                     t.lowercaseString(), e.lowercaseString(), stamp}));
}

// May create the partition key in the keychain as a side effect. The mutex is not recursive, so
// code already holding it must call partitionsLocked instead.
std::variant<ResearchJobStore::Partitions, ResearchJobStoreError> ResearchJobStore::partitions(
    const Uuid& subjectUserID, const Uuid& workspaceID, const Uuid& threadID) {
    std::lock_guard lock(mutex_);
    return partitionsLocked(subjectUserID, workspaceID, threadID);
}

std::variant<std::string, ResearchJobStoreError> ResearchJobStore::surfaceEventKey(
    const Uuid& subjectUserID, const Uuid& workspaceID, const Uuid& threadID,
    const Uuid& surfaceEventID, std::int64_t eventCreatedAt) {
    std::lock_guard lock(mutex_);
    return surfaceEventKeyLocked(subjectUserID, workspaceID, threadID, surfaceEventID,
                                 eventCreatedAt);
}

// Answers Existing for an event that already has a live record, whatever its state, so a repeated
// event starts no second run until that record expires.
ResearchJobReservation ResearchJobStore::reserveRun(const Uuid& subjectUserID,
                                                    const Uuid& workspaceID, const Uuid& threadID,
                                                    const Uuid& surfaceEventID,
                                                    std::int64_t eventCreatedAt) {
    using Result = Reservation;
    std::lock_guard lock(mutex_);
    const std::int64_t now = nowSeconds();
    // Pruning comes before the key lookup: once the last record has expired and the shorter list
    // is saved, records no longer stop a missing key from being replaced.
    std::vector<Record> live = prunedRecordsLocked(now);
    // An event from the current second passes; one even a second ahead is refused.
    if (!tenDigitSecond(eventCreatedAt) || eventCreatedAt > now)
        return {Result::Refused{E::invalidIdentifier}};
    // Success fills the cache, so both derivations below use this key without another keychain
    // read.
    if (const auto key = partitionKeyLocked(); std::holds_alternative<StoreError>(key))
        return {Result::Refused{std::get<StoreError>(key)}};
    auto key =
        surfaceEventKeyLocked(subjectUserID, workspaceID, threadID, surfaceEventID, eventCreatedAt);
    if (const auto* error = std::get_if<StoreError>(&key))
        return {Result::Refused{*error}};
    auto partitions = partitionsLocked(subjectUserID, workspaceID, threadID);
    if (const auto* error = std::get_if<StoreError>(&partitions))
        return {Result::Refused{*error}};
    const std::string& eventKey = std::get<std::string>(key);
    const auto found = std::find_if(live.begin(), live.end(),
                                    [&](const Record& r) { return r.surfaceEventKey == eventKey; });
    if (found != live.end())
        return {Result::Existing{*found}};

    const auto& p = std::get<Partitions>(partitions);
    Record record;
    record.surfaceEventKey = eventKey;
    record.eventCreatedAt = eventCreatedAt;
    record.subjectPartition = p.subject;
    record.workspacePartition = p.workspace;
    record.channelPartition = p.channel;
    record.surface = std::string(surfaceName);
    record.recordCreatedAt = now;
    // Counted from the reservation, not from the event or from later state changes; no transition
    // extends it.
    record.expiresAt = now + recordLifetimeSeconds;
    record.state = S::runInFlight;
    record.stateChangedAt = now;
    // Copied, not moved, because the record is still returned below.
    live.push_back(record);
    // Only the local list was changed, so after a refusal no reservation exists and the run must
    // not start.
    if (!records_.saveResearchJobRecords(live))
        return {Result::Refused{E::persistenceFailed}};
    return {Result::Reserved{std::move(record)}};
}

// Compares and changes under one lock: the record must be in one of the from states and apply must
// agree. Only Committed means that this call made the change; Unchanged returns the record as
// stored, so the caller can see which state it is in.
ResearchJobTransition ResearchJobStore::transition(std::string_view key,
                                                   std::initializer_list<State> from,
                                                   Change apply) {
    std::lock_guard lock(mutex_);
    const std::int64_t now = nowSeconds();
    std::vector<Record> live = prunedRecordsLocked(now);
    const auto found = std::find_if(live.begin(), live.end(),
                                    [&](const Record& r) { return r.surfaceEventKey == key; });
    if (found == live.end())
        return {Transition::Absent{}};
    // A repeated call ends here: a second markDelivered finds the record already delivered and
    // gets it back unchanged.
    if (std::find(from.begin(), from.end(), found->state) == from.end())
        return {Transition::Unchanged{*found}};
    // apply works on a copy, so declining leaves the list as it was.
    Record changed = *found;
    if (!apply(changed))
        return {Transition::Unchanged{*found}};
    // Restarts the 300 seconds that repairAbandoned measures.
    changed.stateChangedAt = now;
    *found = changed;
    if (!records_.saveResearchJobRecords(live))
        return {Transition::Refused{E::persistenceFailed}};
    return {Transition::Committed{std::move(changed)}};
}

ResearchJobTransition ResearchJobStore::recordNonresearchComplete(std::string_view key) {
    return transition(key, {S::runInFlight}, [](Record& r) {
        r.state = S::nonresearchComplete;
        return true;
    });
}

// No transition starts from runOutcomeUnknown, so a late recordDeliveryReady for this run gets
// Unchanged.
ResearchJobTransition ResearchJobStore::recordRunOutcomeUnknown(std::string_view key) {
    return transition(key, {S::runInFlight}, [](Record& r) {
        r.state = S::runOutcomeUnknown;
        return true;
    });
}

// The text itself is not put in the record, only its digest. The id that beginDelivery and
// markDelivered ask for is in the committed record.
ResearchJobTransition ResearchJobStore::recordDeliveryReady(std::string_view key,
                                                            std::string_view operationID,
                                                            std::string_view deliveryText) {
    const std::string textDigest = digest(deliveryText);
    const std::string id = deliveryID(surfaceName, key, operationID, textDigest);
    // Capturing locals by reference works because transition calls the function before it returns
    // and does not keep it.
    return transition(key, {S::runInFlight}, [&](Record& r) {
        r.state = S::deliveryReady;
        r.deliveryID = id;
        r.operationID = std::string(operationID);
        r.digest = textDigest;
        return true;
    });
}

// Acts as the claim on a delivery: of two callers with the right id, the first gets Committed and
// the second finds deliveryInFlight and gets Unchanged. Sending should follow only Committed.
ResearchJobTransition ResearchJobStore::beginDelivery(std::string_view key,
                                                      std::string_view deliveryID) {
    return transition(key, {S::deliveryReady}, [&](Record& r) {
        // A record without an id matches nothing, and an id made from another text is declined
        // without a state change.
        if (!r.deliveryID || *r.deliveryID != deliveryID)
            return false;
        r.state = S::deliveryInFlight;
        return true;
    });
}

// Requires a prior beginDelivery; called straight from deliveryReady it changes nothing.
ResearchJobTransition ResearchJobStore::markDelivered(std::string_view key,
                                                      std::string_view deliveryID) {
    return transition(key, {S::deliveryInFlight}, [&](Record& r) {
        if (!r.deliveryID || *r.deliveryID != deliveryID)
            return false;
        r.state = S::delivered;
        return true;
    });
}

ResearchJobTransition ResearchJobStore::markDeliveryOutcomeUnknown(std::string_view key) {
    return transition(key, {S::deliveryInFlight}, [](Record& r) {
        r.state = S::deliveryOutcomeUnknown;
        return true;
    });
}

std::optional<ResearchJobRecord> ResearchJobStore::record(std::string_view key) {
    std::lock_guard lock(mutex_);
    const std::vector<Record> live = prunedRecordsLocked(nowSeconds());
    const auto found = std::find_if(live.begin(), live.end(),
                                    [&](const Record& r) { return r.surfaceEventKey == key; });
    if (found == live.end())
        return std::nullopt;
    return *found;
}

std::vector<ResearchJobRecord> ResearchJobStore::liveRecords() {
    std::lock_guard lock(mutex_);
    return prunedRecordsLocked(nowSeconds());
}

// Takes no lock itself, since liveRecords does and a second lock on the same thread would be
// undefined behaviour.
std::vector<ResearchJobRecord> ResearchJobStore::prune() {
    return liveRecords();
}

std::vector<ResearchJobRecord> ResearchJobStore::resumableRecords() {
    std::lock_guard lock(mutex_);
    std::vector<Record> live = prunedRecordsLocked(nowSeconds());
    // Filters the returned list only; terminal records stay stored until they expire.
    std::erase_if(live, [](const Record& r) { return isTerminal(r.state); });
    return live;
}

std::vector<ResearchJobRecord> ResearchJobStore::repairAbandoned() {
    std::lock_guard lock(mutex_);
    const std::int64_t now = nowSeconds();
    std::vector<Record> live = prunedRecordsLocked(now);
    // Edits a second copy, so the untouched list can be returned when nothing needed repair.
    std::vector<Record> repaired = live;
    bool changed = false;
    for (Record& r : repaired) {
        // A state that is 299 seconds old is left alone and one of exactly 300 is repaired. If the
        // clock went back, the difference is negative and the record is skipped.
        if (now - r.stateChangedAt < abandonedSeconds)
            continue;
        // Only the two in-flight states can be abandoned; a deliveryReady record may wait until it
        // expires, because no attempt has begun.
        if (r.state == S::runInFlight)
            r.state = S::runOutcomeUnknown;
        else if (r.state == S::deliveryInFlight)
            r.state = S::deliveryOutcomeUnknown;
        else
            continue;
        r.stateChangedAt = now;
        changed = true;
    }
    if (!changed)
        return live;
    if (records_.saveResearchJobRecords(repaired))
        return repaired;
    // The repaired states were not stored, so the caller gets what the persister holds now.
    return prunedRecordsLocked(now);
}

// Records go first: if the work stops halfway, a key without records remains, which still works.
// The other order could leave records without their key, and partitionKeyLocked would then refuse
// to make a new one.
bool ResearchJobStore::eraseIdentity() {
    std::lock_guard lock(mutex_);
    if (!records_.saveResearchJobRecords({}) || !records_.loadResearchJobRecords().empty())
        return false;
    keychain_.remove(keychainService_, keychainAccount);  // judged by reading it back below
    // A key the keychain kept keeps every pseudonym linkable: that is no erasure.
    try {
        if (keychain_.read(keychainService_, keychainAccount))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // Cleared only after confirmed removal, so a failed erasure keeps using the same key. After
    // success the old key is gone from memory too, and a newly made one gives the same ids new
    // pseudonyms.
    cachedKey_.reset();
    return true;
}

void to_json(Json& j, const ResearchJobStore::Partitions& partitions) {
    j = Json::object();
    j["subject"] = partitions.subject;
    j["workspace"] = partitions.workspace;
    j["channel"] = partitions.channel;
}

void from_json(const Json& j, ResearchJobStore::Partitions& partitions) {
    requireObject(j, "research partitions");
    partitions.subject = required<std::string>(j, "subject");
    partitions.workspace = required<std::string>(j, "workspace");
    partitions.channel = required<std::string>(j, "channel");
}

}  // namespace velnor
