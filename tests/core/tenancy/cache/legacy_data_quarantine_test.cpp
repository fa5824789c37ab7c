/*
 * Drives the one-time move of an old global state from user defaults into an encrypted quarantine
 * file, and checks each place where the move can stop. A run takes the transaction lock, seals the
 * state to a fixed destination, removes the source and leaves a tombstone; a pending marker links
 * the steps. The tests set up states, markers, tombstones and sealed files by hand to imitate an
 * interruption, then expect the next run to finish the move or to refuse without changing
 * anything. Later tests repeat the move on disk and through the session ledger.
 */
#include "core/tenancy/cache/legacy_data_quarantine.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/diagnostics/session_ledger.h"
#include "core/models/persisted_workspace_state.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using Outcome = LegacyQuarantineOutcome;
using Reason = LegacyQuarantineReason;
using Q = LegacyDataQuarantine;

class LegacyDataQuarantineTest : public ::testing::Test {
  protected:
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<InMemoryTenantCacheByteStore> bytes =
        std::make_shared<InMemoryTenantCacheByteStore>();
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    // Built from `*keychain`, so `keychain` must be declared above it. Tests switch that keychain
    // off to make the key unavailable.
    std::shared_ptr<KeychainTenantCacheKeyStore> keys =
        std::make_shared<KeychainTenantCacheKeyStore>(*keychain);
    // `successes` counts calls of the completion recorder and `seals` counts encryptions, so a
    // test can tell a resumed move from one that started over.
    int successes = 0;
    int seals = 0;
    const TenantCachePath target = Q::destination(Q::stableMigrationID);

    // Each call builds a new object, as a restart would, so only the shared stores carry progress
    // from one run to the next. It also means that a test can swap `defaults` or `bytes` and the
    // next run will use the new one.
    LegacyDataQuarantine quarantine() {
        return LegacyDataQuarantine(
            std::make_shared<UserDefaultsLegacyQuarantineStore>(defaults), bytes, keys,
            [this](ByteView p, const SymmetricKey& k, ByteView a) {
                ++seals;
                return TenantCacheCrypto::seal(p, k, a);
            },
            TenantCacheCrypto::open, [this] { ++successes; });
    }
    Outcome run() { return quarantine().quarantineIfNeeded(); }

    static Bytes validState() {
        PersistedWorkspaceState s;
        s.driveDisplayPath = "Drive";
        return toBytes(encodePersistedWorkspaceState(s));
    }
    // Needs a sealed destination and an available key, since both results are dereferenced
    // unchecked. The associated data must match the text used when sealing, or the open fails.
    Bytes openDestination() {
        return TenantCacheCrypto::open(*bytes->read(target), *keys->quarantineKey(),
                                       asBytes("quarantine|v1|legacy-global-v1"));
    }
    // Calls the crypto directly and bypasses the counting wrapper, so `seals` stays unchanged and
    // no marker or tombstone appears. It imitates a run that stopped right after writing the
    // destination.
    void sealDestination(ByteView plaintext) {
        bytes->write(TenantCacheCrypto::seal(plaintext, *keys->quarantineKey(),
                                             asBytes("quarantine|v1|legacy-global-v1")),
                     target);
    }
    void setMarker(Json marker) { defaults->setData(Q::pendingKey, asBytes(marker.dump())); }
    // The digest covers the sealed bytes now at the destination, not the plaintext, so call this
    // after sealDestination. Sealing again later makes an earlier marker stale.
    Json markerFor(ByteView plaintext) {
        return {{"byteCount", plaintext.size()},
                {"ciphertextSHA256", hexEncode(sha256(*bytes->read(target)))},
                {"decodedValidV1", false},
                {"migrationID", "legacy-global-v1"},
                {"version", 1}};
    }
    bool holdsState() { return defaults->data(Q::stateKey).has_value(); }
};

// The first run records that it found nothing, and the second stops at that record. Neither counts
// as a success, because nothing was moved.
TEST_F(LegacyDataQuarantineTest, NothingStoredLeavesAnEmptyTombstoneOnce) {
    EXPECT_EQ(run(), Outcome::nothingToQuarantine());
    EXPECT_EQ(defaults->string(Q::tombstoneKey), "empty");
    EXPECT_EQ(run(), Outcome::alreadyQuarantined());
    EXPECT_EQ(successes, 0);
}

