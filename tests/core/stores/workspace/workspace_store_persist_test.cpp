#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

#include "core/foundation/exception_description.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/stores/workspace/workspace_record_reducers.h"
#include "core/tenancy/cache/tenant_cache_byte_store.h"
#include "tests/core/platform/storage/recording_file_system.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/temp_dir.h"

namespace velnor::testing_workspace {
namespace {

using Persist = WorkspaceStoreFixture;
using K = WorkspacePersistResult::Kind;

TEST_F(Persist, WritesOnlyUserMadeContentAndClearsTheFlagWhenWritten) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    ASSERT_TRUE(store->insertMessage(message(pod, "mine", 5)));
    const auto result = store->persist();
    ASSERT_EQ(result.kind, K::accepted);
    EXPECT_TRUE(store->state().hasUnsavedChanges);  // until the writer reports back
    settle(*store);
    EXPECT_FALSE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->durableGeneration(), result.generation);

    const auto record = repository->record();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->customChannels.empty());
    ASSERT_EQ(record->userMessages.size(), 1u);
    EXPECT_EQ(record->userMessages[0].text, "mine");
    EXPECT_TRUE(record->workspaceSpaces->empty());
    EXPECT_TRUE(record->archivedChannelIDs->empty());
    // Written even when empty.
    ASSERT_TRUE(record->pinnedChannelIDs);
    EXPECT_TRUE(record->pinnedChannelIDs->empty());
    ASSERT_TRUE(record->customCalendarEvents);
    EXPECT_TRUE(record->customCalendarEvents->empty());
    EXPECT_EQ(record->motionEasing, "smooth");
}

TEST_F(Persist, AfterTearDownNothingIsWrittenAndNothingChanges) {
    const auto store = makeStore();
    store->tearDownTenantWork();
    int notifications = 0;
    auto token = store->observe([&](WorkspaceStoreAspect) { ++notifications; });
    EXPECT_EQ(store->persist().kind, K::skipped);
    settle(*store);
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    EXPECT_EQ(repository->saveCalls(), 0);
}

// A write that blocks the store while a newer record is already on its way: the newer one is
// still written, but the store stays blocked, its failure and its unsaved changes shown.
TEST_F(Persist, ARecordWrittenAfterTheBlockDoesNotShowTheStoreSaved) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    settle(*store);
    const auto before = repository->saveCalls();
    repository->hold();
    ASSERT_TRUE(store->insertMessage(message(pod, "one", 1)));
    ASSERT_EQ(store->persist().kind, K::accepted);
    repository->waitUntilInSave(before + 1);
    repository->failSaves(WorkspaceStateRepositoryFailure::restorationFailed);
    ASSERT_TRUE(store->insertMessage(message(pod, "two", 2)));
    ASSERT_EQ(store->persist().kind, K::accepted);
    repository->releaseOne();
    repository->waitUntilInSave(before + 2);
    repository->failSaves(std::nullopt);
    repository->release();
    settle(*store);
    ASSERT_EQ(repository->saveCalls(), before + 2);
    EXPECT_TRUE(store->isRecoveryBlocked());
    EXPECT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::recoveryBlocked);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->persist().failure, WorkspacePersistenceFailure::recoveryBlocked);
}

TEST_F(Persist, ABlockedStoreRefusesAndWritesNothing) {
    repository->store(R"({"version": 3})");
    const auto store = makeStore();
    const auto result = store->persist();
    EXPECT_EQ(result.kind, K::failed);
    EXPECT_EQ(result.failure, WorkspacePersistenceFailure::recoveryBlocked);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), 0);
}

