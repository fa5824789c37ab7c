/*
 * The tests save workspace states through a repository, then break or replace the stored bytes
 * behind its back and check what the next load reports and what it leaves in storage. Three
 * records matter: the current state, the last-known-good spare, and a rejected copy that keeps a
 * damaged current record. The repositories in a test share one byte store, so building another one
 * stands for the next launch. Later tests put a whole store on top of the repository, repeat the
 * damage on real files, and cover the factory that derives keys and folder names per user and
 * purges them.
 */
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"

#include <atomic>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/models/persisted_workspace_state.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/workspace/workspace_record_reducers.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using Outcome = WorkspaceStateLoadOutcome;
using Failure = WorkspaceStateRepositoryFailure;

// These literals must parse, because the results are dereferenced without a check while static
// objects are being initialized.
const auto kUser = *TenantID<UserScope>::parse("7f91ff62-818a-4dc0-b9a9-bfd572c8d810");
const auto kOtherUser = *TenantID<UserScope>::parse("3b1d7c0e-2f4a-4c8e-9a55-0d6e1f2a3b4c");
const auto kWorkspace = *TenantID<WorkspaceScope>::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
const auto kOtherWorkspace =
    *TenantID<WorkspaceScope>::parse("0b9a1d4e-5c2f-4e8a-9d61-7f3c2b1a0e99");

// Two calls with the same drive give the same bytes, so tests may call this again for the expected
// value instead of keeping the first result.
Bytes stateNamed(const std::string& drive) {
    PersistedWorkspaceState s;
    s.driveDisplayPath = drive;
    return toBytes(encodePersistedWorkspaceState(s));
}

// Returns the kind of a refused save. A save that goes through marks the test as failed at once,
// so the value returned after that is only a filler and cannot make a comparison with
// sealingFailed pass. Exceptions of other types are not caught here and reach the test.
Failure saveFailure(WorkspaceStateRepository& repository, ByteView bytes) {
    try {
        repository.saveState(bytes);
    } catch (const WorkspaceStateRepositoryError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "save succeeded";
    return Failure::sealingFailed;
}

// Each repository built here uses the same pseudonym, master key and byte store, so one repository
// can read what another wrote. Tests that loop over cases put a new store into bytes first and
// build their repositories afterwards; one built earlier would still work on the previous case's
// records.
class ScopedWorkspaceCacheRepositoryTest : public ::testing::Test {
  protected:
    std::shared_ptr<InMemoryTenantCacheByteStore> bytes =
        std::make_shared<InMemoryTenantCacheByteStore>();
    SymmetricKey master = SymmetricKey::random();
    // Sixty-four characters, the length of a real pseudonym, which is 32 bytes written as hex.
    std::string pseudonym = std::string(64, 'e');
    const Bytes a = stateNamed("A");
    const Bytes b = stateNamed("B");

    // The default seals for real. Tests pass their own sealer to make sealing throw or return
    // bytes that do not open.
    ScopedWorkspaceCacheRepository repository(TenantCacheSealer sealer = TenantCacheCrypto::seal) {
        return ScopedWorkspaceCacheRepository(pseudonym, kWorkspace, master, bytes,
                                              std::move(sealer));
    }
    // Derives the key and the associated data itself instead of asking the repository, so a match
    // also proves that the record was sealed for this owner, workspace and record type. The record
    // must exist, since the read is dereferenced; one sealed under another type makes open throw.
    Bytes openRecord(const TenantCachePath& path, std::string_view type) {
        const auto key = TenantCacheCrypto::workspaceKey(master, kWorkspace);
        return TenantCacheCrypto::open(
            *bytes->read(path), key, asBytes(TenantCacheCrypto::aad(pseudonym, kWorkspace, type)));
    }
    // Plants a correctly sealed record without the repository's checks on its content. Path and
    // type are separate arguments, so a test can also put a record in a place it was not sealed
    // for.
    void sealInto(const TenantCachePath& path, std::string_view type, ByteView plaintext) {
        const auto key = TenantCacheCrypto::workspaceKey(master, kWorkspace);
        bytes->write(
            TenantCacheCrypto::seal(plaintext, key,
                                    asBytes(TenantCacheCrypto::aad(pseudonym, kWorkspace, type))),
            path);
    }
};

TEST_F(ScopedWorkspaceCacheRepositoryTest, SavesRotateTheLastKnownGoodCopy) {
    auto repo = repository();
    // A store with no records at all is a fresh start and needs no recovery.
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::empty());
    repo.saveState(a);
    EXPECT_EQ(openRecord(repo.statePath(), "state"), a);
    // The first save has no earlier record to keep, so the spare gets the same state: current a,
    // spare a.
    EXPECT_EQ(openRecord(repo.lkgPath(), "state-lkg"), a);
    repo.saveState(b);
    EXPECT_EQ(openRecord(repo.statePath(), "state"), b);
    // The second save moves the replaced state into the spare, which gives current b, spare a. The
    // damage tests below rely on this pair: they save a, then b, and expect a back.
    EXPECT_EQ(openRecord(repo.lkgPath(), "state-lkg"), a);
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::current(b));
    EXPECT_EQ(repo.statePath(),
              (TenantCachePath{pseudonym, kWorkspace.description(), "state.enc"}));
}

