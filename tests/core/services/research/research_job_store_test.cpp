/*
 * Checks the research job store through its public calls, with an in-memory keychain, an in-memory
 * record list and a clock moved by hand in place of the real ones. A run is first reserved for a
 * surface event; the key in its record then names it in the calls that make its result ready,
 * deliver it, sweep it or let it expire. The pseudonyms in a record come from one secret in the
 * keychain, so other tests cover how that secret is made, read back, refused and erased. Outcomes
 * come back as variants, which the tests compare whole or unpack with std::get.
 */
#include "core/services/research/research_job_store.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/research/research_canonical_json.h"

namespace velnor {
namespace {

using Store = ResearchJobStore;
using S = ResearchJobState;
using E = ResearchJobStoreError;
using namespace std::chrono_literals;

constexpr std::string_view kService = "velnor.research.test";
// Whole seconds since the epoch, the unit of the times in a record; the clock takes milliseconds,
// hence the factors of 1000 below.
constexpr std::int64_t kNow = 1'700'000'000;
const Uuid kUser = Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kWorkspace = Uuid::fromLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
const Uuid kThread = Uuid::fromLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3302");
const Uuid kEvent = Uuid::fromLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3303");

// GoogleTest builds a new fixture for each test, so records, keychain items and call counts start
// from nothing each time. The store is declared last because its initialiser uses the members
// above it, and members are built in the order they are declared.
struct ResearchJobStoreTest : ::testing::Test {
    InMemoryKeychainStore keychain;
    ResearchJobMemoryRecordStore persister;
    // The clock starts 999 ms into second kNow. Tests that expect exactly kNow in a record
    // therefore show that the store drops the fraction and does not round up to kNow + 1.
    ManualClock clock{timestampFromMillis(kNow * 1000 + 999)};
    // The lambda given to the store reads this flag when it is called, so a test can change the
    // answer after the store is built.
    bool contentExists = false;
    Store store{
        {keychain, std::string(kService), persister, clock, [this] { return contentExists; }}};