TEST_F(Persist, EnteringABlockRecordsEachTimeAndCallsTheHandlerOnce) {
    struct Recorder final : WorkspaceStoreDiagnostics {
        std::vector<WorkspaceRecoveryCondition> recorded;
        void recordCacheRecovery(WorkspaceRecoveryCondition c) override { recorded.push_back(c); }
    } diagnostics;
    const auto store = WorkspaceStore::create({.stateRepository = repository,
                                               .executor = executor,
                                               .dateProvider = dates,
                                               .environmentPolicy = qaPolicy(),
                                               .initialSurface = WorkspaceSurface::workspace,
                                               .toastDuration = WorkspaceStore::kToastDuration,
                                               .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                               .diagnostics = diagnostics});
    int handled = 0;
    store->setRecoveryBlockHandler([&](WorkspaceRecoveryCondition) { ++handled; });
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    EXPECT_EQ(diagnostics.recorded.size(), 2u);
    EXPECT_EQ(handled, 1);
    // Two failed saves: two toasts, but the failure itself changed only once.
    int indicatorWakes = 0;
    auto token = store->observe({WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::indicators)},
                                [&] { ++indicatorWakes; });
    store->persist();
    store->persist();
    EXPECT_EQ(indicatorWakes, 2);  // unsaved changes, then the failure
}

TEST_F(Persist, ARecordBeyondTheLimitsIsNeverHandedOver) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    for (int i = 0; i < 10'001; ++i)
        store->insertMessage(message(pod, "m", i));
    EXPECT_EQ(store->persist().failure, WorkspacePersistenceFailure::encoding);
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), 0);
}