TEST_F(ScopedWorkspaceCacheRepositoryTest, DamagedCurrentRecordIsKeptAsEvidenceAndRestored) {
    using Damage = std::function<void(Bytes&)>;
    // The damage covers the version byte, the length and the authenticated content. The empty case
    // matters on its own: a record that exists with no bytes counts as damaged, not as missing, so
    // it too must end up in the rejected copy.
    const std::pair<const char*, Damage> damages[] = {
        {"bit flipped in the tag", [](Bytes& e) { e.back() ^= 0x80; }},
        {"bit flipped in the ciphertext", [](Bytes& e) { e[20] ^= 0x01; }},
        {"truncated", [](Bytes& e) { e.resize(e.size() / 2); }},
        {"wrong version byte", [](Bytes& e) { e[0] = 0x02; }},
        {"empty", [](Bytes& e) { e.clear(); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // A new store for each case, so that a rejected copy or a recovered record from the case
        // before cannot decide the outcome.
        bytes = std::make_shared<InMemoryTenantCacheByteStore>();
        auto repo = repository();
        repo.saveState(a);
        repo.saveState(b);
        Bytes envelope = *bytes->read(repo.statePath());
        damage(envelope);
        bytes->write(envelope, repo.statePath());

        EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveredLastKnownGood(a));
        // The damaged envelope is itself the plaintext of the rejected record, sealed again under
        // a type of its own. Opening that record gives the damaged bytes back exactly.
        EXPECT_EQ(openRecord(repo.rejectedPath(), "state-rejected"), envelope);
        // The first load wrote a back as the current record, so the second finds nothing to
        // recover.
        EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::current(a));
    }
}

// A launch's repository decodes what it reads to check it, and hands that record over with the
// bytes it came from, so that the store does not decode them again: the current one, or the
// last-known-good one it recovered.
TEST_F(ScopedWorkspaceCacheRepositoryTest, ALoadHandsOverTheRecordItsBytesDecodeTo) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "recovered" : "current");
        bytes = std::make_shared<InMemoryTenantCacheByteStore>();
        {
            // The writing repository is gone before the launched one loads, so the decoded record
            // can only come from the stored bytes.
            auto repo = repository();
            repo.saveState(a);
            repo.saveState(b);
        }
        if (damaged) {
            Bytes envelope = *bytes->read(repository().statePath());
            envelope.back() ^= 0x80;
            bytes->write(envelope, repository().statePath());
        }
        auto launched = repository();
        const auto outcome = launched.loadStateWithRecovery();
        const Bytes& expected = damaged ? a : b;
        EXPECT_EQ(outcome, damaged ? Outcome::recoveredLastKnownGood(a) : Outcome::current(b));
        // An assertion that stops the test, because the next check dereferences the decoded
        // record.
        ASSERT_TRUE(outcome.decoded);
        EXPECT_EQ(*outcome.decoded,
                  PersistedWorkspaceStateValidator::decodeValidVersionOne(expected));
    }
}