TEST_F(LegacyDataQuarantineTest, SealsTheLegacyStateAndRemovesIt) {
    // Bytes that do not decode as a state are moved just the same; decoding only decides the flag
    // in the outcome.
    for (const Bytes& legacy : {validState(), toBytes("arbitrary bytes, not a state")}) {
        const bool valid = legacy == validState();
        SCOPED_TRACE(valid);
        // Fresh stores for each payload, since the tombstone and sealed file of the first would
        // otherwise decide the second run.
        defaults = std::make_shared<InMemoryUserDefaults>();
        bytes = std::make_shared<InMemoryTenantCacheByteStore>();
        successes = 0;
        defaults->setData(Q::stateKey, legacy);

        EXPECT_EQ(run(), Outcome::quarantined(static_cast<std::int64_t>(legacy.size()), valid));
        EXPECT_EQ(defaults->string(Q::tombstoneKey), "legacy-global-v1");
        EXPECT_FALSE(holdsState());
        EXPECT_EQ(defaults->data(Q::pendingKey), std::nullopt);
        EXPECT_EQ(openDestination(), legacy);
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(run(), Outcome::alreadyQuarantined());
    }
}

// An "empty" tombstone says nothing was quarantined: a legacy state that turns up after it goes
// to the one destination of the move, under the move's identifier, never to "empty.enc".
TEST_F(LegacyDataQuarantineTest, AnEmptyTombstoneIsNoIdentifier) {
    const Bytes legacy = validState();
    const auto n = static_cast<std::int64_t>(legacy.size());
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "destination already written" : "nothing sealed yet");
        defaults = std::make_shared<InMemoryUserDefaults>();
        bytes = std::make_shared<InMemoryTenantCacheByteStore>();
        successes = 0;
        // With the destination already sealed, the run has to recognise its own earlier copy;
        // otherwise it has to seal one. Both must end with the same outcome and a single file.
        if (interrupted)
            sealDestination(legacy);
        defaults->setString(Q::tombstoneKey, "empty");
        defaults->setData(Q::stateKey, legacy);

        EXPECT_EQ(run(), Outcome::quarantined(n, true));
        EXPECT_EQ(bytes->allPaths(), std::vector<TenantCachePath>{target});
        EXPECT_EQ(openDestination(), legacy);
        EXPECT_EQ(defaults->string(Q::tombstoneKey), "legacy-global-v1");
        EXPECT_FALSE(holdsState());
        EXPECT_EQ(successes, 1);
    }
}

TEST_F(LegacyDataQuarantineTest, OversizeOrKeylessStateStaysWhereItIs) {
    // One byte over the limit. The outcome carries the size but no validity flag, and nothing is
    // written or removed.
    const Bytes huge(static_cast<std::size_t>(Q::maximumBytes) + 1, 'x');
    defaults->setData(Q::stateKey, huge);
    EXPECT_EQ(run(), Outcome::failed({Reason::oversize, Q::maximumBytes + 1, std::nullopt}));
    EXPECT_TRUE(bytes->allPaths().empty());
    EXPECT_TRUE(holdsState());

    // One byte less is the largest state that moves.
    defaults->setData(Q::stateKey, Bytes(huge.begin(), huge.end() - 1));
    EXPECT_EQ(run(), Outcome::quarantined(Q::maximumBytes, false));
    EXPECT_EQ(openDestination().size(), static_cast<std::size_t>(Q::maximumBytes));
    // A new store without the tombstone makes the next state a first move again, not a repeat of
    // the one just completed.
    bytes = std::make_shared<InMemoryTenantCacheByteStore>();
    defaults->removeValue(Q::tombstoneKey);

    defaults->setData(Q::stateKey, validState());
    // A missing key is a passing condition, so the outcome is pending, not failed, and the source
    // stays. Once the keychain is back, the same call completes the move.
    keychain->setUnavailable(true);
    const auto n = static_cast<std::int64_t>(validState().size());
    EXPECT_EQ(run(), Outcome::pending({Reason::keyUnavailable, n, true}));
    EXPECT_EQ(defaults->data(Q::stateKey), validState());
    keychain->setUnavailable(false);
    EXPECT_EQ(run(), Outcome::quarantined(n, true));
}