// The record keeps up to 10,000 messages, counted as each channel's list is taken again: a list
// saved, grown and saved again counts once, at its new length.
TEST_F(Persist, ARecordHoldsTenThousandMessagesCountedAsTheirListsChange) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    for (int i = 0; i < 9'999; ++i)
        store->insertMessage(message(pod, "m", i));
    ASSERT_EQ(store->persist().kind, K::accepted);
    store->insertMessage(message(pod, "ten thousandth", 10'000));
    ASSERT_EQ(store->persist().kind, K::accepted);
    settle(*store);
    EXPECT_EQ(repository->record()->userMessages.size(), 10'000u);
    store->insertMessage(message(pod, "one more", 10'001));
    EXPECT_EQ(store->persist().failure, WorkspacePersistenceFailure::encoding);
}

// The record keeps up to 1,000 of the user's channels; the seeded ones do not count. One more
// refuses the save and leaves the saved record as it was.
TEST_F(Persist, ARecordHoldsAThousandOfTheUsersChannelsAndRefusesOneMore) {
    const auto store = makeStore();
    const auto install = [&](int count) {
        WorkspaceSpace space{Uuid::random(), "Space " + std::to_string(count), std::nullopt,
                             timestampFromMillis(1'700'000'000'000)};
        std::vector<WorkspaceChannel> channels;
        for (int i = 0; i < count; ++i)
            channels.emplace_back(Uuid::random(), "c" + std::to_string(i),
                                  WorkspaceChannel::Kind::channel, space.createdAt, space.createdAt,
                                  0, 1, false, std::nullopt, std::nullopt, std::nullopt, space.id);
        store->installSpace(std::move(space), std::move(channels), {});
    };
    install(1'000);
    ASSERT_EQ(store->persist().kind, K::accepted);
    settle(*store);
    const auto saves = repository->saveCalls();
    ASSERT_EQ(repository->record()->customChannels.size(), 1'000u);

    install(1);
    const auto refused = store->persist();
    EXPECT_EQ(refused.kind, K::failed);
    EXPECT_EQ(refused.failure, WorkspacePersistenceFailure::encoding);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), saves);
    EXPECT_EQ(repository->record()->customChannels.size(), 1'000u);
}

TEST_F(Persist, RepositoryFailuresAreMappedWhenTheWriterReports) {
    struct Case {
        std::exception_ptr error;
        WorkspacePersistenceFailure recorded;
        bool blocks;
    };
    using F = WorkspaceStateRepositoryFailure;
    const auto repositoryError = [](F failure) {
        return std::make_exception_ptr(WorkspaceStateRepositoryError(failure));
    };
    const auto cacheError = [](TenantCacheReplacementFailure failure) {
        return std::make_exception_ptr(TenantCacheReplacementError(failure));
    };
    const Case cases[] = {
        {repositoryError(F::writeVerificationFailed), WorkspacePersistenceFailure::repository,
         false},
        {repositoryError(F::sealingFailed), WorkspacePersistenceFailure::repository, false},
        {repositoryError(F::invalidState), WorkspacePersistenceFailure::repository, false},
        {repositoryError(F::restorationFailed), WorkspacePersistenceFailure::recoveryBlocked, true},
        {repositoryError(F::recoveryBlocked), WorkspacePersistenceFailure::recoveryBlocked, true},
        // The cache could not put its previous copy back.
        {cacheError(TenantCacheReplacementFailure::restoration),
         WorkspacePersistenceFailure::recoveryBlocked, true},
        {cacheError(TenantCacheReplacementFailure::replacement),
         WorkspacePersistenceFailure::repository, false},
        {std::make_exception_ptr(std::runtime_error("disk gone")),
         WorkspacePersistenceFailure::repository, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describeException(c.error));
        repository = std::make_shared<FakeWorkspaceStateRepository>();
        repository->failSavesWith(c.error);
        const auto store = makeStore();
        std::optional<WorkspaceRecoveryCondition> handled;
        store->setRecoveryBlockHandler(
            [&](WorkspaceRecoveryCondition condition) { handled = condition; });
        EXPECT_EQ(store->persist().kind, K::accepted);
        settle(*store);
        EXPECT_EQ(store->state().persistenceFailure, c.recorded);
        EXPECT_TRUE(store->state().hasUnsavedChanges);
        EXPECT_EQ(store->isRecoveryBlocked(), c.blocks);
        EXPECT_EQ(handled.has_value(), c.blocks);
        EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
    }
}

TEST_F(Persist, TheWriterCoalescesToTheNewestStateAndOnlyItClearsTheFlag) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    repository->hold();
    const auto first = store->persist();
    repository->waitUntilInSave();
    store->insertMessage(message(pod, "two", 2));
    store->persist();
    store->insertMessage(message(pod, "three", 3));
    const auto last = store->persist();
    repository->releaseOne();
    repository->waitUntilInSave(2);  // the newest record is being written
    executor.runUntilIdle();
    // The first write has reported, but a newer record is still on its way: still unsaved.
    EXPECT_EQ(store->durableGeneration(), first.generation);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
    repository->release();
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), 2);  // the middle record was never written
    EXPECT_EQ(store->durableGeneration(), last.generation);
    EXPECT_FALSE(store->state().hasUnsavedChanges);
    EXPECT_EQ(repository->record()->userMessages.size(), 2u);
}

// A save refused before it reaches the writer leaves the store unsaved, even when an earlier
// record, which lacks the refused change, is written after the refusal.
TEST_F(Persist, ASaveRefusedAfterAnEarlierOneStaysUnsavedWhenTheEarlierIsWritten) {
    const auto store = makeStore();
    repository->hold();
    const auto earlier = store->persist();
    ASSERT_EQ(earlier.kind, K::accepted);
    repository->waitUntilInSave();
    store->setPurchasedCredits(std::numeric_limits<double>::infinity());
    EXPECT_EQ(store->persist().failure, WorkspacePersistenceFailure::encoding);
    repository->release();
    settle(*store);
    EXPECT_EQ(store->durableGeneration(), earlier.generation);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::encoding);

    // A record that holds everything is what makes the store saved again.
    store->setPurchasedCredits(12.5);
    ASSERT_EQ(store->persist().kind, K::accepted);
    settle(*store);
    EXPECT_FALSE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
}

// A waiting save answers from its own write, handling the reports there and then: an older
// report not yet delivered is handled first, and none is handled again later.
TEST_F(Persist, AWaitingSaveAnswersFromItsWriteAndKeepsTheReportsInOrder) {
    const auto store = makeStore();
    repository->hold();
    const auto first = store->persist();
    repository->waitUntilInSave();
    repository->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    // The first write fails; the awaited one, written after it, is let through and succeeds.
    std::jthread disk([&] {
        repository->releaseOne();
        repository->waitUntilInSave(2);
        repository->failSaves(std::nullopt);
        repository->release();
    });
    const auto awaited = store->persistAndAwaitWrite();
    disk.join();
    EXPECT_EQ(awaited.kind, K::accepted);
    EXPECT_GT(awaited.generation, first.generation);
    const auto answered = [&] {
        EXPECT_EQ(store->durableGeneration(), awaited.generation);
        EXPECT_FALSE(store->state().hasUnsavedChanges);
        EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    };
    answered();
    executor.runUntilIdle();  // the posted deliveries find nothing left
    answered();

    // A write the disk refuses is the answer's failure, mapped as any report is.
    repository->failSaves(WorkspaceStateRepositoryFailure::restorationFailed);
    const auto refused = store->persistAndAwaitWrite();
    EXPECT_EQ(refused.kind, K::failed);
    EXPECT_EQ(refused.failure, WorkspacePersistenceFailure::recoveryBlocked);
    EXPECT_TRUE(store->isRecoveryBlocked());
    EXPECT_EQ(store->durableGeneration(), awaited.generation);
    EXPECT_EQ(store->persistAndAwaitWrite().failure, WorkspacePersistenceFailure::recoveryBlocked);
}

// The writer encodes off the main thread; the bytes are exactly the record's encoding.
TEST_F(Persist, TheWriterStoresTheRecordsOwnEncoding) {
    const auto store = makeStore();
    ASSERT_TRUE(store->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "a", 1)));
    store->setPurchasedCredits(12.5);
    ASSERT_TRUE(store->persist().succeeded());
    settle(*store);
    const auto expected =
        encodePersistedWorkspaceState(workspace_record::makeRecord(store->state()));
    const auto stored = repository->loadState();
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->begin(), stored->end()), expected);
}