TEST_F(ScopedWorkspaceCacheRepositoryTest, MissingRecordsAreRepairedFromTheOther) {
    auto repo = repository();
    repo.saveState(a);
    repo.saveState(b);
    bytes->remove(repo.lkgPath());
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::current(b));
    // The spare is now b, the only state left to copy. The older a was lost with the removed
    // record.
    EXPECT_EQ(openRecord(repo.lkgPath(), "state-lkg"), b) << "repaired by the load itself";

    repo.saveState(a);  // current a, last-known-good b
    bytes->remove(repo.statePath());
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveredLastKnownGood(b));
    EXPECT_EQ(repo.loadState(), b);
    // The current record was missing, not damaged, so there was nothing to keep as evidence.
    EXPECT_FALSE(bytes->exists(repo.rejectedPath()));
}

// A load that finds the current record valid replaces the spare copy only where it is missing or
// unusable.
TEST_F(ScopedWorkspaceCacheRepositoryTest, ALoadRepairsOnlyAnUnusableSpareCopy) {
    // Each case starts with b in both records and changes only the spare. The type case has the
    // right key and path, but its associated data names "state", so it does not open as a spare.
    // The "{}" case opens and then fails validation. The last two stay untouched: an older valid
    // state is what a spare normally holds, and a newer version is kept although it cannot be
    // loaded here.
    const struct {
        const char* spare;
        std::function<void(const ScopedWorkspaceCacheRepository&)> make;
        bool repaired;
    } cases[] = {
        {"missing", [&](auto& repo) { bytes->remove(repo.lkgPath()); }, true},
        {"not an envelope", [&](auto& repo) { bytes->write(toBytes("garbage"), repo.lkgPath()); },
         true},
        {"sealed for another record type",
         [&](auto& repo) { sealInto(repo.lkgPath(), "state", a); }, true},
        {"no valid record",
         [&](auto& repo) { sealInto(repo.lkgPath(), "state-lkg", toBytes("{}")); }, true},
        {"an older valid record", [&](auto& repo) { sealInto(repo.lkgPath(), "state-lkg", a); },
         false},
        {"a newer version",
         [&](auto& repo) { sealInto(repo.lkgPath(), "state-lkg", toBytes(R"({"version": 2})")); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spare);
        bytes = std::make_shared<InMemoryTenantCacheByteStore>();
        // One save is enough to put b into both records, so the current one is valid in every
        // case.
        repository().saveState(b);
        c.make(repository());
        // Holds no value in the missing case. It is compared only for the spares that must stay
        // byte for byte as they were.
        const auto spare = bytes->read(repository().lkgPath());

        auto launched = repository();
        EXPECT_EQ(launched.loadStateWithRecovery(), Outcome::current(b));
        if (c.repaired)
            EXPECT_EQ(openRecord(launched.lkgPath(), "state-lkg"), b);
        else
            EXPECT_EQ(bytes->read(launched.lkgPath()), spare);
        EXPECT_EQ(bytes->read(launched.statePath()), bytes->read(repository().statePath()));
    }
}

// A store's restore brings the spare copy back before the store is built; a save afterwards still
// keeps the record it replaces, and a removal (before a purge) takes the repaired copy too.
TEST_F(ScopedWorkspaceCacheRepositoryTest, AStoresRestoreRepairsTheSpareCopy) {
    enum class Then { nothing, save, removal };
    // Each round starts with current b and no spare, then goes one of three ways after the
    // restore.
    for (const Then then : {Then::nothing, Then::save, Then::removal}) {
        SCOPED_TRACE(static_cast<int>(then));
        bytes = std::make_shared<InMemoryTenantCacheByteStore>();
        // Two separate repositories do the saves, so the rotation has to work from what is stored
        // and not from what one object remembers.
        repository().saveState(a);
        repository().saveState(b);
        bytes->remove(repository().lkgPath());

        ManualMainExecutor executor;
        FixedWorkspaceDateProvider dates(timestampFromMillis(1'700'000'000'000));
        auto store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<ScopedWorkspaceCacheRepository>(
                 pseudonym, kWorkspace, master, bytes),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = EnvironmentPolicy::productionLike(),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
        ASSERT_TRUE(store->state().didRestorePersistedState);
        // Checked before the executor has run anything: the repair belongs to creating the store,
        // not to later work.
        EXPECT_EQ(openRecord(repository().lkgPath(), "state-lkg"), b);
        if (then == Then::save) {
            // Accepted means only that the save was taken on. Whether it worked shows in
            // persistenceFailure after the flush and the executor run below.
            ASSERT_EQ(store->persist().kind, WorkspacePersistResult::Kind::accepted);
        }
        if (then == Then::removal)
            store->discardPendingPersistence();
        store->flushPersistence();
        executor.runUntilIdle();
        if (then == Then::removal) {
            // The spare had just been repaired, and a removal that overlooked it would leave a
            // state behind that the next load could recover.
            EXPECT_FALSE(bytes->exists(repository().lkgPath()));
            EXPECT_FALSE(bytes->exists(repository().statePath()));
            continue;
        }
        // Holds for both remaining ways. With no save the repaired spare is unchanged, and with a
        // save the replaced record was b, so b is the spare again.
        EXPECT_EQ(openRecord(repository().lkgPath(), "state-lkg"), b);
        EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    }
}

// A store saves into the cache by its writer: after each change the record opens in a new
// repository, as the next launch reads it, to the bytes a full save of the state writes, and the
// next launch's store has the change. A seal that fails is the store's failed save, shown and
// marked unsaved, and the record stays the last one written.
TEST_F(ScopedWorkspaceCacheRepositoryTest, AStoreSaveOpensAtTheNextLaunchAsAFullSaveWrites) {
    // The sealer of each launched store holds this flag too, so the test can switch sealing off
    // and on in a store that already exists, and the flag lives as long as any sealer does.
    const auto failing = std::make_shared<std::atomic<bool>>(false);
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates(timestampFromMillis(1'700'000'000'000));
    // Each call builds a new repository and a new store over the same bytes and master key, as a
    // restart of the application would.
    const auto launch = [&] {
        return WorkspaceStore::create(
            {.stateRepository = std::make_shared<ScopedWorkspaceCacheRepository>(
                 pseudonym, kWorkspace, master, bytes,
                 [failing](ByteView plaintext, const SymmetricKey& key, ByteView aad) {
                     if (*failing)
                         throw std::runtime_error("no sealing today");
                     return TenantCacheCrypto::seal(plaintext, key, aad);
                 }),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = EnvironmentPolicy::productionLike(),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
    };
    // The order matters: the first run lets the store hand over its save, the flush pushes it
    // through the writer, and the second run handles what that left on the executor. Only then are
    // the failure and unsaved flags worth checking.
    const auto settle = [&](WorkspaceStore& store) {
        executor.runUntilIdle();  // the turn ends: an action's own save is handed over
        store.flushPersistence();
        executor.runUntilIdle();
    };
    // The random identifier keeps messages apart whatever their text, and the time comes from the
    // fixed date provider.
    const auto message = [&](const Uuid& channel, std::string text) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = channel;
        m.text = std::move(text);
        m.timestamp = dates.now();
        return m;
    };

    auto store = launch();
    const auto first = store->addChannel("Launch").id;
    const auto second = store->addChannel("Notes").id;
    // The steps build on one another. After all three, the first channel is pinned and holds one
    // message, and the second is archived and holds two, which is what the relaunch at the end
    // expects.
    const struct {
        std::string name;
        std::function<void()> change;
    } steps[] = {
        {"messages in two channels",
         [&] {
             store->insertMessage(message(first, "one"));
             store->insertMessage(message(second, "two"));
         }},
        {"a pin and an archive",
         [&] {
             store->togglePin(first);
             store->archiveChannel(second);
         }},
        {"one more message", [&] { store->insertMessage(message(second, "three")); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
        ASSERT_FALSE(store->state().hasUnsavedChanges);
        const auto stored = repository().loadState();
        ASSERT_TRUE(stored);
        // Compared as text so that a mismatch is readable. The bytes must be equal, so even
        // another order of fields would fail.
        EXPECT_EQ(std::string(stored->begin(), stored->end()),
                  encodePersistedWorkspaceState(workspace_record::makeRecord(store->state())));
    }
    // The last good record, kept to show that the failed save below changes nothing in storage.
    const auto written = repository().loadState();

    *failing = true;
    store->insertMessage(message(first, "lost"));
    // Still accepted, because sealing happens later. The failure is known only once the store has
    // settled.
    EXPECT_EQ(store->persist().kind, WorkspacePersistResult::Kind::accepted);
    settle(*store);
    EXPECT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::repository);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
    EXPECT_EQ(repository().loadState(), written);

    *failing = false;
    // The old store is destroyed and its remaining work run before the next launch, so two stores
    // never work on the same records at once.
    store.reset();
    executor.runUntilIdle();
    const auto relaunched = launch();
    ASSERT_TRUE(relaunched->state().didRestorePersistedState);
    EXPECT_TRUE(relaunched->isPinned(first));
    EXPECT_TRUE(relaunched->isArchived(second));
    // Only "one" is there. The message whose save failed reached no record, and neither switching
    // sealing on again nor destroying the store wrote it afterwards.
    EXPECT_EQ(relaunched->messages(first).size(), 1u);
    EXPECT_EQ(relaunched->messages(second).size(), 2u);
}

TEST_F(ScopedWorkspaceCacheRepositoryTest, NewerVersionIsNeverOverwritten) {
    auto repo = repository();
    repo.saveState(a);
    // Properly sealed, so it opens without trouble and only the version inside sets it apart from
    // a damaged record.
    sealInto(repo.statePath(), "state", toBytes(R"({"version": 2})"));
    const auto stored = bytes->read(repo.statePath());
    // The spare still holds a valid a, but it is not used: recovering from it would replace data
    // that a newer version wrote.
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::newerVersionRequired());
    EXPECT_EQ(saveFailure(repo, b), Failure::recoveryBlocked);
    EXPECT_EQ(bytes->read(repo.statePath()), stored);
    // The plain load has no outcome to report, so a record it cannot use comes back as no value.
    EXPECT_EQ(repo.loadState(), std::nullopt);
}

TEST_F(ScopedWorkspaceCacheRepositoryTest, UnusableRecordsBlockUntilRemoved) {
    auto repo = repository();
    repo.saveState(a);
    // Written without sealing. The first byte is the letter g, 0x67, and not the envelope version
    // 0x01, so the record is refused before any decryption.
    bytes->write(toBytes("garbage"), repo.statePath());
    bytes->write(toBytes("garbage"), repo.lkgPath());
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveryRequired());
    EXPECT_EQ(saveFailure(repo, b), Failure::recoveryBlocked);
    // With no usable spare there is nothing to put in its place, so the damaged record stays where
    // it was.
    EXPECT_EQ(bytes->read(repo.statePath()), toBytes("garbage"));

    // A current record that opens to an invalid state is no better.
    sealInto(repo.statePath(), "state", toBytes(R"({"version": 1})"));
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveryRequired());

    // Removing the state is the way out of the blocked condition: it clears the records, and the
    // next load is a fresh start.
    repo.removeState();
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::empty());

    // Only the evidence of an earlier rejection is left: not a fresh start either.
    bytes->write(toBytes("evidence"), repo.rejectedPath());
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveryRequired());
    EXPECT_EQ(saveFailure(repo, a), Failure::recoveryBlocked);
}