    Store::Reservation reserve(std::int64_t createdAt = kNow, const Uuid& event = kEvent) {
        return store.reserveRun(kUser, kWorkspace, kThread, event, createdAt);
    }
    // std::get throws if the reservation was refused or already existed, so a test that calls this
    // also requires that the event was new.
    Store::Record reserved() {
        const auto r = reserve();
        return std::get<Store::Reservation::Reserved>(r.value).record;
    }
    // The pointer leads into the transition passed in. Called on a temporary it can only be tested
    // for null within that expression; to read the record, keep the transition in a variable
    // first, as the delivery test does with its ready value.
    static const Store::Record* changed(const Store::Transition& t) {
        const auto* c = std::get_if<Store::Transition::Committed>(&t.value);
        return c ? &c->record : nullptr;
    }
    // Gives nullopt for a committed, absent or refused transition. Comparing the result with a
    // state thus checks two things at once: nothing was changed, and the record was in that state.
    static std::optional<S> unchangedState(const Store::Transition& t) {
        const auto* u = std::get_if<Store::Transition::Unchanged>(&t.value);
        return u ? std::optional(u->record.state) : std::nullopt;
    }
};

TEST_F(ResearchJobStoreTest, ReservesOneRunPerSurfaceEvent) {
    const Store::Record record = reserved();
    EXPECT_TRUE(record.surfaceEventKey.starts_with("macevt_v1_"));
    // The prefix has 10 characters and the hex form of a 32-byte MAC has 64, which makes 74.
    EXPECT_EQ(record.surfaceEventKey.size(), 74u);
    EXPECT_EQ(record.recordCreatedAt, kNow);
    EXPECT_EQ(record.stateChangedAt, kNow);
    // 2592000 seconds are 30 days of 86400 seconds, counted from the creation of the record.
    EXPECT_EQ(record.expiresAt, kNow + 2592000);
    EXPECT_EQ(record.state, S::runInFlight);
    EXPECT_EQ(record.surface, "direct_jwt");
    EXPECT_EQ(record.deliveryID, std::nullopt);

    // A repeated reservation is no error: it hands back the first record unchanged, and the next
    // line shows that no second one was stored.
    EXPECT_EQ(reserve(), (Store::Reservation{Store::Reservation::Existing{record}}));
    EXPECT_EQ(store.liveRecords().size(), 1u);
    // The same event at another second is another event.
    EXPECT_TRUE(std::holds_alternative<Store::Reservation::Reserved>(reserve(kNow - 1).value));
    EXPECT_EQ(store.liveRecords().size(), 2u);

    // The first value is one second ahead of the clock's whole second. The second lies just below
    // 1'000'000'000, a time for which the layout test further down does get an event key.
    for (const std::int64_t bad : {kNow + 1, std::int64_t{999'999'999}})
        EXPECT_EQ(reserve(bad),
                  (Store::Reservation{Store::Reservation::Refused{E::invalidIdentifier}}));
}

TEST_F(ResearchJobStoreTest, ConcurrentReservationsOfOneEventReserveOneRun) {
    // Each reservation loads, changes and saves the whole list alone: none saves over another.
    std::atomic<int> reservedCount = 0;
    std::vector<std::jthread> threads;
    // In its first round each of the 8 threads asks for the shared event, so they compete for one
    // reservation. The other 3 rounds use random events, which add records while that contest is
    // going on.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 4; ++k) {
                const Uuid event = k == 0 ? kEvent : Uuid::random();
                // Only wins of the shared event are counted; reservations of random events add 0.
                if (std::holds_alternative<Store::Reservation::Reserved>(
                        reserve(kNow, event).value))
                    reservedCount += k == 0 ? 1 : 0;
            }
        });
    // Destroying a std::jthread joins it, so clearing the vector waits for all eight. The counts
    // below must not be read before this.
    threads.clear();
    EXPECT_EQ(reservedCount.load(), 1);
    // One record for the shared event and 8 * 3 for the random ones make 25. If two saves
    // overlapped and one overwrote the other, fewer would be left.
    EXPECT_EQ(store.liveRecords().size(), 1u + 8u * 3u);
}

TEST_F(ResearchJobStoreTest, RecordsExpireAfterThirtyDaysAndTheEventCanRunAgain) {
    const Store::Record record = reserved();
    // The last second in which the record is still live: expiry is compared with whole seconds,
    // and expiresAt itself already counts as expired in the step after this one.
    clock.setNow(timestampFromMillis((kNow + 2592000 - 1) * 1000));
    EXPECT_TRUE(store.record(record.surfaceEventKey));
    clock.setNow(timestampFromMillis((kNow + 2592000) * 1000));
    EXPECT_EQ(store.record(record.surfaceEventKey), std::nullopt);
    // An expired record is reported as absent, the same answer that a key never reserved gets.
    EXPECT_EQ(store.recordRunOutcomeUnknown(record.surfaceEventKey),
              (Store::Transition{Store::Transition::Absent{}}));
    EXPECT_TRUE(persister.loadResearchJobRecords().empty());  // the read dropped it for good
    // The event's own time is now thirty days behind the clock and is still accepted. Had the old
    // record stayed, this would give Existing.
    EXPECT_TRUE(std::holds_alternative<Store::Reservation::Reserved>(reserve().value));
}