// A save copies only the message lists that changed since the one before, and the writer joins
// them with those it holds: each save still writes, byte for byte, the full record's encoding.
TEST_F(Persist, ASaveOfWhatChangedWritesTheBytesOfAFullSave) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    const auto other = std::ranges::find_if(store->channels(), [&](const WorkspaceChannel& c) {
                           return c.id != pod && c.kind == WorkspaceChannel::Kind::channel;
                       })->id;
    Uuid added;
    const struct {
        std::string name;
        std::function<void()> change;
    } steps[] = {
        {"messages in two channels",
         [&] {
             store->insertMessage(message(pod, "one", 1));
             store->insertMessage(message(other, "two", 2));
         }},
        {"one more in one of them", [&] { store->insertMessage(message(other, "three", 3)); }},
        {"a select, a pin and an archive",
         [&] {
             store->openChannel(other);
             store->togglePin(other);
             store->archiveChannel(pod);
         }},
        {"a new channel with a message",
         [&] {
             added = store->addChannel("Launch").id;
             store->insertMessage(message(added, "four", 4));
         }},
        {"pulled messages merged before the others",
         [&] { store->mergeRemoteMessages({message(added, "early", -5)}, added); }},
        {"nothing", [] {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        executor.runUntilIdle();  // the coalesced save of the actions
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
        const auto stored = repository->loadState();
        ASSERT_TRUE(stored);
        EXPECT_EQ(std::string(stored->begin(), stored->end()),
                  encodePersistedWorkspaceState(workspace_record::makeRecord(store->state())));
    }
    EXPECT_EQ(repository->record()->userMessages.size(), 5u);
}

// The queued user-state entry is made on the writer's thread from the state shared with it: after
// each change the saved entry is the JSON of the whole state built here, a channel changed in
// place included. Its size check comes back from the writer: the too-large mark shows once the
// save is reported, and goes with the next entry that fits.
TEST_F(Persist, TheUserStateEntryMadeByTheWriterIsTheWholeStatesAndItsSizeCheckComesBack) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    Uuid added;
    const struct {
        std::string name;
        std::function<void()> change;
    } steps[] = {
        {"a new channel", [&] { added = store->addChannel("Launch").id; }},
        {"a select, a pin and an archive",
         [&] {
             store->openChannel(pod);
             store->togglePin(added);
             store->archiveChannel(added);
         }},
        {"the channel changed in place",
         [&] {
             WorkspaceChannel::IdentityRecord identity;
             identity.emojiGlyph = "\U0001F680";
             store->setChannelIdentity(identity, added);
             store->pushUserStateToSync();
         }},
        {"a second channel", [&] { store->addChannel("Later"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        executor.runUntilIdle();  // the coalesced entry and its save
        settle(*store);
        const auto record = repository->record();
        ASSERT_TRUE(record && record->pendingUserStateSync);
        EXPECT_EQ(record->pendingUserStateSync->state.get(),
                  Json(store->sanitizingCalendarEvents(store->currentRemoteUserState())));
        EXPECT_EQ(store->state().userStateSyncFailure, std::nullopt);
    }

    store->savePersonalization("", std::string(1'100'000, 'x'));
    executor.runUntilIdle();
    settle(*store);
    EXPECT_EQ(store->state().userStateSyncFailure, UserStateSyncFailure::payloadTooLarge);
    EXPECT_TRUE(repository->record()->pendingUserStateSync);  // saved on the device all the same
    store->savePersonalization("", "Short again.");
    executor.runUntilIdle();
    settle(*store);
    EXPECT_EQ(store->state().userStateSyncFailure, std::nullopt);
}

// What only the whole record shows, one message ID in two channels, the writer finds: the save
// fails as one the record cannot carry, and the record saved before stays.
TEST_F(Persist, AnIDTwiceAcrossChannelsFailsTheSaveAndKeepsTheSavedRecord) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    const auto other = store->addChannel("Launch").id;
    auto first = message(pod, "one", 1);
    store->insertMessage(first);
    ASSERT_TRUE(store->persist().succeeded());
    settle(*store);
    const auto saved = repository->loadState();

    auto twin = message(other, "twin", 2);
    twin.id = first.id;
    store->insertMessage(twin);
    EXPECT_TRUE(store->persist().succeeded());  // each list by itself is sound
    settle(*store);
    EXPECT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::encoding);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
    EXPECT_EQ(repository->loadState(), saved);
}

// One message ID twice in one channel's list is found as the list is taken: the call fails and
// nothing reaches the writer, whichever messages stand between the two.
TEST_F(Persist, AnIDTwiceInOneChannelFailsTheCallAndHandsNothingOver) {
    for (const int between : {0, 3}) {
        SCOPED_TRACE(between);
        const auto store = makeStore();
        const auto channel = store->addChannel("Launch").id;
        const auto first = message(channel, "one", 1);
        store->insertMessage(first);
        for (int i = 0; i < between; ++i)
            store->insertMessage(message(channel, "between", 2 + i));
        auto twin = message(channel, "twin", 10);
        twin.id = first.id;
        store->insertMessage(twin);
        settle(*store);  // the channel's own save, if it made one
        const auto saves = repository->saveCalls();
        EXPECT_EQ(store->persist().failure, WorkspacePersistenceFailure::encoding);
        settle(*store);
        EXPECT_EQ(repository->saveCalls(), saves);
    }
}

// What a quit compares to tell an unchanged workspace is the digest of the very bytes a save
// writes, though it hashes them piece by piece (here over many pieces, among seeded messages).
TEST_F(Persist, TheUnchangedCheckDigestsExactlyTheBytesASaveWrites) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(store->insertMessage(
            message(pod, "line " + std::to_string(i) + " " + std::string(300, 'x'), i + 1)));
    ASSERT_TRUE(store->persist().succeeded());
    settle(*store);
    const auto stored = repository->loadState();
    ASSERT_TRUE(stored);
    ASSERT_GT(stored->size(), 3u * 64 * 1024);
    EXPECT_EQ(workspace_record::recordFingerprint(store->state()), sha256(*stored));

    store->setSidebarCollapsed(true);
    EXPECT_NE(workspace_record::recordFingerprint(store->state()), sha256(*stored));
    store->setPurchasedCredits(std::numeric_limits<double>::infinity());
    EXPECT_EQ(workspace_record::recordFingerprint(store->state()), std::nullopt);
}