TEST_F(ScopedWorkspaceCacheRepositoryTest, RecordOfAnotherWorkspaceIsRejected) {
    ScopedWorkspaceCacheRepository other(pseudonym, kOtherWorkspace, master, bytes);
    other.saveState(a);
    auto repo = repository();
    // The copied envelope is intact and in the right place, but its key and its associated data
    // were both made from the other workspace's identifier. This workspace has no spare, so the
    // load cannot recover and asks for recovery instead.
    bytes->write(*bytes->read(other.statePath()), repo.statePath());
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveryRequired());
}

TEST_F(ScopedWorkspaceCacheRepositoryTest, SaveFailuresLeaveTheStoredRecordsAlone) {
    auto repo = repository();
    repo.saveState(a);
    // Both states are refused before anything is stored. A version 2 that is acceptable to find on
    // a load, where it blocks, is simply invalid as something to save.
    EXPECT_EQ(saveFailure(repo, toBytes(R"({"version": 1})")), Failure::invalidState);
    EXPECT_EQ(saveFailure(repo, toBytes(R"({"version": 2})")), Failure::invalidState);

    // The sealer's own exception type does not reach the caller; the repository turns it into
    // sealingFailed.
    auto throwing = repository([](ByteView, const SymmetricKey&, ByteView) -> Bytes {
        throw std::runtime_error("no sealing today");
    });
    EXPECT_EQ(saveFailure(throwing, b), Failure::sealingFailed);
    // This sealer reports no error but returns bytes that are no envelope. The save notices
    // because it checks what was sealed, and does not trust that the call returned.
    auto lying = repository([](ByteView, const SymmetricKey&, ByteView) { return toBytes("x"); });
    EXPECT_EQ(saveFailure(lying, b), Failure::writeVerificationFailed);

    // Makes the byte store fail its next replacement. That error reaches the caller as the store's
    // own type, not as a repository failure.
    bytes->setNextReplacementFailure(TenantCacheReplacementFailure::replacement);
    EXPECT_THROW(repo.saveState(b), TenantCacheReplacementError);
    // Five saves have failed by now, each at a different input or stage, and a is still the
    // current record.
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::current(a));
}