TEST_F(LegacyDataQuarantineTest, InterruptedMovesResumeWithoutSealingAgain) {
    const Bytes legacy = validState();
    const auto n = static_cast<std::int64_t>(legacy.size());

    // Stopped after the destination was written: the state is still in the defaults.
    sealDestination(legacy);
    defaults->setData(Q::stateKey, legacy);
    EXPECT_EQ(run(), Outcome::quarantined(n, true));
    // Zero seals shows that the existing copy was opened and matched against the source instead of
    // being written again.
    EXPECT_EQ(seals, 0);
    EXPECT_EQ(successes, 1);

    // The state written again after completion: removed again, success not recorded twice.
    defaults->setData(Q::stateKey, legacy);
    EXPECT_EQ(run(), Outcome::quarantined(n, true));
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(holdsState());

    // Stopped after the source was removed: marker and destination left.
    defaults->removeValue(Q::tombstoneKey);
    setMarker(markerFor(legacy));
    // The marker from markerFor says decodedValidV1 is false, yet the outcome reports true: the
    // flag comes from the reopened bytes, not from the marker.
    EXPECT_EQ(run(), Outcome::quarantined(n, true));
    EXPECT_EQ(defaults->data(Q::pendingKey), std::nullopt);

    // Markers lost, destination only.
    defaults->removeValue(Q::tombstoneKey);
    // With no source, marker or tombstone left, both the size and the validity can only come from
    // opening the sealed file.
    EXPECT_EQ(run(), Outcome::quarantined(n, true));
    EXPECT_EQ(defaults->string(Q::tombstoneKey), "legacy-global-v1");
}

TEST_F(LegacyDataQuarantineTest, FailedReplacementIsPendingAndTheNextRunFinishes) {
    defaults->setData(Q::stateKey, validState());
    const auto n = static_cast<std::int64_t>(validState().size());
    const std::pair<TenantCacheReplacementFailure, Reason> cases[] = {
        {TenantCacheReplacementFailure::temporaryWrite, Reason::destinationWrite},
        {TenantCacheReplacementFailure::replacement, Reason::destinationReplacement},
        {TenantCacheReplacementFailure::destinationReadback, Reason::destinationReadback},
    };
    for (const auto& [failure, reason] : cases) {
        // An injected failure is used up by one replace, so each case sets its own. The run after
        // the loop has none set and succeeds.
        bytes->setNextReplacementFailure(failure);
        EXPECT_EQ(run(), Outcome::pending({reason, n, true})) << enumName(reason);
        EXPECT_TRUE(holdsState());
        EXPECT_FALSE(bytes->exists(target));
    }
    EXPECT_EQ(run(), Outcome::quarantined(n, true));
}

TEST_F(LegacyDataQuarantineTest, DisagreeingRecordsFailAndChangeNothing) {
    const Bytes legacy = validState();
    const auto n = static_cast<std::int64_t>(legacy.size());

    // This copy opens correctly but holds other bytes than the source. Neither side can be taken
    // as the right one, so both are kept.
    sealDestination(toBytes("something else"));
    defaults->setData(Q::stateKey, legacy);
    EXPECT_EQ(run(), Outcome::failed({Reason::conflictingSource, n, true}));
    EXPECT_TRUE(holdsState());

    // Markers that cannot be trusted, with and without the legacy state.
    sealDestination(legacy);
    Json extraKey = markerFor(legacy);
    extraKey["extra"] = 1;
    Json version2 = markerFor(legacy);
    version2["version"] = 2;
    Json wrongDigest = markerFor(legacy);
    // Has the length of a SHA-256 digest in hex, so the marker is well formed and only the
    // comparison with the sealed file can reject it.
    wrongDigest["ciphertextSHA256"] = std::string(64, '0');
    // A count that is not the sealed state's: the destination is not what the marker left.
    Json wrongCount = markerFor(legacy);
    wrongCount["byteCount"] = legacy.size() + 1;
    // These two are wrong in shape, by an unknown key and by a version other than 1, and they
    // block the run even though source and destination agree.
    for (const Json& marker : {extraKey, version2}) {
        setMarker(marker);
        EXPECT_EQ(run(), Outcome::failed({Reason::inconsistentRecovery, n, true})) << marker;
    }
    defaults->removeValue(Q::stateKey);
    // Without the source, the marker is the only account of the move, so its digest and byte count
    // must match the destination as well. The outcome now carries no size or flag, as there is no
    // state to describe.
    for (const Json& marker : {extraKey, version2, wrongDigest, wrongCount}) {
        setMarker(marker);
        EXPECT_EQ(run(), Outcome::failed({Reason::inconsistentRecovery})) << marker;
    }
    EXPECT_TRUE(bytes->exists(target));
    // A sound marker beside a tombstone of another move.
    setMarker(markerFor(legacy));
    // The identifier is well formed but belongs to a different move, so the run must neither
    // complete under it nor overwrite it.
    defaults->setString(Q::tombstoneKey, "another-move");
    EXPECT_EQ(run(), Outcome::failed({Reason::inconsistentRecovery}));
    EXPECT_EQ(defaults->string(Q::tombstoneKey), "another-move");

    defaults->removeValue(Q::pendingKey);
    // Identifiers are lower case. This one differs only in case and is still refused, so the
    // comparison does not fold case.
    defaults->setString(Q::tombstoneKey, "LEGACY-GLOBAL-V1");
    EXPECT_EQ(run(), Outcome::failed({Reason::inconsistentRecovery}));
}