// A value the record cannot carry is refused by persist() itself, before anything is handed over.
TEST_F(Persist, AValueJsonCannotCarryFailsTheCallNotTheWriter) {
    const auto store = makeStore();
    store->setPurchasedCredits(std::numeric_limits<double>::quiet_NaN());
    const auto result = store->persist();
    EXPECT_EQ(result.kind, K::failed);
    EXPECT_EQ(result.failure, WorkspacePersistenceFailure::encoding);
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), 0);
}

TEST_F(Persist, ADurableQueuedPushIsTheOneWritten) {
    repository->store(encodePersistedWorkspaceState([] {
        PersistedWorkspaceState r;
        r.driveDisplayPath = "Google Drive";
        r.pendingUserStateSync = PersistedUserStateSyncEnvelope{7, Json{{"version", 1}}};
        r.lastUserStateSyncGeneration = 7;
        return r;
    }()));
    const auto store = makeStore();
    ASSERT_TRUE(store->persist().succeeded());
    settle(*store);
    EXPECT_EQ(store->state().durablePendingUserStateSyncGeneration, 7u);
    EXPECT_EQ(repository->record()->pendingUserStateSync->generation, 7u);
}

// Each local change is queued as it is made, under its own generation, not later in the turn.
TEST_F(Persist, EachLocalChangeIsQueuedAtOnce) {
    const auto store = makeStore();
    const auto before = store->state().lastUserStateSyncGeneration.value_or(0);
    store->setMotionEasing(MotionEasing::snappy);
    ASSERT_TRUE(store->state().pendingUserStateSync);
    EXPECT_EQ(store->state().pendingUserStateSync->generation, before + 1);
    store->setMotionEasing(MotionEasing::gentle);
    EXPECT_EQ(store->state().pendingUserStateSync->generation, before + 2);
    EXPECT_EQ(store->state().lastUserStateSyncGeneration, before + 2);
    settle(*store);
    EXPECT_EQ(repository->record()->pendingUserStateSync->generation, before + 2);
}