TEST(ScopedWorkspaceCacheFileTest, DamagedFilesOnDiskFallBackOrArePreserved) {
    testing::TempDir dir;
    auto store = std::make_shared<FileTenantCacheByteStore>(dir / "Cache");
    const SymmetricKey master = SymmetricKey::random();
    ScopedWorkspaceCacheRepository repo(std::string(64, 'f'), kWorkspace, master, store);
    const Bytes a = stateNamed("A");
    repo.saveState(a);
    repo.saveState(stateNamed("B"));

    auto envelope = *store->read(repo.statePath());
    // Ten bytes are fewer than the 29 an envelope needs even for an empty plaintext.
    envelope.resize(10);
    store->write(envelope, repo.statePath());
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveredLastKnownGood(a));
    EXPECT_TRUE(store->exists(repo.rejectedPath()));

    // A current record that exists but cannot be read may still be good: never replaced.
    store->remove(repo.statePath());
    // A directory under the record's file name exists but cannot be read as a file, which imitates
    // a record that is present and unreadable.
    std::filesystem::create_directories(dir / "Cache" / std::string(64, 'f') /
                                        kWorkspace.description() / "state.enc");
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveryRequired());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Cache" / std::string(64, 'f') /
                                              kWorkspace.description() / "state.enc"));
    EXPECT_THROW(repo.saveState(a), WorkspaceStateRepositoryError);
    // Clears the directory away so that a file can be written at the same path again.
    store->remove(repo.statePath());

    // With both copies damaged nothing is lost: the records stay as they are for recovery.
    store->write(toBytes("x"), repo.statePath());
    store->write(toBytes("y"), repo.lkgPath());
    EXPECT_EQ(repo.loadStateWithRecovery(), Outcome::recoveryRequired());
    EXPECT_EQ(store->read(repo.statePath()), toBytes("x"));
    EXPECT_EQ(store->read(repo.lkgPath()), toBytes("y"));
}