TEST_F(ResearchJobStoreTest, MovesThroughDeliveryOnlyByLegalChanges) {
    const std::string key = reserved().surfaceEventKey;
    clock.advance(10s);
    // A run still in flight has no delivery to begin, so the call leaves the record alone and
    // reports its present state.
    EXPECT_EQ(unchangedState(store.beginDelivery(key, "dly1_x")), S::runInFlight);

    const auto ready = store.recordDeliveryReady(key, "op-1", "the answer");
    ASSERT_TRUE(changed(ready));
    // This reference points into the named transition above, so it keeps the values of the first
    // ready change even after later calls alter the stored record.
    const Store::Record& r = *changed(ready);
    EXPECT_EQ(r.state, S::deliveryReady);
    // The clock stands at kNow + 10.999 seconds, and the fraction is dropped again.
    EXPECT_EQ(r.stateChangedAt, kNow + 10);
    EXPECT_EQ(r.digest, ResearchDigest::sha256Hex(std::string_view("the answer")));
    // The delivery identifier can be computed from the surface, the event key, the operation and
    // the digest of the text, so equal inputs give the same identifier again.
    EXPECT_EQ(r.deliveryID, Store::deliveryID("direct_jwt", key, "op-1", *r.digest));
    // Five characters of prefix, dly1_, and 64 hex digits.
    EXPECT_EQ(r.deliveryID->size(), 69u);
    // A second ready keeps the first identifiers.
    EXPECT_EQ(unchangedState(store.recordDeliveryReady(key, "op-2", "other")), S::deliveryReady);
    EXPECT_EQ(store.record(key)->operationID, "op-1");

    // Delivery cannot be marked done before it has begun, even with the right identifier.
    EXPECT_EQ(unchangedState(store.markDelivered(key, *r.deliveryID)), S::deliveryReady);
    // The state would allow this step, but the identifier is not the one on the record, so nothing
    // moves.
    EXPECT_EQ(unchangedState(store.beginDelivery(key, "dly1_other")), S::deliveryReady);
    ASSERT_TRUE(changed(store.beginDelivery(key, *r.deliveryID)));
    ASSERT_TRUE(changed(store.markDelivered(key, *r.deliveryID)));
    // Marking the same delivery twice is harmless: the second call reports the record as already
    // delivered and commits nothing.
    EXPECT_EQ(unchangedState(store.markDelivered(key, *r.deliveryID)), S::delivered);
    EXPECT_TRUE(store.resumableRecords().empty());
    EXPECT_EQ(store.recordNonresearchComplete("macevt_v1_unknown"),
              (Store::Transition{Store::Transition::Absent{}}));
}

TEST_F(ResearchJobStoreTest, ARefusedSaveChangesNothing) {
    persister.setFailsWrites(true);
    // The caller learns that the record could not be saved, and the list stays empty: the store
    // must not show a reservation that was never persisted.
    EXPECT_EQ(reserve(), (Store::Reservation{Store::Reservation::Refused{E::persistenceFailed}}));
    EXPECT_TRUE(store.liveRecords().empty());
    persister.setFailsWrites(false);
    // This unpacks a Reserved result, so it also proves that the refused attempt left nothing
    // behind which would now answer Existing.
    const std::string key = reserved().surfaceEventKey;
    persister.setFailsWrites(true);
    EXPECT_EQ(store.recordNonresearchComplete(key),
              (Store::Transition{Store::Transition::Refused{E::persistenceFailed}}));
    // The refused change must not show in later reads either; the run counts as in flight until a
    // save succeeds.
    EXPECT_EQ(store.record(key)->state, S::runInFlight);
}