// The last generation of the counter is still handed out and read back; after it a change is
// refused, not queued.
TEST_F(Persist, TheLastGenerationIsHandedOutAndThenAChangeIsRefused) {
    constexpr auto last = std::numeric_limits<std::uint64_t>::max() - 1;
    repository->store(encodePersistedWorkspaceState([&] {
        PersistedWorkspaceState r;
        r.driveDisplayPath = "Google Drive";
        r.pendingUserStateSync = PersistedUserStateSyncEnvelope{last, Json{{"version", 1}}};
        r.lastUserStateSyncGeneration = last;
        return r;
    }()));
    const auto store = makeStore();
    ASSERT_EQ(store->state().userStateSyncFailure, std::nullopt);
    store->setMotionEasing(MotionEasing::snappy);
    settle(*store);
    EXPECT_EQ(store->state().userStateSyncFailure, std::nullopt);
    EXPECT_EQ(store->state().lastUserStateSyncGeneration, last + 1);
    auto saved = repository->record();
    ASSERT_TRUE(saved) << "the saved record reads back";
    EXPECT_EQ(saved->lastUserStateSyncGeneration, last + 1);
    EXPECT_EQ(saved->pendingUserStateSync->generation, last + 1);

    store->setMotionEasing(MotionEasing::gentle);
    settle(*store);
    EXPECT_EQ(store->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    EXPECT_EQ(store->state().lastUserStateSyncGeneration, last + 1);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
}

TEST_F(Persist, ARetryAfterTheFailureClearedSucceedsAndLiftsTheLocalFailure) {
    // A record whose queue could not be trusted: the user state's local failure stands.
    PersistedWorkspaceState record;
    record.driveDisplayPath = "Google Drive";
    record.lastUserStateSyncGeneration = 0;
    repository->saveState(asBytes(encodePersistedWorkspaceState(record)));
    repository->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    const auto store = makeStore();
    ASSERT_EQ(store->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    ASSERT_TRUE(store->state().isUserStateQueueBlockedByInvalidMetadata);
    store->persist();
    settle(*store);
    ASSERT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::repository);
    repository->failSaves(std::nullopt);
    EXPECT_TRUE(store->retryPersistence().succeeded());
    settle(*store);
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    EXPECT_FALSE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->state().userStateSyncFailure, std::nullopt);
    EXPECT_FALSE(store->state().isUserStateQueueBlockedByInvalidMetadata);
}