// The parts are shared so that a test can build a second factory over the same keychain, files and
// markers, as a later launch would. The declaration order is needed: the key store is built on the
// keychain, and the factory on everything above it.
class WorkspaceCacheFactoryTest : public ::testing::Test {
  protected:
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    std::shared_ptr<KeychainTenantCacheKeyStore> keys =
        std::make_shared<KeychainTenantCacheKeyStore>(*keychain);
    std::shared_ptr<InMemoryTenantCacheByteStore> bytes =
        std::make_shared<InMemoryTenantCacheByteStore>();
    std::shared_ptr<InMemoryUserDefaults> markers = std::make_shared<InMemoryUserDefaults>();
    int purgesRecorded = 0;
    WorkspaceCacheFactory factory{keys, bytes, markers, [this] { ++purgesRecorded; }};
};

TEST_F(WorkspaceCacheFactoryTest, BuildsRepositoriesPerUserAndWorkspace) {
    auto repo = factory.makeRepository(kUser, kWorkspace);
    ASSERT_TRUE(repo);
    EXPECT_EQ(repo->pseudonym(), factory.pseudonym(kUser));
    // Making a repository stores no file; the first save does.
    EXPECT_TRUE(bytes->allPaths().empty());
    repo->saveState(stateNamed("A"));
    // A second repository for the same user and workspace derives the same folder and key, so it
    // opens what the first one sealed.
    EXPECT_EQ(factory.makeRepository(kUser, kWorkspace)->loadState(), stateNamed("A"));
    EXPECT_EQ(factory.makeRepository(kUser, kOtherWorkspace)->loadStateWithRecovery(),
              Outcome::empty());

    factory.purgeWorkspace(kUser, kWorkspace);
    EXPECT_EQ(factory.makeRepository(kUser, kWorkspace)->loadStateWithRecovery(), Outcome::empty());

    keychain->setUnavailable(true);
    // Without the keychain there is neither a folder name nor a key, so the caller gets no
    // repository at all and must check for null.
    EXPECT_EQ(factory.makeRepository(kUser, kWorkspace), nullptr);
    EXPECT_EQ(factory.pseudonym(kUser), std::nullopt);
}