TEST_F(LegacyDataQuarantineTest, HeldTransactionLockIsPendingAndChangesNothing) {
    defaults->setData(Q::stateKey, validState());
    std::optional<Outcome> inside;
    // The inner run uses the same byte store, so its own attempt at the lock meets the one held
    // here. It reports only the reason, without the state's size or validity.
    bytes->withQuarantineTransactionLock([&] { inside = run(); });
    EXPECT_EQ(inside, Outcome::pending({Reason::lockUnavailable}));
    EXPECT_TRUE(holdsState());
    EXPECT_FALSE(quarantine().hasTombstone());
    EXPECT_TRUE(bytes->allPaths().empty());
}

TEST(LegacyDataQuarantineOnDiskTest, SealedFileIsPrivateUnderTheQuarantineFolder) {
    testing::TempDir dir;
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    auto store = std::make_shared<FileTenantCacheByteStore>(dir / "Cache");
    auto keys = std::make_shared<InMemoryTenantCacheKeyStore>();
    defaults->setData(Q::stateKey, toBytes("old global state"));

    EXPECT_EQ(LegacyDataQuarantine(defaults, store, keys).quarantineIfNeeded(),
              Outcome::quarantined(16, false));
    // Spells the path out instead of deriving it from Q::destination, so a change to the on-disk
    // layout fails here.
    const auto file = dir / "Cache" / "Quarantine" / "v1" / "legacy-global-v1.enc";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(
        TenantCacheCrypto::open(*store->read(Q::destination(Q::stableMigrationID)),
                                *keys->quarantineKey(), asBytes("quarantine|v1|legacy-global-v1")),
        toBytes("old global state"));
}

// Without a recorder of its own, a completed move is a "quarantine_written" wipe in the shared
// session ledger; a run that moves nothing records nothing.
TEST(LegacyDataQuarantineLedgerTest, TheDefaultRecorderWritesTheWipeToTheSessionLedger) {
    testing::TempDir dir;
    auto ledger =
        std::make_shared<SessionLedger>(dir / "diagnostics", [] { return timestampFromMillis(0); });
    ledger->begin(Uuid::random(), "1", "1", "development");
    // The shared ledger is global to the process. The reset at the end of the test keeps later
    // tests from recording into a temporary folder that is gone.
    SessionLedger::setShared(ledger);
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    auto keys = std::make_shared<InMemoryTenantCacheKeyStore>();
    LegacyDataQuarantine quarantine(defaults, std::make_shared<InMemoryTenantCacheByteStore>(),
                                    keys);
    // Reads the ledger file afresh on each call and keeps only records with a "wipe" key, so other
    // kinds of record do not affect the comparison.
    const auto wipes = [&] {
        std::vector<std::string> found;
        for (const auto& record :
             readSessionLedger(dir / "diagnostics" / SessionLedger::fileName).records)
            if (record.contains("wipe"))
                found.push_back(record["wipe"].get<std::string>());
        return found;
    };

    EXPECT_EQ(quarantine.quarantineIfNeeded(), Outcome::nothingToQuarantine());
    EXPECT_TRUE(wipes().empty());
    // The first run left an "empty" tombstone, which must not keep this state from being moved by
    // the same object.
    defaults->setData(Q::stateKey, toBytes("old global state"));
    EXPECT_EQ(quarantine.quarantineIfNeeded(), Outcome::quarantined(16, false));
    EXPECT_EQ(wipes(), std::vector<std::string>{"quarantine_written"});
    SessionLedger::setShared(nullptr);
}

// Valid identifiers have 1 to 64 characters from lower-case letters, digits and hyphens, with no
// hyphen at either end: 64 letters pass and 65 fail. The identifier becomes part of a file name,
// so a slash as in "a/b" would change the path.
TEST(LegacyDataQuarantineIDTest, MigrationIdentifiers) {
    for (const std::string& valid : {std::string("legacy-global-v1"), std::string("a"),
                                     std::string("0-9"), std::string(64, 'a')})
        EXPECT_TRUE(Q::isValidMigrationID(valid)) << valid;
    for (const std::string& invalid :
         {std::string(), std::string("-a"), std::string("a-"), std::string("Legacy"),
          std::string("a_b"), std::string(65, 'a'), std::string("a/b")})
        EXPECT_FALSE(Q::isValidMigrationID(invalid)) << invalid;
}

}  // namespace
}  // namespace velnor