// A full disk under the real settings file: the message stays in the store and the failure is
// shown; nothing is tried again on its own, every failed save shows the toast again, and the
// retry asked for after space comes back saves it.
TEST_F(Persist, ASaveTheDiskRefusesIsShownKeptAndSavedByTheRetryAskedFor) {
    testing::TempDir dir;
    testing::RecordingFileSystem disk;
    auto defaults = std::make_shared<JsonFileUserDefaults>(dir.path(), "standard", disk);
    const auto store = WorkspaceStore::create(
        {.stateRepository = std::make_shared<UserDefaultsWorkspaceStateRepository>(
             defaults, VelnorWorkspacePersistence::stateKey),
         .executor = executor,
         .dateProvider = dates,
         .environmentPolicy = qaPolicy(),
         .initialSurface = WorkspaceSurface::workspace,
         .toastDuration = WorkspaceStore::kToastDuration,
         .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
         .clock = executor.clock()});
    const auto saved = [&]() -> std::vector<std::string> {
        const auto bytes =
            JsonFileUserDefaults(dir.path(), "standard").data(VelnorWorkspacePersistence::stateKey);
        const auto record =
            bytes ? PersistedWorkspaceStateValidator::decodeValidVersionOne(*bytes) : std::nullopt;
        std::vector<std::string> texts;
        if (record)
            for (const auto& m : record->userMessages)
                texts.push_back(m.text);
        return texts;
    };

    disk.writeError = ENOSPC;
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    ASSERT_TRUE(store->insertMessage(message(pod, "sent on a full disk", 5)));
    store->persist();
    settle(*store);
    EXPECT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::repository);
    EXPECT_TRUE(store->state().hasUnsavedChanges);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
    EXPECT_TRUE(saved().empty());

    // Space comes back, but nothing tries again on its own.
    disk.writeError = 0;
    executor.advance(std::chrono::minutes(5));
    settle(*store);
    EXPECT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::repository);
    EXPECT_TRUE(saved().empty());

    // A save that fails again shows the toast again.
    disk.writeError = ENOSPC;
    store->retryPersistence();
    settle(*store);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
    executor.advance(std::chrono::seconds(5));
    settle(*store);
    EXPECT_EQ(store->toastMessage(), std::nullopt);
    EXPECT_TRUE(saved().empty());

    // Full again: the next failed save is announced again.
    disk.writeError = ENOSPC;
    store->retryPersistence();
    settle(*store);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);

    disk.writeError = 0;
    EXPECT_TRUE(store->retryPersistence().succeeded());
    settle(*store);
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    EXPECT_FALSE(store->state().hasUnsavedChanges);
    EXPECT_EQ(saved(), std::vector<std::string>{"sent on a full disk"});
}

TEST_F(Persist, ReleasingTheStoreDoesNotLoseAHandedOverRecord) {
    auto store = makeStore();
    store->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "last words", 9));
    repository->hold();
    store->persist();
    repository->waitUntilInSave();
    store.reset();  // does not wait for the writer
    repository->release();
    // The released writer is joined by the process: once that is waited for, its save is done
    // and it holds nothing (a fuzz input or a test ends only after that).
    joinAbandonedWorkers();
    EXPECT_EQ(repository.use_count(), 1);
    EXPECT_EQ(repository->record()->userMessages.at(0).text, "last words");
    executor.runUntilIdle();  // nothing arrives for the released store
}

}  // namespace
}  // namespace velnor::testing_workspace