TEST_F(ResearchJobStoreTest, TheSweepEndsSilentRunsAndDeliveriesAfterFiveMinutes) {
    const std::string running = reserved().surfaceEventKey;
    const Uuid other = Uuid::fromLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3304");
    const auto second = reserve(kNow, other);
    const std::string ready =
        std::get<Store::Reservation::Reserved>(second.value).record.surfaceEventKey;
    // Both records now carry the same change time, so only their state can explain why the sweep
    // treats them differently.
    ASSERT_TRUE(changed(store.recordDeliveryReady(ready, "op", "text")));

    // One second short of the five minutes; with the next second the age reaches 300 and the run
    // counts as abandoned.
    clock.advance(299s);
    EXPECT_EQ(store.repairAbandoned()[0].state, S::runInFlight);
    clock.advance(1s);
    persister.setFailsWrites(true);
    // The run is old enough now, but its new state cannot be saved, so the sweep returns it as it
    // was. The sweep after this one, with saving restored, ends it.
    EXPECT_EQ(store.repairAbandoned()[0].state, S::runInFlight);
    persister.setFailsWrites(false);
    const auto repaired = store.repairAbandoned();
    // The records come back in the order they were reserved: index 0 is the run in flight, index 1
    // the ready one.
    EXPECT_EQ(repaired[0].state, S::runOutcomeUnknown);
    // The change is dated with the time of the sweep, not with the time the run fell silent.
    EXPECT_EQ(repaired[0].stateChangedAt, kNow + 300);
    EXPECT_EQ(repaired[1].state, S::deliveryReady);  // a ready result waits
    // Nothing has expired yet, so pruning removes nothing and returns the same list as a plain
    // read.
    EXPECT_EQ(store.prune(), store.liveRecords());
    EXPECT_EQ(store.resumableRecords().size(), 1u);
}

TEST_F(ResearchJobStoreTest, PartitionsArePseudonymsUnderOneStoredKey) {
    // No key exists yet, so this first call makes one and stores it; the following lines read it
    // back from the keychain.
    const auto first = std::get<Store::Partitions>(store.partitions(kUser, kWorkspace, kThread));
    EXPECT_TRUE(first.subject.starts_with("macsub_v1_"));
    EXPECT_TRUE(first.workspace.starts_with("macwsp_v1_"));
    EXPECT_TRUE(first.channel.starts_with("macchn_v1_"));
    EXPECT_EQ(first.subject.size(), 74u);
    const auto text = keychain.readString(kService, Store::keychainAccount);
    ASSERT_TRUE(text);
    // 32 bytes are 256 bits; at 6 bits a character that takes 43 characters, and the padding sign
    // is left off.
    EXPECT_EQ(text->size(), 43u);

    // Computed by hand from the stored key: the message layout is part of the contract.
    const auto key = *Store::decodeCanonicalPartitionKey(*text);
    // Label, kind and identifier stand on a line each, with no line break at the end. Changing any
    // of this would change the pseudonyms of existing users.
    const std::string message =
        "velnor-research-mode-a-delivery-v1\nsubject\n" + kUser.lowercaseString();
    EXPECT_EQ(first.subject, "macsub_v1_" + hexEncode(hmacSha256(ByteView(key), asBytes(message))));

    // Another store over the same keychain item gives the same pseudonyms, without a new key.
    ResearchJobMemoryRecordStore elsewhere;
    // The fifth setting, the check for existing content, is left out here. A stored key is used
    // without asking it.
    Store again({keychain, std::string(kService), elsewhere, clock});
    EXPECT_EQ(std::get<Store::Partitions>(again.partitions(kUser, kWorkspace, kThread)), first);
    // It keeps the key it read.
    const int reads = keychain.callCount(KeychainOperation::read);
    (void)again.partitions(kUser, kWorkspace, kThread);
    EXPECT_EQ(keychain.callCount(KeychainOperation::read), reads);
    // The store that made the key holds on to it as well: asking again must not write a new key,
    // which would change the pseudonyms.
    const int writes = keychain.callCount(KeychainOperation::write);
    (void)store.partitions(kUser, kWorkspace, kThread);
    EXPECT_EQ(keychain.callCount(KeychainOperation::write), writes);
}