TEST_F(WorkspaceCacheFactoryTest, PurgeAllRemovesOnlyThatUsersCacheAndKey) {
    factory.makeRepository(kUser, kWorkspace)->saveState(stateNamed("A"));
    // The same workspace identifier for both users, so only the user's pseudonym and key keep the
    // two caches apart.
    factory.makeRepository(kOtherUser, kWorkspace)->saveState(stateNamed("B"));
    bytes->write(toBytes("sealed legacy"), {"Quarantine", "v1", "legacy-global-v1.enc"});
    const auto name = *factory.pseudonym(kUser);

    EXPECT_TRUE(factory.purgeAll(kUser));
    EXPECT_EQ(purgesRecorded, 1);
    EXPECT_FALSE(keychain->contains(KeychainTenantCacheKeyStore::service, "user." + name));
    // Asking for a repository again after the purge works and starts empty, because a missing
    // master key is simply created anew.
    EXPECT_EQ(factory.makeRepository(kUser, kWorkspace)->loadStateWithRecovery(), Outcome::empty());
    EXPECT_EQ(factory.makeRepository(kOtherUser, kWorkspace)->loadState(), stateNamed("B"));
    EXPECT_TRUE(bytes->exists({"Quarantine", "v1", "legacy-global-v1.enc"}));
}

// Without the install key the user's folder cannot be named. Deleting every file outside the
// quarantine would take every other account's cache with it: nothing is deleted, the purge waits.
TEST_F(WorkspaceCacheFactoryTest, PurgeAllWithoutTheInstallKeyDeletesNothingAndRetriesLater) {
    factory.makeRepository(kUser, kWorkspace)->saveState(stateNamed("A"));
    factory.makeRepository(kOtherUser, kWorkspace)->saveState(stateNamed("B"));
    // Both users' paths before the purge, to show that not a single one disappears while the
    // keychain is unavailable.
    const auto before = bytes->allPaths();

    keychain->setUnavailable(true);
    EXPECT_FALSE(factory.purgeAll(kUser));
    EXPECT_EQ(bytes->allPaths(), before);
    factory.retryPendingPurges();  // still unavailable: still waiting
    EXPECT_EQ(bytes->allPaths(), before);
    keychain->setUnavailable(false);

    // Shares only the keys, files and markers with the first factory, so the waiting purge must
    // have been recorded in the markers and not just in memory.
    WorkspaceCacheFactory nextLaunch(keys, bytes, markers);
    nextLaunch.retryPendingPurges();
    EXPECT_EQ(nextLaunch.makeRepository(kUser, kWorkspace)->loadStateWithRecovery(),
              Outcome::empty());
    EXPECT_EQ(nextLaunch.makeRepository(kOtherUser, kWorkspace)->loadState(), stateNamed("B"));
    // The marker goes once the purge is done, so a later retry finds nothing waiting.
    EXPECT_EQ(markers->value(WorkspaceCacheFactory::purgePendingKey), std::nullopt);
}

}  // namespace
}  // namespace velnor