TEST_F(ResearchJobStoreTest, EveryMessageHasItsLayoutAndTheKeyIsReadOnce) {
    const auto partitions =
        std::get<Store::Partitions>(store.partitions(kUser, kWorkspace, kThread));
    const auto eventKey = std::get<std::string>(
        store.surfaceEventKey(kUser, kWorkspace, kThread, kEvent, 1'000'000'000));
    (void)store.partitions(kUser, kWorkspace, kThread);
    // Read when the key was made (once, and once more to check it), and never again.
    EXPECT_EQ(keychain.callCount(KeychainOperation::read), 2);

    const auto key =
        *Store::decodeCanonicalPartitionKey(*keychain.readString(kService, Store::keychainAccount));
    const auto mac = [&](const std::string& message) {
        return hexEncode(hmacSha256(ByteView(key), asBytes(message)));
    };
    const std::string p = "velnor-research-mode-a-delivery-v1\n";
    // The fixture's user literal is partly upper case, but the messages use lower case, so the
    // spelling of a UUID does not affect the pseudonym.
    const std::string su = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    const std::string wo = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
    const std::string th = "3f2504e0-4f89-11d3-9a0c-0305e82c3302";
    const std::string ev = "3f2504e0-4f89-11d3-9a0c-0305e82c3303";
    // Each level repeats the identifiers of the levels around it. The same thread under another
    // user or workspace therefore gets an unrelated pseudonym.
    EXPECT_EQ(partitions.subject, "macsub_v1_" + mac(p + "subject\n" + su));
    EXPECT_EQ(partitions.workspace, "macwsp_v1_" + mac(p + "workspace\n" + su + "\n" + wo));
    EXPECT_EQ(partitions.channel, "macchn_v1_" + mac(p + "channel\n" + su + "\n" + wo + "\n" + th));
    // The event message ends with the creation second in decimal digits, which is why the same
    // event at another second counts as another event.
    EXPECT_EQ(eventKey, "macevt_v1_" + mac(p + "event\n" + su + "\n" + wo + "\n" + th + "\n" + ev +
                                           "\n1000000000"));

    // The delivery identifier hashes its label and the four texts, one line each.
    EXPECT_EQ(Store::deliveryID("direct_jwt", "macevt_v1_k", "op-1", "d"),
              "dly1_7ba014a49379bf6cc0421a594821a9da822e73afdfecb6d55f207ffa37f15d6d");
}

// Another writer stores its own key between this store's write and its read-back.
class OverwrittenKeychain final : public KeychainStoring {
  public:
    std::optional<SecretBytes> read(std::string_view service,
                                    std::string_view account) const override {
        return inner.read(service, account);
    }
    // The result is that of the second write, so the caller is told that its write worked. Only
    // reading the key back shows that another key is stored.
    bool write(std::string_view service, std::string_view account, ByteView data) override {
        inner.write(service, account, data);
        return inner.writeString(service, account, otherKey);
    }
    void remove(std::string_view service, std::string_view account) override {
        inner.remove(service, account);
    }
    InMemoryKeychainStore inner;
    // A well-formed key: the store can decode it, so the first attempt fails because the key
    // differs and not because it is corrupt.
    std::string otherKey = base64UrlEncode(toBytes(std::string(32, '\x11')));
};

TEST(ResearchPartitionKey, AKeyOverwrittenBeforeItsReadBackIsNotUsed) {
    OverwrittenKeychain keychain;
    ResearchJobMemoryRecordStore persister;
    ManualClock clock;
    Store store({keychain, std::string(kService), persister, clock});
    // Using its own key here would give pseudonyms that no later start could reproduce, since the
    // keychain now holds another one.
    EXPECT_EQ(std::get<E>(store.partitions(kUser, kWorkspace, kThread)),
              E::partitionKeyWriteFailed);
    // The next attempt takes the key the keychain holds.
    const auto other = *Store::decodeCanonicalPartitionKey(keychain.otherKey);
    const std::string message =
        "velnor-research-mode-a-delivery-v1\nsubject\n" + kUser.lowercaseString();
    EXPECT_EQ(std::get<Store::Partitions>(store.partitions(kUser, kWorkspace, kThread)).subject,
              "macsub_v1_" + hexEncode(hmacSha256(ByteView(other), asBytes(message))));
}

TEST(ResearchPartitionsJSON, EachPartitionUnderItsNameAndRequired) {
    const ResearchJobStore::Partitions partitions{"macsub_v1_s", "macwsp_v1_w", "macchn_v1_c"};
    const Json j = partitions;
    EXPECT_EQ(
        j, Json::parse(
               R"({"subject":"macsub_v1_s","workspace":"macwsp_v1_w","channel":"macchn_v1_c"})"));
    EXPECT_EQ(j.get<ResearchJobStore::Partitions>(), partitions);
    for (const char* name : {"subject", "workspace", "channel"}) {
        // Each round starts from a complete copy, so exactly one name is wrong at a time.
        Json missing = j;
        missing.erase(name);
        EXPECT_THROW((void)missing.get<ResearchJobStore::Partitions>(), DecodingError) << name;
        // Puts the name back with a number: a value of the wrong type is refused just like a
        // missing one.
        missing[name] = 7;
        EXPECT_THROW((void)missing.get<ResearchJobStore::Partitions>(), DecodingError) << name;
    }
}

TEST_F(ResearchJobStoreTest, NoKeyIsMadeWhileResearchContentExists) {
    contentExists = true;
    // Content that exists without a key means the old key was lost. A new one would silently give
    // the same user new pseudonyms, so the store reports an error and the keychain stays empty.
    EXPECT_EQ(std::get<E>(store.partitions(kUser, kWorkspace, kThread)),
              E::partitionKeyUnavailable);
    EXPECT_EQ(keychain.itemCount(), 0u);

    // This store has no content check, so the saved record alone must stop it from making a key;
    // even a default-built record counts.
    ResearchJobMemoryRecordStore withRecords({Store::Record{}});
    Store store2({keychain, std::string(kService), withRecords, clock});
    EXPECT_EQ(std::get<E>(store2.partitions(kUser, kWorkspace, kThread)),
              E::partitionKeyUnavailable);
    EXPECT_EQ(keychain.itemCount(), 0u);

    // An unreadable keychain is not an empty one.
    contentExists = false;
    // If a failed read were taken for a missing key, a new key could replace one that is still
    // there.
    keychain.failNext(KeychainOperation::read, KeychainErrorKind::unavailable);
    EXPECT_EQ(std::get<E>(store.partitions(kUser, kWorkspace, kThread)),
              E::partitionKeyUnavailable);
    // The read works this time and finds nothing, so the store goes on to make a key and fails at
    // saving it, which has its own error.
    keychain.failNext(KeychainOperation::write, KeychainErrorKind::accessDenied);
    EXPECT_EQ(std::get<E>(store.partitions(kUser, kWorkspace, kThread)),
              E::partitionKeyWriteFailed);
    // A time of eleven digits is refused as an identifier, not with one of the key errors above.
    EXPECT_EQ(
        std::get<E>(store.surfaceEventKey(kUser, kWorkspace, kThread, kEvent, 10'000'000'000)),
        E::invalidIdentifier);
}

TEST(ResearchPartitionKey, OnlyTheCanonicalTextOfThirtyTwoBytesDecodes) {
    const std::string canonical = base64UrlEncode(toBytes(std::string(32, '\x5a')));
    ASSERT_EQ(canonical.size(), 43u);
    EXPECT_TRUE(Store::decodeCanonicalPartitionKey(canonical));
    std::string lastBitsSet = canonical;
    // The last character carries four bits of the key and two unused ones; set the lowest.
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // For bytes of 0x5a the last four key bits are 1010, so the last character has value 101000,
    // which is 40 or 'o'. Setting the lowest bit gives 41, 'p'. A lenient decoder would read the
    // same key from both, and one key would have two texts.
    lastBitsSet.back() = alphabet[alphabet.find(canonical.back()) | 1];
    std::string plus = canonical;
    // The plus sign belongs to the standard base64 alphabet, not to the URL one used here.
    plus[0] = '+';
    // In turn: padding added, a foreign character, an unused bit set, one character too few, and
    // the right length made of padding only.
    for (const std::string& bad :
         {canonical + "=", plus, lastBitsSet, canonical.substr(1), std::string(43, '=')})
        EXPECT_EQ(Store::decodeCanonicalPartitionKey(bad), std::nullopt) << bad;

    InMemoryKeychainStore keychain;
    keychain.writeString(kService, Store::keychainAccount, plus);
    ResearchJobMemoryRecordStore persister;
    ManualClock clock;
    Store store({keychain, std::string(kService), persister, clock});
    // A stored text that does not decode is reported as corrupt. It is not treated as missing,
    // which would lead to a new key.
    EXPECT_EQ(std::get<E>(store.partitions(kUser, kWorkspace, kThread)), E::partitionKeyCorrupt);
    EXPECT_EQ(Store::digest(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(ResearchJobStoreTest, EraseIdentityIsTrueOnlyWhenRecordsAndKeyAreGone) {
    const auto before = std::get<Store::Partitions>(store.partitions(kUser, kWorkspace, kThread));
    (void)reserved();

    persister.setFailsWrites(true);
    // The key must outlive the records made with it: while they cannot be removed, it stays in
    // place.
    EXPECT_FALSE(store.eraseIdentity());
    EXPECT_TRUE(keychain.contains(kService, Store::keychainAccount));
    persister.setFailsWrites(false);

    // The keychain refused to delete the key: every pseudonym would stay linkable.
    keychain.failNext(KeychainOperation::remove, KeychainErrorKind::accessDenied);
    EXPECT_FALSE(store.eraseIdentity());
    EXPECT_TRUE(keychain.contains(kService, Store::keychainAccount));
    // The records went although the key did not. The failed call keeps what it achieved, and
    // calling again finishes the job.
    EXPECT_TRUE(store.liveRecords().empty());

    EXPECT_TRUE(store.eraseIdentity());
    EXPECT_FALSE(keychain.contains(kService, Store::keychainAccount));
    // With no key, records or content left, the store makes a new key, so the same three
    // identifiers now give different pseudonyms.
    const auto after = std::get<Store::Partitions>(store.partitions(kUser, kWorkspace, kThread));
    EXPECT_NE(after, before);
}

TEST(ResearchJobRecordJSON, OmitsEmptyFieldsAndReadsTheDefaults) {
    ResearchJobRecord record;
    record.surfaceEventKey = "macevt_v1_" + std::string(64, 'a');
    record.eventCreatedAt = kNow;
    record.subjectPartition = "s";
    record.workspacePartition = "w";
    record.channelPartition = "c";
    record.recordCreatedAt = kNow;
    record.expiresAt = kNow + 2592000;
    record.stateChangedAt = kNow;
    Json j = record;
    // Optional fields without a value are left out of the JSON, not written as null.
    for (const char* absent : {"modeCPartitionBinding", "deliveryID", "operationID", "digest"})
        EXPECT_FALSE(j.contains(absent)) << absent;
    EXPECT_EQ(j["state"], "run_in_flight");
    EXPECT_EQ(j.get<ResearchJobRecord>(), record);

    j.erase("surface");
    j.erase("stateChangedAt");
    // Set apart from the old change time kNow, so the check below can tell that a missing
    // stateChangedAt is taken from recordCreatedAt.
    j["recordCreatedAt"] = kNow - 5;
    const auto read = j.get<ResearchJobRecord>();
    EXPECT_EQ(read.surface, "direct_jwt");
    EXPECT_EQ(read.stateChangedAt, kNow - 5);
    // An unknown state name is an error; it does not fall back to a default as a missing surface
    // does.
    j["state"] = "running";
    EXPECT_THROW((void)j.get<ResearchJobRecord>(), DecodingError);
    EXPECT_TRUE(isTerminal(S::delivered));
    EXPECT_FALSE(isTerminal(S::deliveryReady));
}

}  // namespace
}  // namespace velnor
