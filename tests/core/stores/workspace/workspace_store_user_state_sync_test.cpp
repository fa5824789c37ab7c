#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

#include "core/platform/http/curl_http_transport.h"
#include "core/stores/workspace/workspace_store_user_state_sync.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fixture_http_server.h"

namespace velnor::testing_workspace {
namespace {

// The backend row of one user, shared by every device in a test. It can be told to lose the next
// writes to another device, so that a compare-and-swap meets a conflict.
class ScriptedUserStateBackend final : public UserStateSyncing {
  public:
    VersionedRemoteUserState pullUserState(const std::string&, std::stop_token) override {
        std::lock_guard lock(mutex_);
        ++pulls_;
        if (pullError_)
            std::rethrow_exception(pullError_);
        return {state_, revision_};
    }
    UserStateCASResult compareAndSwapUserState(const std::string&, const RemoteUserState& state,
                                               std::int64_t expectedRevision,
                                               std::stop_token) override {
        std::unique_lock lock(mutex_);
        const int number = ++writes_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holding_ || number <= admitted_; });
        if (writeError_)
            std::rethrow_exception(writeError_);
        if (nextConflict_)
            return {UserStateCASResult::Conflict{*std::exchange(nextConflict_, std::nullopt)}};
        if (std::exchange(landNextAsConflict_, false)) {
            state_ = state;
            ++revision_;
            return {UserStateCASResult::Conflict{{state_, revision_}}};
        }
        if (racingWrites_ > 0) {
            --racingWrites_;
            RemoteUserState other;
            other.nickname = RemoteUserState::Entry<std::string>{
                "racer " + std::to_string(revision_), timestampFromMillis(revision_)};
            state_ = other;
            ++revision_;
        }
        if (expectedRevision != revision_ ||
            revision_ == std::numeric_limits<std::int64_t>::max())
            return {UserStateCASResult::Conflict{{state_, revision_}}};
        state_ = state;
        ++revision_;
        return {UserStateCASResult::Applied{revision_ + appliedRevisionSkew_}};
    }

    // Writes wait inside the backend until released.
    void holdWrites(bool hold) {
        std::lock_guard lock(mutex_);
        holding_ = hold;
        changed_.notify_all();
    }
    // While writes are held, the first `count` writes in all go through.
    void admitWrites(int count) {
        std::lock_guard lock(mutex_);
        admitted_ = count;
        changed_.notify_all();
    }
    // The next write is not taken; it is answered as a conflict with `snapshot`.
    void answerNextWriteWithConflict(VersionedRemoteUserState snapshot) {
        std::lock_guard lock(mutex_);
        nextConflict_ = std::move(snapshot);
    }
    // The next write is taken, but answered as a conflict with the row it wrote, as when a first
    // answer was lost and the write is found done.
    void landNextWriteAsConflict() {
        std::lock_guard lock(mutex_);
        landNextAsConflict_ = true;
    }
    void waitForWrites(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return writes_ >= count; });
    }
    void raceNextWrites(int count) {
        std::lock_guard lock(mutex_);
        racingWrites_ = count;
    }
    void failPulls(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        pullError_ = std::move(error);
    }
    void failWrites(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        writeError_ = std::move(error);
    }
    // Applied answers name a revision this far past the one written.
    void skewAppliedRevisions(std::int64_t skew) {
        std::lock_guard lock(mutex_);
        appliedRevisionSkew_ = skew;
    }
    void setRow(std::optional<RemoteUserState> state, std::int64_t revision) {
        std::lock_guard lock(mutex_);
        state_ = std::move(state);
        revision_ = revision;
    }
    VersionedRemoteUserState row() {
        std::lock_guard lock(mutex_);
        return {state_, revision_};
    }
    int writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    int pulls() {
        std::lock_guard lock(mutex_);
        return pulls_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    std::optional<RemoteUserState> state_;
    std::int64_t revision_ = 0;
    int pulls_ = 0;
    int writes_ = 0;
    int racingWrites_ = 0;
    int admitted_ = 0;
    std::optional<VersionedRemoteUserState> nextConflict_;
    bool landNextAsConflict_ = false;
    std::int64_t appliedRevisionSkew_ = 0;
    std::exception_ptr pullError_;
    std::exception_ptr writeError_;
};

struct UserStateSync : WorkspaceStoreFixture {
    std::shared_ptr<ScriptedUserStateBackend> backend =
        std::make_shared<ScriptedUserStateBackend>();
    std::shared_ptr<FakeWorkspaceStateRepository> otherDisk =
        std::make_shared<FakeWorkspaceStateRepository>();

    std::shared_ptr<WorkspaceStore> device(std::shared_ptr<FakeWorkspaceStateRepository> disk,
                                           std::shared_ptr<ScriptedUserStateBackend> on = nullptr) {
        auto store = unconnected(std::move(disk));
        store->startUserStateSync(on ? on : backend, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
        return store;
    }
    std::shared_ptr<WorkspaceStore> unconnected(std::shared_ptr<FakeWorkspaceStateRepository> disk) {
        return WorkspaceStore::create({.stateRepository = std::move(disk),
                                             .executor = executor,
                                             .dateProvider = dates,
                                             .environmentPolicy = qaPolicy(),
                                             .initialSurface = WorkspaceSurface::workspace,
                                             .toastDuration = WorkspaceStore::kToastDuration,
                                             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                             .clock = executor.clock()});
    }

    static bool settled(const WorkspaceStore& store) {
        return store.isUserStateConnectionWriteReady() && !store.state().hasUnsyncedUserState;
    }
    bool runUntilSettled(const std::vector<std::shared_ptr<WorkspaceStore>>& stores) {
        return executor.runUntil(
            [&] { return std::ranges::all_of(stores, [](const auto& s) { return settled(*s); }); });
    }
    // A store whose generation counter is spent, with a change that could not be queued: unsynced,
    // with nothing in the queue.
    std::shared_ptr<WorkspaceStore> unsyncedWithNothingQueued(
        std::shared_ptr<FakeWorkspaceStateRepository> disk) {
        PersistedWorkspaceState r;
        r.driveDisplayPath = "Google Drive";
        r.lastUserStateSyncGeneration = std::numeric_limits<std::uint64_t>::max();
        disk->store(encodePersistedWorkspaceState(r));
        const auto a = unconnected(std::move(disk));
        executor.advance(std::chrono::seconds(1));
        a->setMotionEasing(MotionEasing::snappy);
        settle(*a);
        return a;
    }
    // A personalization change whose queueing the disk refuses; the disk then takes saves again.
    void refuseAQueueing(WorkspaceStore& a, FakeWorkspaceStateRepository& disk,
                         const std::string& nickname) {
        disk.failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization(nickname, "");
        settle(a);
        disk.failSaves(std::nullopt);
        ASSERT_EQ(a.state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    }
    // A change whose push meets `races` racing writes, the `held`-th conflict's merge queued and
    // its record held inside the disk's save. Returns the backend's writes before the change, or
    // -1 when the run did not get there.
    int holdAConflictMergesRecord(WorkspaceStore& a, ScriptedUserStateBackend& on,
                                  FakeWorkspaceStateRepository& disk, int races, int held) {
        const int written = on.writes();
        on.raceNextWrites(races);
        on.holdWrites(true);
        on.admitWrites(written + held - 1);
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization("Mine", "");
        if (!executor.runUntil([&] { return on.writes() == written + held; }))
            return -1;
        executor.runUntilIdle();
        const auto saves = disk.saveCalls();
        disk.hold();
        const auto sent = a.state().pendingUserStateSync->generation;
        on.admitWrites(written + held);
        if (!executor.runUntil([&] { return a.state().pendingUserStateSync->generation > sent; }))
            return -1;
        disk.waitUntilInSave(saves + 1);
        executor.runUntilIdle();
        return written;
    }
    // One run sends a change and then, one at a time, two changes queued while the write before
    // each was held; a fourth change is queued during the third write, its record held by the
    // disk (with `laterRecord`, a persistence retry's record on its way after it), and the third
    // write is answered. Returns the writes made before the run and the disk's saves before the
    // fourth change.
    std::pair<int, int> queueDuringARunsLastWrite(WorkspaceStore& a, ScriptedUserStateBackend& on,
                                                  FakeWorkspaceStateRepository& disk,
                                                  bool laterRecord) {
        EXPECT_TRUE(runUntilSettled({a.shared_from_this()}));
        settle(a);
        const int w = on.writes();
        on.holdWrites(true);
        on.admitWrites(w);
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization("One", "");
        EXPECT_TRUE(executor.runUntil([&] { return on.writes() == w + 1; }));
        for (const auto easing : {MotionEasing::gentle, MotionEasing::snappy}) {
            executor.advance(std::chrono::seconds(1));
            a.setMotionEasing(easing);
            settle(a);
            const int admitted = on.writes();
            on.admitWrites(admitted);
            EXPECT_TRUE(executor.runUntil([&] { return on.writes() == admitted + 1; }));
        }
        const auto calls = disk.saveCalls();
        disk.hold();
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization("Four", "");
        disk.waitUntilInSave(calls + 1);
        if (laterRecord) {
            EXPECT_TRUE(a.retryPersistence().succeeded());
        }
        const auto revision = a.observedUserStateRevision();
        on.admitWrites(w + 3);
        EXPECT_TRUE(executor.runUntil([&] { return a.observedUserStateRevision() != revision; }));
        executor.runUntilIdle();
        EXPECT_EQ(on.writes(), w + 3);
        return {w, calls};
    }
    // A change queued, its record held by the disk, while the backend holds the answer to the
    // write of the change before it; the writes made before both.
    int queueAChangeDuringAHeldWrite(WorkspaceStore& a, ScriptedUserStateBackend& on,
                                     FakeWorkspaceStateRepository& disk) {
        EXPECT_TRUE(runUntilSettled({a.shared_from_this()}));
        settle(a);
        const auto written = on.writes();
        on.holdWrites(true);
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization("First", "");
        EXPECT_TRUE(executor.runUntil([&] { return on.writes() == written + 1; }));
        const auto calls = disk.saveCalls();
        disk.hold();
        executor.advance(std::chrono::seconds(1));
        a.setMotionEasing(MotionEasing::snappy);
        disk.waitUntilInSave(calls + 1);
        return written;
    }
    // `change` handed over while the writer is held in an earlier save, so that it then takes the
    // change's queueing record, the newest, alone; returns with that record held inside the disk's
    // save, and the disk's saves before the earlier one.
    int queueWithItsRecordHeld(WorkspaceStore& a, FakeWorkspaceStateRepository& disk,
                               const std::function<void()>& change) {
        const auto calls = disk.saveCalls();
        disk.hold();
        a.persist();
        disk.waitUntilInSave(calls + 1);
        executor.advance(std::chrono::seconds(1));
        change();
        disk.releaseOne();
        disk.waitUntilInSave(calls + 2);
        return calls;
    }
    // Another device writes a later nickname to the row, and the store reads it.
    bool anotherDeviceMovesTheRowOnAndItIsRead(WorkspaceStore& a, ScriptedUserStateBackend& on) {
        const auto row = on.row();
        auto newer = *row.state;
        newer.nickname = RemoteUserState::Entry<std::string>{
            "Other", row.state->nickname->updatedAt + std::chrono::seconds(5)};
        on.setRow(newer, row.revision + 1);
        bool pulled = false;
        a.pullUserStateFromSync([&] { pulled = true; });
        return executor.runUntil([&] { return pulled; }) &&
               a.state().personalizationNickname == "Other";
    }
    struct ConnectedDevice {
        std::shared_ptr<FakeWorkspaceStateRepository> disk;
        std::shared_ptr<ScriptedUserStateBackend> on;
        std::shared_ptr<WorkspaceStore> a;  // null when it did not get there
    };
    // A device that settled with its backend, then pushed a change whose answer the backend holds.
    ConnectedDevice aDeviceHoldingTheAnswerToAPush() {
        ConnectedDevice d{std::make_shared<FakeWorkspaceStateRepository>(),
                          std::make_shared<ScriptedUserStateBackend>(), nullptr};
        const auto a = device(d.disk, d.on);
        if (!runUntilSettled({a}))
            return d;
        holdTheAnswerToAPush(*a, *d.on);
        settle(*a);
        d.a = a;
        return d;
    }
    // The held answer to a push let through, and the acknowledgement's record held inside the
    // disk's save; the disk's saves before it.
    int holdAnAcknowledgementsRecord(WorkspaceStore& a, ScriptedUserStateBackend& on,
                                     FakeWorkspaceStateRepository& disk) {
        const auto calls = disk.saveCalls();
        disk.hold();
        on.holdWrites(false);
        EXPECT_TRUE(executor.runUntil([&] { return !a.state().pendingUserStateSync; }));
        disk.waitUntilInSave(calls + 1);
        return calls;
    }
    // A personalization change whose push the backend has taken and holds the answer to.
    void holdTheAnswerToAPush(WorkspaceStore& a, ScriptedUserStateBackend& on) {
        const auto written = on.writes();
        on.holdWrites(true);
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization("Kept", "");
        ASSERT_TRUE(executor.runUntil([&] { return on.writes() == written + 1; }));
    }
};

TEST_F(UserStateSync, ChangesOnTwoDevicesConverge) {
    const auto a = device(repository);
    const auto b = device(otherDisk);
    ASSERT_TRUE(runUntilSettled({a, b}));

    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Ada", "Be brief.");
    executor.advance(std::chrono::seconds(1));
    b->setMotionEasing(MotionEasing::gentle);
    ASSERT_TRUE(runUntilSettled({a, b}));
    // The later device has what the earlier one wrote only after it pulls again.
    bool pulled = false;
    a->pullUserStateFromSync([&] { pulled = true; });
    ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
    pulled = false;
    b->pullUserStateFromSync([&] { pulled = true; });
    ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
    ASSERT_TRUE(runUntilSettled({a, b}));

    for (const auto& store : {a, b}) {
        EXPECT_EQ(store->state().personalizationNickname, "Ada");
        EXPECT_EQ(store->state().motionEasing, MotionEasing::gentle);
    }
    EXPECT_EQ(backend->row().state->nickname->value, "Ada");
    EXPECT_EQ(backend->row().state->motionEasing->value, "gentle");
    EXPECT_EQ(a->currentRemoteUserState(), b->currentRemoteUserState());
}

TEST_F(UserStateSync, ThreeConflictsBlockTheDrainAndANewChangeOrARetryLiftsIt) {
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "a retry" : "a new change");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = device(disk);
        ASSERT_TRUE(runUntilSettled({a}));
        backend->raceNextWrites(3);
        executor.advance(std::chrono::hours(1'000'000));
        a->savePersonalization("Mine", "");
        ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateDrainBlockedByConflict(); }));
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::conflict);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
        EXPECT_EQ(a->toastMessage(), WorkspaceStore::kUnsyncedUserStateToast);
        EXPECT_EQ(a->toastTone(), ToastTone::confirmation);  // kept on this device: plain

        executor.advance(std::chrono::seconds(1));
        if (retry)
            a->retryUserStateSync();
        else
            a->setMotionEasing(MotionEasing::snappy);
        ASSERT_TRUE(runUntilSettled({a}));
        EXPECT_FALSE(a->isUserStateDrainBlockedByConflict());
        EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
        EXPECT_FALSE(a->state().hasUnsyncedUserState);
        EXPECT_EQ(backend->row().state->nickname->value, "Mine");
        if (!retry) {
            EXPECT_EQ(backend->row().state->motionEasing->value, "snappy");
        }
    }
}

TEST_F(UserStateSync, AStopDuringAWriteAcknowledgesNothing) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    executor.advance(std::chrono::seconds(1));
    const auto written = backend->writes();  // the first connection's own first push
    backend->holdWrites(true);
    a->savePersonalization("Stopped", "");
    // The backend takes the write, but its answer reaches the store only after the stop.
    ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + 1; }));
    a->stopUserStateSync();
    executor.runUntilIdle();
    const auto waiting = executor.pendingCount();
    backend->holdWrites(false);
    ASSERT_TRUE(executor.waitForPending(waiting + 1));  // the answer, posted back
    executor.runUntilIdle();
    EXPECT_TRUE(a->state().pendingUserStateSync.has_value());
    EXPECT_TRUE(a->state().hasUnsyncedUserState);

    // The next connection finds the row already holding the push and confirms it, no new write.
    a->startUserStateSync(backend, "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_FALSE(a->state().pendingUserStateSync.has_value());
    EXPECT_EQ(backend->writes(), written + 1);
    EXPECT_EQ(backend->row().state->nickname->value, "Stopped");
}

// A change made while a write is on its way gets the next generation: the write's answer must
// not take it out of the queue, and it is sent next.
TEST_F(UserStateSync, AChangeQueuedDuringAWriteIsSentAfterIt) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    backend->holdWrites(true);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("First", "");
    ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + 1; }));
    const auto sentGeneration = a->state().pendingUserStateSync->generation;
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    executor.runUntilIdle();
    EXPECT_EQ(a->state().pendingUserStateSync->generation, sentGeneration + 1);
    backend->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(backend->writes(), written + 2);
    EXPECT_EQ(backend->row().state->nickname->value, "First");
    EXPECT_EQ(backend->row().state->motionEasing->value, "snappy");
}

// The backend took the write but the device cannot save that it did, whether the save is refused
// at once or by the disk later: the envelope stays queued as the device still holds it, and the
// user is told the change is not synced.
TEST_F(UserStateSync, AFailedSaveOfAnAcknowledgementKeepsTheEnvelope) {
    const struct {
        const char* name;
        std::function<void(WorkspaceStore&, FakeWorkspaceStateRepository&)> refuseNextSave;
    } cases[] = {
        {"a message no record may hold",
         [](WorkspaceStore& store, FakeWorkspaceStateRepository&) {
             ASSERT_TRUE(store.insertMessage(message(WorkspaceChannel::productDeliveryPodID(),
                                                     std::string(100'001, 'x'), 1)));
         }},
        {"the disk refuses the write",
         [](WorkspaceStore&, FakeWorkspaceStateRepository& disk) {
             disk.failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        holdTheAnswerToAPush(*a, *on);
        const auto envelope = *a->state().pendingUserStateSync;
        c.refuseNextSave(*a, *disk);
        on->holdWrites(false);
        ASSERT_TRUE(executor.runUntil([&] {
            return a->state().userStateSyncFailure == UserStateSyncFailure::localPersistence;
        }));
        settle(*a);
        EXPECT_EQ(a->state().pendingUserStateSync, envelope);
        EXPECT_EQ(a->state().durablePendingUserStateSyncGeneration, envelope.generation);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
        EXPECT_EQ(a->toastMessage(), WorkspaceStore::kUnsyncedUserStateToast);
        EXPECT_EQ(a->toastTone(), ToastTone::confirmation);
        // Memory equals the disk again: nothing is shown as unsaved.
        EXPECT_FALSE(a->state().hasUnsavedChanges);
        EXPECT_EQ(a->state().persistenceFailure, std::nullopt);
    }
}

// Each save that carries the queue is durable only once the writer reports it written; a refusal
// reported then is the queue's failure.
TEST_F(UserStateSync, QueueingWhoseSaveTheDiskRefusesRecordsLocalPersistence) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    repository->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Refused", "");
    settle(*a);
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    ASSERT_TRUE(a->state().pendingUserStateSync);
    EXPECT_NE(a->state().durablePendingUserStateSyncGeneration,
              a->state().pendingUserStateSync->generation);
    EXPECT_TRUE(a->state().hasUnsyncedUserState);
    EXPECT_EQ(backend->writes(), written);

    // The disk takes the next change: its save clears the failure and the queue is sent.
    repository->failSaves(std::nullopt);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Taken", "");
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
    EXPECT_EQ(backend->row().state->nickname->value, "Taken");
    // The acknowledgement's save holds no queued push, and no generation is durable.
    settle(*a);
    EXPECT_FALSE(a->state().pendingUserStateSync);
    EXPECT_EQ(a->state().durablePendingUserStateSyncGeneration, std::nullopt);
}

// A pull that saves without queueing (the backend matches the store) and one that finds the
// queued state again: a refusal the writer reports later is recorded as for queueing.
TEST_F(UserStateSync, APullWhoseSaveTheDiskRefusesRecordsLocalPersistence) {
    {
        SCOPED_TRACE("the backend matches the store");
        const auto a = device(repository);
        ASSERT_TRUE(runUntilSettled({a}));
        settle(*a);  // the acknowledgement's save is written before the disk refuses
        repository->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        bool pulled = false;
        a->pullUserStateFromSync([&] { pulled = true; });
        ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
        settle(*a);
        EXPECT_FALSE(a->state().pendingUserStateSync);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    }
    {
        SCOPED_TRACE("the pull finds the queued state");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = unconnected(otherDisk);
        executor.advance(std::chrono::seconds(1));
        a->savePersonalization("Queued", "");
        settle(*a);
        ASSERT_TRUE(a->state().pendingUserStateSync);
        const auto queued = *a->state().pendingUserStateSync;
        otherDisk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        a->startUserStateSync(on, "user");
        ASSERT_TRUE(executor.runUntil([&] {
            return a->state().userStateSyncFailure == UserStateSyncFailure::localPersistence &&
                   !a->isUserStateSyncRunning();
        }));
        settle(*a);
        // The pull's save of the queue was refused: the queued push is not sent.
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(a->state().pendingUserStateSync, queued);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
        EXPECT_EQ(on->writes(), 0);
    }
}

// A save still on its way when a conflict's merge is queued reports first: the run goes on
// waiting for the merge's own save, and counts the run's conflicts to the block.
TEST_F(UserStateSync, AnEarlierSaveReportingDoesNotEndTheRunCountingConflicts) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    backend->raceNextWrites(3);
    backend->holdWrites(true);
    executor.advance(std::chrono::hours(1'000'000));
    a->savePersonalization("Mine", "");
    ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + 1; }));
    const auto sent = a->state().pendingUserStateSync->generation;
    const auto saves = repository->saveCalls();
    repository->hold();
    ASSERT_TRUE(a->persist().succeeded());
    repository->waitUntilInSave(saves + 1);
    backend->holdWrites(false);
    ASSERT_TRUE(executor.runUntil([&] {
        return a->state().pendingUserStateSync &&
               a->state().pendingUserStateSync->generation > sent;
    }));
    repository->release();
    ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateDrainBlockedByConflict(); }));
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::conflict);
    EXPECT_EQ(backend->writes(), written + 3);
}

// A conflict whose row already holds the sent state acknowledges the push and is no conflict of
// the run: after two real conflicts it does not block the drain.
TEST_F(UserStateSync, AConflictHoldingTheSentStateAcknowledgesItWithoutCounting) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    backend->raceNextWrites(2);
    backend->holdWrites(true);
    executor.advance(std::chrono::hours(1'000'000));
    a->savePersonalization("Mine", "");
    backend->admitWrites(written + 2);
    ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + 3; }));
    backend->landNextWriteAsConflict();
    backend->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_FALSE(a->isUserStateDrainBlockedByConflict());
    EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
    EXPECT_FALSE(a->state().pendingUserStateSync);
    EXPECT_EQ(backend->row().state->nickname->value, "Mine");
    EXPECT_EQ(backend->writes(), written + 3);
}

// A run of three written attempts, each overtaken by a newer change, asks for another run, which
// sends the change still queued.
TEST_F(UserStateSync, ThreeWritesOvertakenByNewerChangesStartAnotherRun) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    backend->holdWrites(true);
    backend->admitWrites(written);
    for (int change = 1; change <= 4; ++change) {
        executor.advance(std::chrono::seconds(1));
        a->savePersonalization("Change " + std::to_string(change), "");
        settle(*a);
        if (change > 1)
            backend->admitWrites(written + change - 1);
        ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + change; }))
            << change;
    }
    backend->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(backend->row().state->nickname->value, "Change 4");
    EXPECT_EQ(backend->writes(), written + 4);
}

// A revision the drain must not take as written, or cannot write against: each is `remoteRead`,
// told with the toast, and the envelope stays queued.
TEST_F(UserStateSync, AnswersThatDoNotFitTheWriteKeepTheEnvelope) {
    const struct {
        const char* name;
        std::function<void(ScriptedUserStateBackend&)> script;
        int writes;
    } cases[] = {
        {"an applied revision past the next",
         [](ScriptedUserStateBackend& on) { on.skewAppliedRevisions(1); }, 1},
        {"a row at the largest revision, which no write can follow",
         [](ScriptedUserStateBackend& on) {
             RemoteUserState row;
             row.nickname = RemoteUserState::Entry<std::string>{"far", timestampFromMillis(1)};
             on.setRow(row, std::numeric_limits<std::int64_t>::max());
         },
         0},
        {"a conflict holding state at revision 0, which only a pull may take",
         [](ScriptedUserStateBackend& on) {
             RemoteUserState row;
             row.nickname = RemoteUserState::Entry<std::string>{"row", timestampFromMillis(1)};
             on.setRow(row, 5);
             on.answerNextWriteWithConflict({row, 0});
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        c.script(*on);
        // The first pull queues the merged state, and the drain sends it.
        const auto a = device(std::make_shared<FakeWorkspaceStateRepository>(), on);
        ASSERT_TRUE(executor.runUntil(
            [&] { return a->state().userStateSyncFailure == UserStateSyncFailure::remoteRead; }));
        settle(*a);
        EXPECT_EQ(a->toastMessage(), WorkspaceStore::kUnsyncedUserStateToast);
        EXPECT_EQ(a->toastTone(), ToastTone::confirmation);
        EXPECT_TRUE(a->state().pendingUserStateSync);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
        EXPECT_EQ(on->writes(), c.writes);
    }
}

// What a failed read is recorded as; no toast. A local change clears only a conflict, so it
// leaves these failures in place.
TEST_F(UserStateSync, AFailedPullRecordsItsFailureAndALocalChangeKeepsIt) {
    using E = ChannelSyncError::Kind;
    const struct {
        std::exception_ptr error;
        UserStateSyncFailure failure;
    } cases[] = {
        {std::make_exception_ptr(ChannelSyncError(E::notSignedIn)),
         UserStateSyncFailure::authentication},
        {std::make_exception_ptr(ChannelSyncError(E::unauthorized)),
         UserStateSyncFailure::authentication},
        {std::make_exception_ptr(ChannelSyncError(E::requestFailed)),
         UserStateSyncFailure::transport},
        {std::make_exception_ptr(ChannelSyncError(E::objectNotAddressable)),
         UserStateSyncFailure::transport},
        {std::make_exception_ptr(ChannelSyncError(E::payloadTooLarge)),
         UserStateSyncFailure::payloadTooLarge},
        {std::make_exception_ptr(ChannelSyncError(E::malformedRemoteUserState)),
         UserStateSyncFailure::remoteRead},
        {std::make_exception_ptr(std::runtime_error("socket closed")),
         UserStateSyncFailure::transport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        on->failPulls(c.error);
        const auto a = device(std::make_shared<FakeWorkspaceStateRepository>(), on);
        ASSERT_TRUE(executor.runUntil([&] { return a->state().userStateSyncFailure.has_value(); }));
        EXPECT_EQ(a->state().userStateSyncFailure, c.failure);
        EXPECT_FALSE(a->toastMessage());
        EXPECT_FALSE(a->isUserStateConnectionWriteReady());
        a->savePersonalization("Changed", "");
        EXPECT_EQ(a->state().userStateSyncFailure, c.failure);
    }
}

// The queued envelope holds an entry newer than the store's own value: a local change keeps it.
TEST_F(UserStateSync, ALocalChangeKeepsAPendingEntryNewerThanTheStores) {
    PersistedWorkspaceState r;
    r.driveDisplayPath = "Google Drive";
    r.personalizationNickname = "Local";
    r.pendingUserStateSync = PersistedUserStateSyncEnvelope{
        4, Json{{"version", 1},
                {"nickname", {{"value", "Pending"}, {"updatedAt", 4'000'000'000'000}}}}};
    r.lastUserStateSyncGeneration = 4;
    repository->store(encodePersistedWorkspaceState(r));
    const auto a = unconnected(repository);
    ASSERT_EQ(a->state().personalizationNickname, "Local");
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    settle(*a);
    ASSERT_EQ(a->state().pendingUserStateSync->generation, 5u);
    const Json queued = a->state().pendingUserStateSync->state.get();
    EXPECT_EQ(queued.at("nickname").at("value"), "Pending");
    EXPECT_EQ(queued.at("motionEasing").at("value"), "snappy");
}

// A restored envelope whose JSON holds a key this version does not read is still the same state:
// a pull that finds it again reuses it instead of queueing a new generation.
TEST_F(UserStateSync, ARestoredEnvelopeIsComparedAsTheStateItReadsAs) {
    for (const bool extraKey : {false, true}) {
        SCOPED_TRACE(extraKey);
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        {
            const auto first = unconnected(disk);
            executor.advance(std::chrono::seconds(1));
            first->savePersonalization("Queued", "");
            settle(*first);
        }
        auto record = disk->record();
        ASSERT_TRUE(record && record->pendingUserStateSync);
        const auto generation = record->pendingUserStateSync->generation;
        if (extraKey) {
            Json state = record->pendingUserStateSync->state.get();
            state["addedByALaterVersion"] = {{"value", 1}, {"updatedAt", 1}};
            record->pendingUserStateSync->state = std::move(state);
        }
        disk->store(encodePersistedWorkspaceState(*record));
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        on->holdWrites(true);
        const auto a = unconnected(disk);
        a->startUserStateSync(on, "user");
        ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateConnectionWriteReady(); }));
        settle(*a);
        ASSERT_TRUE(a->state().pendingUserStateSync);
        EXPECT_EQ(a->state().pendingUserStateSync->generation, generation);
        on->holdWrites(false);
        settle(*a);
    }
}

// The disk refuses a save after its hand-over: what the hand-over changed as if it were written
// goes back, the queue's invalid-metadata block and the unsynced flag a pull's save cleared, also
// when a later save found the change already made and the disk refuses that one too.
TEST_F(UserStateSync, ARefusedSavePutsBackWhatItsHandOverChanged) {
    const auto untrustedQueue = [] {
        PersistedWorkspaceState r;
        r.driveDisplayPath = "Google Drive";
        r.pendingUserStateSync = PersistedUserStateSyncEnvelope{5, Json{{"version", 1}}};
        r.lastUserStateSyncGeneration = 4;  // behind its own envelope: not trusted
        return encodePersistedWorkspaceState(r);
    };
    for (const int changes : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "the invalid-metadata block, changes: " << changes);
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        disk->store(untrustedQueue());
        const auto a = unconnected(disk);
        ASSERT_TRUE(a->state().isUserStateQueueBlockedByInvalidMetadata);
        disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        for (int i = 0; i < changes; ++i) {
            executor.advance(std::chrono::seconds(1));
            a->setMotionEasing(i == 0 ? MotionEasing::snappy : MotionEasing::gentle);
        }
        settle(*a);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
        EXPECT_TRUE(a->state().isUserStateQueueBlockedByInvalidMetadata);
    }
    {
        SCOPED_TRACE("the unsynced flag of a pull's save");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = unsyncedWithNothingQueued(disk);
        ASSERT_FALSE(a->state().pendingUserStateSync);
        ASSERT_TRUE(a->state().hasUnsyncedUserState);
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        on->setRow(a->currentRemoteUserState(), 3);
        disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        a->startUserStateSync(on, "user");
        ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateConnectionWriteReady(); }));
        settle(*a);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
        EXPECT_EQ(on->writes(), 0);
    }
}

// A save the disk refuses is decided at its own report, as a save refused at once would be,
// though the record after it is written holding the same queue: the queueing's failure stands and
// sends nothing; the acknowledged envelope goes back, and the disk is given it again.
TEST_F(UserStateSync, ARefusedSaveIsDecidedAtItsOwnReport) {
    for (const bool acknowledgement : {true, false}) {
        SCOPED_TRACE(acknowledgement ? "an acknowledgement's save" : "a queueing's save");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        auto written = on->writes();
        if (acknowledgement) {
            on->holdWrites(true);
            executor.advance(std::chrono::seconds(1));
            a->savePersonalization("Kept", "");
            ASSERT_TRUE(executor.runUntil([&] { return on->writes() == written + 1; }));
            settle(*a);
            written = on->writes();
        }
        auto calls = disk->saveCalls();
        disk->hold();
        if (acknowledgement) {
            on->holdWrites(false);
            ASSERT_TRUE(executor.runUntil([&] { return !a->state().pendingUserStateSync; }));
        } else {
            // The writer is held inside a save as the change and its queueing are handed over:
            // it then takes the queueing's record, the newest, alone.
            a->persist();
            disk->waitUntilInSave(++calls);
            executor.advance(std::chrono::seconds(1));
            a->savePersonalization("Kept", "");
            disk->releaseOne();
        }
        disk->waitUntilInSave(calls + 1);
        disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        EXPECT_EQ(a->persist().kind, WorkspacePersistResult::Kind::accepted);
        disk->releaseOne();  // the queue's save is refused
        disk->waitUntilInSave(calls + 2);
        disk->failSaves(std::nullopt);
        disk->release();  // the later one is written
        settle(*a);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
        EXPECT_EQ(a->toastMessage() == WorkspaceStore::kUnsyncedUserStateToast, acknowledgement);
        settle(*a);
        const auto record = disk->record();
        ASSERT_TRUE(record);
        ASSERT_TRUE(a->state().pendingUserStateSync);
        ASSERT_TRUE(record->pendingUserStateSync);
        EXPECT_EQ(record->pendingUserStateSync->generation,
                  a->state().pendingUserStateSync->generation);
        EXPECT_EQ(a->state().durablePendingUserStateSyncGeneration,
                  a->state().pendingUserStateSync->generation);
        EXPECT_FALSE(a->state().hasUnsavedChanges);
        EXPECT_EQ(on->writes(), written);
    }
}

// The disk refuses an acknowledgement's record after a change was queued behind it: the change
// decides the queue and is sent, and the user is still told that changes are not synced, as the
// refusal came before the change.
TEST_F(UserStateSync, ARefusedAcknowledgementBehindAChangeIsStillTold) {
    const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
    ASSERT_TRUE(a);
    const auto calls = holdAnAcknowledgementsRecord(*a, *on, *disk);
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    disk->releaseOne();  // the acknowledgement's record is refused
    disk->waitUntilInSave(calls + 2);
    disk->failSaves(std::nullopt);
    disk->release();  // the change's is written
    settle(*a);
    EXPECT_EQ(a->toastMessage(), WorkspaceStore::kUnsyncedUserStateToast);
    ASSERT_TRUE(runUntilSettled({a}));
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    EXPECT_EQ(on->row().state->motionEasing->value, "snappy");
    EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
}

// An acknowledgement's save and the record after it, holding a new message, are both refused: the
// envelope goes back, and the message the disk lacks is still shown unsaved.
TEST_F(UserStateSync, ARefusedAcknowledgementLeavesTheRefusedRecordAfterItUnsaved) {
    const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
    ASSERT_TRUE(a);
    ASSERT_FALSE(a->state().hasUnsavedChanges);
    const auto calls = disk->saveCalls();
    disk->hold();
    on->holdWrites(false);
    ASSERT_TRUE(executor.runUntil([&] { return !a->state().pendingUserStateSync; }));
    disk->waitUntilInSave(calls + 1);  // the acknowledgement's save
    const auto later = message(WorkspaceChannel::productDeliveryPodID(), "later", 5);
    ASSERT_TRUE(a->insertMessage(later));
    EXPECT_EQ(a->persist().kind, WorkspacePersistResult::Kind::accepted);
    disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    disk->release();
    settle(*a);
    const auto record = disk->record();
    ASSERT_TRUE(record);
    EXPECT_EQ(std::ranges::count(record->userMessages, later.id, &WorkspaceMessage::id), 0);
    EXPECT_TRUE(a->state().pendingUserStateSync.has_value());
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    EXPECT_TRUE(a->state().hasUnsavedChanges);
    EXPECT_EQ(a->state().persistenceFailure, WorkspacePersistenceFailure::repository);
}

// A step made after a save was handed over and before the disk's refusal of it is reported came
// after that refusal: what it wrote stands over the refusal once its own record is written, and
// when the disk refuses that record too, the refusals stand.
TEST_F(UserStateSync, AStepMadeBeforeARefusalIsReportedOverrulesItOnceItsOwnRecordIsWritten) {
    using F = UserStateSyncFailure;
    for (const bool laterWritten : {true, false}) {
        SCOPED_TRACE(laterWritten ? "the later record written" : "the later record refused too");
        // The writer is inside the first record's save (the disk's `calls + 1`-th) and the later
        // step's record waits behind it: the first is refused, the later one as the case has it.
        const auto refuseTheFirst = [&](FakeWorkspaceStateRepository& disk, int calls) {
            disk.failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
            disk.releaseOne();
            disk.waitUntilInSave(calls + 2);
            if (laterWritten)
                disk.failSaves(std::nullopt);
            disk.release();
        };
        {
            SCOPED_TRACE("a second read that matched the backend");
            const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
            const auto a = unsyncedWithNothingQueued(disk);
            ASSERT_TRUE(a->state().hasUnsyncedUserState);
            const auto on = std::make_shared<ScriptedUserStateBackend>();
            on->setRow(a->currentRemoteUserState(), 3);
            const auto calls = disk->saveCalls();
            disk->hold();
            a->startUserStateSync(on, "user");
            ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateConnectionWriteReady(); }));
            disk->waitUntilInSave(calls + 1);
            bool pulled = false;
            a->pullUserStateFromSync([&] { pulled = true; });
            ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
            refuseTheFirst(*disk, calls);
            settle(*a);
            EXPECT_EQ(a->state().userStateSyncFailure,
                      laterWritten ? std::nullopt : std::optional(F::localPersistence));
            EXPECT_EQ(a->state().hasUnsyncedUserState, !laterWritten);
            EXPECT_EQ(on->writes(), 0);
        }
        {
            SCOPED_TRACE("a read during an acknowledgement's write takes the envelope up");
            const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
            ASSERT_TRUE(a);
            const auto written = on->writes();
            const auto generation = a->state().pendingUserStateSync->generation;
            const auto calls = holdAnAcknowledgementsRecord(*a, *on, *disk);
            ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
            bool pulled = false;
            a->pullUserStateFromSync([&] { pulled = true; });
            ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
            refuseTheFirst(*disk, calls);
            settle(*a);
            settle(*a);
            EXPECT_EQ(a->toastMessage(), WorkspaceStore::kUnsyncedUserStateToast);
            const auto record = disk->record();
            ASSERT_TRUE(record);
            if (laterWritten) {
                EXPECT_FALSE(a->state().pendingUserStateSync);
                EXPECT_FALSE(record->pendingUserStateSync);
                EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
                EXPECT_FALSE(a->state().hasUnsyncedUserState);
            } else {
                ASSERT_TRUE(a->state().pendingUserStateSync);
                EXPECT_EQ(a->state().pendingUserStateSync->generation, generation);
                EXPECT_EQ(a->state().durablePendingUserStateSyncGeneration, generation);
                ASSERT_TRUE(record->pendingUserStateSync);
                EXPECT_EQ(record->pendingUserStateSync->generation, generation);
                EXPECT_EQ(a->state().userStateSyncFailure, F::localPersistence);
                EXPECT_TRUE(a->state().hasUnsyncedUserState);
            }
            EXPECT_EQ(on->writes(), written);
        }
        {
            SCOPED_TRACE("a read during an acknowledgement's write finds the row moved on");
            const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
            ASSERT_TRUE(a);
            const auto calls = holdAnAcknowledgementsRecord(*a, *on, *disk);
            ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
            const auto written = on->writes();
            ASSERT_TRUE(anotherDeviceMovesTheRowOnAndItIsRead(*a, *on));
            refuseTheFirst(*disk, calls);
            if (laterWritten) {
                ASSERT_TRUE(runUntilSettled({a}));
            }
            settle(*a);
            // Refused at once, the acknowledgement would have left its envelope for the read to
            // merge over and queue; the read's own refusal leaves that queued on the device.
            EXPECT_EQ(a->state().pendingUserStateSync.has_value(), !laterWritten);
            EXPECT_EQ(a->state().hasUnsyncedUserState, !laterWritten);
            EXPECT_EQ(on->writes(), written + (laterWritten ? 1 : 0));
            EXPECT_EQ(on->row().state->nickname->value, "Other");
        }
        {
            SCOPED_TRACE("a persistence retry during a queueing's write");
            const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
            const auto on = std::make_shared<ScriptedUserStateBackend>();
            const auto a = device(disk, on);
            ASSERT_TRUE(runUntilSettled({a}));
            settle(*a);
            const auto written = on->writes();
            on->holdWrites(true);
            const auto calls =
                queueWithItsRecordHeld(*a, *disk, [&] { a->savePersonalization("Kept", ""); });
            EXPECT_TRUE(a->retryPersistence().succeeded());
            refuseTheFirst(*disk, calls + 1);
            settle(*a);
            if (laterWritten) {
                EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
                ASSERT_TRUE(executor.runUntil([&] { return on->writes() == written + 1; }));
                on->holdWrites(false);
                ASSERT_TRUE(runUntilSettled({a}));
                EXPECT_EQ(on->row().state->nickname->value, "Kept");
            } else {
                EXPECT_EQ(a->state().userStateSyncFailure, F::localPersistence);
                EXPECT_EQ(on->writes(), written);
            }
        }
    }
    {
        SCOPED_TRACE("the writer skips an acknowledgement's record for a read's and refuses it");
        const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
        ASSERT_TRUE(a);
        const auto calls = disk->saveCalls();
        disk->hold();
        a->persist();
        disk->waitUntilInSave(calls + 1);  // the writer is inside an unrelated save
        on->holdWrites(false);
        ASSERT_TRUE(executor.runUntil([&] { return !a->state().pendingUserStateSync; }));
        ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
        ASSERT_TRUE(anotherDeviceMovesTheRowOnAndItIsRead(*a, *on));
        disk->releaseOne();
        disk->waitUntilInSave(calls + 2);  // the read's record, the acknowledgement's skipped
        disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        disk->release();
        settle(*a);
        disk->failSaves(std::nullopt);
        // The read queued what it merged, its save refused: not sent until a retry saves it.
        ASSERT_TRUE(a->state().pendingUserStateSync);
        EXPECT_NE(a->state().pendingUserStateSync->generation,
                  a->state().durablePendingUserStateSyncGeneration);
        EXPECT_EQ(a->state().userStateSyncFailure, F::localPersistence);
        EXPECT_TRUE(a->retryPersistence().succeeded());
        ASSERT_TRUE(runUntilSettled({a}));
        EXPECT_EQ(on->row().state->nickname->value, "Other");
    }
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "a retry during an acknowledgement's write the disk refuses"
                             : "a retry during an acknowledgement's write the disk takes");
        const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
        ASSERT_TRUE(a);
        const auto written = on->writes();
        (void)holdAnAcknowledgementsRecord(*a, *on, *disk);
        ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
        a->retryUserStateSync();
        executor.runUntilIdle();
        if (refused)
            disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        disk->releaseOne();
        settle(*a);
        disk->failSaves(std::nullopt);
        disk->release();
        // Refused, the envelope came back before the retry, which sends it again.
        ASSERT_TRUE(runUntilSettled({a}));
        EXPECT_EQ(on->writes(), written + (refused ? 1 : 0));
        EXPECT_FALSE(a->state().pendingUserStateSync);
    }
    {
        SCOPED_TRACE("a persistence retry during an acknowledgement's write the disk refuses");
        const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
        ASSERT_TRUE(a);
        const auto written = on->writes();
        const auto calls = holdAnAcknowledgementsRecord(*a, *on, *disk);
        ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
        EXPECT_TRUE(a->retryPersistence().succeeded());
        disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        disk->releaseOne();                // the acknowledgement's record, refused
        disk->waitUntilInSave(calls + 2);  // the retry's
        disk->failSaves(std::nullopt);
        disk->release();
        // The envelope came back before the retry, whose record holds it and whose resume sends it.
        ASSERT_TRUE(runUntilSettled({a}));
        EXPECT_EQ(on->writes(), written + 1);
        EXPECT_FALSE(a->state().pendingUserStateSync);
        EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
    }
    {
        SCOPED_TRACE("an answer that came meanwhile stands over a queueing's size verdict");
        const auto [disk, on, a] = aDeviceHoldingTheAnswerToAPush();
        ASSERT_TRUE(a);
        const auto written = on->writes();
        const auto calls = disk->saveCalls();
        disk->hold();
        executor.advance(std::chrono::seconds(1));
        a->savePersonalization("", std::string(1'100'000, 'x'));  // over the size limit
        disk->waitUntilInSave(calls + 1);                         // its entry made, not reported
        on->failWrites(std::make_exception_ptr(std::runtime_error("socket closed")));
        on->holdWrites(false);
        ASSERT_TRUE(
            executor.runUntil([&] { return a->state().userStateSyncFailure == F::transport; }));
        disk->release();
        settle(*a);
        EXPECT_EQ(a->state().userStateSyncFailure, F::transport);
        EXPECT_EQ(on->writes(), written);
    }
    {
        SCOPED_TRACE("an earlier queueing's size verdict, reported first, under a later refusal");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        settle(*a);
        const auto written = on->writes();
        const auto calls = queueWithItsRecordHeld(*a, *disk, [&] {
            a->savePersonalization("", std::string(1'100'000, 'x'));  // over the size limit
        });
        executor.advance(std::chrono::seconds(1));
        a->setMotionEasing(MotionEasing::snappy);  // merged over it: still over the limit
        disk->releaseOne();                        // written
        disk->waitUntilInSave(calls + 3);          // the change's record
        executor.runUntilIdle();
        ASSERT_EQ(a->state().userStateSyncFailure, F::payloadTooLarge);
        disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        disk->release();
        settle(*a);
        disk->failSaves(std::nullopt);
        EXPECT_EQ(a->state().userStateSyncFailure, F::localPersistence);
        EXPECT_EQ(on->writes(), written);
    }
}

// A reset empties the queue: a record handed over before it and reported after it says nothing
// of the new queue, whose first change, its record still on its way, is not sent.
TEST_F(UserStateSync, ARecordReportedAfterAResetLeavesTheNewQueueUnsent) {
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = unconnected(disk);
    settle(*a);
    queueWithItsRecordHeld(*a, *disk, [&] { a->savePersonalization("Before", ""); });
    ASSERT_EQ(a->state().pendingUserStateSync->generation, 1u);
    a->reset();
    disk->release();
    settle(*a);
    EXPECT_FALSE(a->state().durablePendingUserStateSyncGeneration);
    queueWithItsRecordHeld(*a, *disk, [&] { a->savePersonalization("After", ""); });
    ASSERT_EQ(a->state().pendingUserStateSync->generation, 1u);
    EXPECT_FALSE(a->state().durablePendingUserStateSyncGeneration);
    a->startUserStateSync(on, "user");
    ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateConnectionWriteReady(); }));
    a->retryUserStateSync();
    executor.runUntilIdle();
    EXPECT_EQ(on->writes(), 0);
    disk->release();
    ASSERT_TRUE(executor.runUntil([&] { return on->writes() == 1; }));
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(on->row().state->nickname->value, "After");
}

// The engine moves only on its own triggers: after a failed run, a save that makes nothing newly
// durable sends nothing, and a queueing the disk refuses reads nothing.
TEST_F(UserStateSync, AnUnrelatedSaveOrARefusedQueueingMovesNothing) {
    const auto failure = std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed));
    // A change whose push the backend fails to take: the run ends with `transport`.
    const auto failAWrite = [&](WorkspaceStore& a, ScriptedUserStateBackend& on) {
        on.failWrites(failure);
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization("Mine", "");
        EXPECT_TRUE(executor.runUntil([&] {
            return a.state().userStateSyncFailure == UserStateSyncFailure::transport &&
                   !a.isUserStateSyncRunning();
        }));
        settle(a);
    };
    {
        SCOPED_TRACE("a message saved after a failed write");
        const auto a = device(repository);
        ASSERT_TRUE(runUntilSettled({a}));
        failAWrite(*a, *backend);
        const auto writes = backend->writes();
        ASSERT_TRUE(a->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "hi", 5)));
        EXPECT_EQ(a->persist().kind, WorkspacePersistResult::Kind::accepted);
        settle(*a);
        // A run started now would be under way, or would have written already.
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(backend->writes(), writes);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::transport);
        backend->failWrites(nullptr);
    }
    {
        SCOPED_TRACE("a queueing the disk refuses after a failed pull");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        on->failPulls(failure);
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = device(disk, on);
        ASSERT_TRUE(executor.runUntil([&] {
            return a->state().userStateSyncFailure == UserStateSyncFailure::transport &&
                   !a->isUserStateSyncRunning();
        }));
        settle(*a);
        const auto pulls = on->pulls();
        disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        executor.advance(std::chrono::seconds(1));
        a->savePersonalization("Mine", "");
        settle(*a);
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(on->pulls(), pulls);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    }
    {
        SCOPED_TRACE("a message saved after a refused queueing");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        ASSERT_NO_FATAL_FAILURE(refuseAQueueing(*a, *disk, "Mine"));
        const auto writes = on->writes();
        ASSERT_TRUE(a->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "hi", 5)));
        EXPECT_EQ(a->persist().kind, WorkspacePersistResult::Kind::accepted);
        settle(*a);
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(on->writes(), writes);
        EXPECT_TRUE(a->state().pendingUserStateSync);
    }
    {
        SCOPED_TRACE("a persistence retry's record, the queue on the device already");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        failAWrite(*a, *on);
        const auto writes = on->writes();
        // The retry goes on with the queue once its record is written, and only then: one run,
        // which fails again.
        disk->hold();
        EXPECT_TRUE(a->retryPersistence().succeeded());
        executor.runUntilIdle();
        EXPECT_EQ(on->writes(), writes);
        disk->release();
        ASSERT_TRUE(executor.runUntil(
            [&] { return on->writes() == writes + 1 && !a->isUserStateSyncRunning(); }));
        settle(*a);
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(on->writes(), writes + 1);
    }
}

// A queueing whose record the writer folds into a later one that it writes (the change's own save
// before it refused), and a persistence retry that first writes the queue, each let the queue go
// on: the push is sent.
TEST_F(UserStateSync, AQueueOnTheDeviceAtLastIsSent) {
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "a persistence retry writes the queue"
                           : "the queueing's record folded into a written one");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        const auto written = on->writes();
        if (retry) {
            ASSERT_NO_FATAL_FAILURE(refuseAQueueing(*a, *disk, "Kept"));
            // A failed pull replaces the failure: the retry then clears nothing of its own.
            on->failPulls(
                std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed)));
            bool pulled = false;
            a->pullUserStateFromSync([&] { pulled = true; });
            ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
            settle(*a);
            ASSERT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::transport);
            on->failPulls(nullptr);
            EXPECT_TRUE(a->retryPersistence().succeeded());
        } else {
            // The writer is held inside a save as the change and its queueing are handed over,
            // and a later record after them: it then takes that one alone.
            const auto calls = disk->saveCalls();
            disk->hold();
            a->persist();
            disk->waitUntilInSave(calls + 1);
            executor.advance(std::chrono::seconds(1));
            a->savePersonalization("Kept", "");
            EXPECT_EQ(a->persist().kind, WorkspacePersistResult::Kind::accepted);
            disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
            disk->releaseOne();  // the save before them is refused
            disk->waitUntilInSave(calls + 2);
            disk->failSaves(std::nullopt);
            disk->release();  // the newest record, holding the queueing, is written
        }
        ASSERT_TRUE(executor.runUntil([&] { return on->writes() > written; }));
        ASSERT_TRUE(runUntilSettled({a}));
        EXPECT_EQ(on->row().state->nickname->value, "Kept");
    }
}

// A queueing, a pull's reuse of the queue and a persistence retry each go on with the queue once,
// when the writer reports their record written, and only on the connection they were made under.
TEST_F(UserStateSync, AStepGoesOnWithTheQueueOnceItsRecordIsWrittenOnItsConnection) {
    const std::string user = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    const auto failure =
        std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed));
    const auto idle = [&](WorkspaceStore& a, ScriptedUserStateBackend& on, int pulls) {
        return executor.runUntil(
            [&] { return on.pulls() == pulls && !a.isUserStateSyncRunning(); });
    };
    // Its record held in the writer, which then takes no later record into it.
    const auto queueWhileDetached = [&](WorkspaceStore& a, FakeWorkspaceStateRepository& disk) {
        const auto calls = disk.saveCalls();
        disk.hold();
        executor.advance(std::chrono::seconds(1));
        a.savePersonalization("Kept", "");
        disk.waitUntilInSave(calls + 1);
    };
    {
        SCOPED_TRACE("a retry after a failed pull: its pull, then one run");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = unconnected(disk);
        ASSERT_NO_FATAL_FAILURE(refuseAQueueing(*a, *disk, "Kept"));
        on->failPulls(failure);
        a->startUserStateSync(on, user);
        ASSERT_TRUE(idle(*a, *on, 1));
        disk->hold();
        EXPECT_TRUE(a->retryPersistence().succeeded());
        EXPECT_FALSE(a->isUserStateSyncRunning());  // nothing before the record is on the device
        on->failPulls(nullptr);
        on->failWrites(failure);
        disk->release();
        ASSERT_TRUE(executor.runUntil([&] { return on->writes() == 1 && !a->isUserStateSyncRunning(); }));
        settle(*a);
        EXPECT_EQ(on->pulls(), 2);
        EXPECT_EQ(on->writes(), 1);
    }
    {
        SCOPED_TRACE("a queueing made while detached, then a start whose pull fails");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = unconnected(disk);
        queueWhileDetached(*a, *disk);
        on->failPulls(failure);
        a->startUserStateSync(on, user);
        const bool pulled = idle(*a, *on, 1);
        disk->release();
        ASSERT_TRUE(pulled);
        settle(*a);
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(on->pulls(), 1);
    }
    {
        SCOPED_TRACE("a queueing made while detached, then a start whose pull reuses the queue");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = unconnected(disk);
        const auto calls = disk->saveCalls();
        queueWhileDetached(*a, *disk);
        on->failWrites(failure);
        a->startUserStateSync(on, user);
        const bool pulled = idle(*a, *on, 1);
        // The queueing's record is written before the pull's: it was made for no connection.
        disk->releaseOne();
        disk->waitUntilInSave(calls + 2);
        const bool idleBetween = executor.runUntil([&] { return !a->isUserStateSyncRunning(); });
        const auto writesBetween = on->writes();
        disk->release();
        ASSERT_TRUE(pulled);
        ASSERT_TRUE(idleBetween);
        EXPECT_EQ(writesBetween, 0);
        ASSERT_TRUE(executor.runUntil([&] { return on->writes() == 1 && !a->isUserStateSyncRunning(); }));
        settle(*a);
        EXPECT_EQ(on->writes(), 1);
        EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::transport);
    }
    {
        SCOPED_TRACE("a retry, then a new connection whose pull fails");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = unconnected(disk);
        a->startUserStateSync(on, user);
        ASSERT_TRUE(runUntilSettled({a}));
        settle(*a);
        const auto writes = on->writes();
        ASSERT_NO_FATAL_FAILURE(refuseAQueueing(*a, *disk, "Kept"));
        disk->hold();
        EXPECT_TRUE(a->retryPersistence().succeeded());
        on->failPulls(failure);
        a->stopUserStateSync();
        a->startUserStateSync(on, user);
        const bool pulled = idle(*a, *on, 2);
        disk->release();
        ASSERT_TRUE(pulled);
        settle(*a);
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(on->pulls(), 2);
        EXPECT_EQ(on->writes(), writes);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
    }
}

// A queueing or a persistence retry made while the connection's first pull is under way leaves the
// queue to that pull: only its reuse of the queue, once written, starts a run.
TEST_F(UserStateSync, AStepWhileAPullIsUnderWayLeavesTheQueueToThePullsReuse) {
    const std::string user = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    const auto failure =
        std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed));
    for (const bool retry : {false, true}) {
        for (const bool refuseReuse : {true, false}) {
            SCOPED_TRACE(std::string(retry ? "retry" : "queueing") +
                         (refuseReuse ? ", reuse refused" : ", reuse written, CAS fails"));
            const auto on = std::make_shared<ScriptedUserStateBackend>();
            const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
            const auto a = unconnected(disk);
            if (retry) {
                ASSERT_NO_FATAL_FAILURE(refuseAQueueing(*a, *disk, "Kept"));
            }
            if (!refuseReuse)
                on->failWrites(failure);
            executor.advance(std::chrono::seconds(1));
            a->startUserStateSync(on, user);  // the pull's answer waits in the executor
            const auto calls = disk->saveCalls();
            disk->hold();
            if (retry) {
                ASSERT_TRUE(a->retryPersistence().succeeded());
            } else {
                a->savePersonalization("Kept", "");
            }
            disk->waitUntilInSave(calls + 1);
            ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateConnectionWriteReady(); }));
            executor.runUntilIdle();
            EXPECT_EQ(on->writes(), 0);
            disk->releaseOne();  // the step's record is written
            disk->waitUntilInSave(calls + 2);  // the pull's reuse record, held
            if (refuseReuse)
                disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
            executor.runUntilIdle();  // the step's record is reported
            const bool ranBeforeReuseWritten = a->isUserStateSyncRunning() || on->writes() > 0;
            disk->release();
            settle(*a);
            ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
            settle(*a);
            EXPECT_FALSE(ranBeforeReuseWritten);
            EXPECT_EQ(on->writes(), refuseReuse ? 0 : 1);
        }
    }
}

// A change queued while a run's write is under way is the run's to take up: when that write fails,
// nothing starts another run.
TEST_F(UserStateSync, AChangeDuringAFailingWriteStartsNoOtherRun) {
    const auto failure =
        std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed));
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = device(disk, on);
    const int written = queueAChangeDuringAHeldWrite(*a, *on, *disk);
    on->failWrites(failure);
    on->holdWrites(false);
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::transport);
    disk->release();
    settle(*a);
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    settle(*a);
    EXPECT_EQ(on->writes(), written + 1);
}

// A drain that reads the row again after another store's push reuses the queue in its own pull:
// when its write then fails, that reuse's record starts no other run.
TEST_F(UserStateSync, ADrainsOwnPullReusingTheQueueStartsNoOtherRun) {
    const auto failure =
        std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed));
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto b = device(otherDisk, on);
    const auto a = device(disk, on);
    ASSERT_TRUE(runUntilSettled({a, b}));
    for (const auto& store : {a, b}) {
        bool pulled = false;
        store->pullUserStateFromSync([&] { pulled = true; });
        ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
        settle(*store);
    }
    ASSERT_TRUE(runUntilSettled({a, b}));
    const auto w = on->writes();
    on->holdWrites(true);
    on->admitWrites(w);
    executor.advance(std::chrono::seconds(1));
    b->savePersonalization("Older", "");
    ASSERT_TRUE(executor.runUntil([&] { return on->writes() == w + 1; }));
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Newer", "");
    settle(*a);
    ASSERT_TRUE(a->isUserStateSyncRunning());
    ASSERT_FALSE(a->isUserStateConnectionWriteReady());
    const auto calls = disk->saveCalls();
    disk->hold();
    on->admitWrites(w + 1);
    ASSERT_TRUE(executor.runUntil([&] { return !b->state().pendingUserStateSync; }));
    on->failWrites(failure);
    ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateConnectionWriteReady(); }));
    disk->waitUntilInSave(calls + 1);  // the pull's reuse record
    on->holdWrites(false);
    ASSERT_TRUE(executor.runUntil([&] { return on->writes() == w + 2 && !a->isUserStateSyncRunning(); }));
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::transport);
    disk->release();
    settle(*a);
    EXPECT_FALSE(a->isUserStateSyncRunning());
    EXPECT_EQ(on->writes(), w + 2);
}

// A change queued while a run's write is under way, whose write then lands: the run waits for the
// change's record and sends it on the next attempt.
TEST_F(UserStateSync, AChangeDuringALandingWriteIsSentByTheSameRunOnceWritten) {
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = device(disk, on);
    const int written = queueAChangeDuringAHeldWrite(*a, *on, *disk);
    const auto revision = a->observedUserStateRevision();
    on->holdWrites(false);
    // The first write's answer is in; the next attempt waits for the change's record.
    ASSERT_TRUE(executor.runUntil([&] { return a->observedUserStateRevision() != revision; }));
    executor.runUntilIdle();
    EXPECT_EQ(on->writes(), written + 1);
    EXPECT_TRUE(a->isUserStateSyncRunning());
    disk->release();
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(on->writes(), written + 2);
    EXPECT_EQ(on->row().state->nickname->value, "First");
    EXPECT_EQ(on->row().state->motionEasing->value, "snappy");
}

// A change queued during a run's third write, its record not yet written when the answer lands:
// the end of the run waits for the record, and the run that follows sends the change.
TEST_F(UserStateSync, AChangeOnItsWayAtTheEndOfARunIsSentByTheNextRun) {
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = device(disk, on);
    const int w = queueDuringARunsLastWrite(*a, *on, *disk, false).first;
    disk->release();
    on->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(on->writes(), w + 4);
    EXPECT_EQ(on->row().state->nickname->value, "Four");
}

// The run's end waits for the retry's record after the change's own, already written: a stop or
// a new connection ends the run there, and the old backend is sent nothing more.
TEST_F(UserStateSync, AStopOrAStartWhileARunsEndWaitsEndsTheRunThere) {
    const std::string user = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start ? "start" : "stop");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto other = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        const auto [w, calls] = queueDuringARunsLastWrite(*a, *on, *disk, true);
        disk->releaseOne();  // the change's record is written; the retry's is held
        ASSERT_TRUE(executor.runUntil([&] {
            return a->state().durablePendingUserStateSyncGeneration ==
                   a->state().pendingUserStateSync->generation;
        }));
        disk->waitUntilInSave(calls + 2);
        executor.runUntilIdle();
        ASSERT_TRUE(a->isUserStateSyncRunning());
        if (start) {
            a->startUserStateSync(other, user);
        } else {
            a->stopUserStateSync();
            executor.runUntilIdle();
            EXPECT_FALSE(a->isUserStateSyncRunning());
        }
        disk->release();
        on->holdWrites(false);
        if (start) {
            ASSERT_TRUE(runUntilSettled({a}));
            EXPECT_EQ(other->writes(), 1);
            EXPECT_EQ(other->row().state->nickname->value, "Four");
        }
        ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
        settle(*a);
        EXPECT_EQ(on->writes(), w + 3);
    }
}

// A step made while the run waits for its conflict merge's record: a change queued meanwhile is
// sent by the next attempt; when the disk refuses the merge's record and takes a persistence
// retry's after it, the run ends there and the run the retry asks for sends the merge.
TEST_F(UserStateSync, AStepDuringAConflictMergesWriteIsSentByTheNextAttempt) {
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "a retry, the merge's record refused" : "a change");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        const auto written = on->writes();
        on->raceNextWrites(1);
        on->holdWrites(true);
        executor.advance(std::chrono::seconds(1));
        a->savePersonalization("Mine", "");
        ASSERT_TRUE(executor.runUntil([&] { return on->writes() == written + 1; }));
        const auto sent = a->state().pendingUserStateSync->generation;
        const auto saves = disk->saveCalls();
        disk->hold();
        on->holdWrites(false);  // a conflict: the merge is queued, its record held by the disk
        ASSERT_TRUE(executor.runUntil(
            [&] { return a->state().pendingUserStateSync->generation > sent; }));
        disk->waitUntilInSave(saves + 1);
        if (retry) {
            ASSERT_TRUE(a->retryPersistence().succeeded());
            disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
            disk->releaseOne();
            disk->waitUntilInSave(saves + 2);
            disk->failSaves(std::nullopt);
        } else {
            executor.advance(std::chrono::seconds(1));
            a->setMotionEasing(MotionEasing::snappy);
        }
        disk->release();
        ASSERT_TRUE(runUntilSettled({a}));
        EXPECT_EQ(on->writes(), written + 2);
        EXPECT_EQ(on->row().state->nickname->value, "Mine");
        if (!retry) {
            EXPECT_EQ(on->row().state->motionEasing->value, "snappy");
        }
    }
}

// The third conflict's merge blocks the queue as it is saved: a local change or a retry made
// while its record is on its way comes after the block, lifts it and has the queue sent; the
// block's toast is the one shown unless the change showed its own after it.
TEST_F(UserStateSync, AStepDuringTheThirdConflictsMergeWriteLiftsTheBlock) {
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "a retry" : "a change");
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        const int written = holdAConflictMergesRecord(*a, *on, *disk, 3, 3);
        ASSERT_GE(written, 0);
        ASSERT_TRUE(a->isUserStateSyncRunning());
        executor.advance(std::chrono::seconds(1));
        if (retry) {
            a->retryUserStateSync();
        } else {
            a->savePersonalization("Mine again", "");
        }
        disk->release();
        on->holdWrites(false);
        ASSERT_TRUE(runUntilSettled({a}));
        ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
        EXPECT_FALSE(a->isUserStateDrainBlockedByConflict());
        EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
        EXPECT_EQ(on->writes(), written + 4);
        EXPECT_EQ(on->row().state->nickname->value, retry ? "Mine" : "Mine again");
        EXPECT_EQ(a->toastMessage(), retry ? std::string(WorkspaceStore::kUnsyncedUserStateToast)
                                           : std::string("Personalization saved"));
    }
}

// A write fails while a change queued during it is still on its way to the device: a retry made
// then sends the change once its record is written.
TEST_F(UserStateSync, ARetryWhileAChangesRecordIsOnItsWaySendsItOnceWritten) {
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = device(disk, on);
    const int written = queueAChangeDuringAHeldWrite(*a, *on, *disk);
    on->failWrites(std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed)));
    on->holdWrites(false);
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    ASSERT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::transport);
    on->failWrites(nullptr);
    a->retryUserStateSync();
    executor.runUntilIdle();
    EXPECT_EQ(on->writes(), written + 1);  // not before the change is on the device
    disk->release();
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(on->writes(), written + 2);
    EXPECT_EQ(on->row().state->motionEasing->value, "snappy");
}

// The disk refuses the second conflict's merge while a change made meanwhile is on its way: the
// run ends there, as it would at a queueing refused at once, and the change, coming after that
// end, starts the next run, whose count begins again: no block, everything sent.
TEST_F(UserStateSync, AConflictMergeTheDiskRefusesEndsTheRunAndAChangeMadeMeanwhileGoesOn) {
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = device(disk, on);
    ASSERT_TRUE(runUntilSettled({a}));
    const int written = holdAConflictMergesRecord(*a, *on, *disk, 3, 2);  // the second conflict's
    ASSERT_GE(written, 0);
    const auto saves = disk->saveCalls();  // the merge's save among them
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    disk->releaseOne();  // the merge's record refused
    disk->waitUntilInSave(saves + 1);
    disk->failSaves(std::nullopt);
    disk->release();  // the change's record written
    on->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a}));
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    EXPECT_FALSE(a->isUserStateDrainBlockedByConflict());
    EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
    EXPECT_FALSE(a->state().hasUnsyncedUserState);
    EXPECT_EQ(on->writes(), written + 4);
    EXPECT_EQ(on->row().state->nickname->value, "Mine");
    EXPECT_EQ(on->row().state->motionEasing->value, "snappy");
}

// The generations run out with the third conflict's merge: a change made while its record is on
// its way lifts the block but cannot be queued, and so asks for no other run; a toast shown
// meanwhile by anything else stands over the block's when the block holds.
TEST_F(UserStateSync, WhatIsMadeDuringTheThirdMergesWriteDecidesTheBlockAndItsToast) {
    for (const bool change : {true, false}) {
        SCOPED_TRACE(change ? "a change that cannot be queued" : "another toast");
        PersistedWorkspaceState r;
        r.driveDisplayPath = "Google Drive";
        r.lastUserStateSyncGeneration = std::numeric_limits<std::uint64_t>::max() - 5;
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        disk->store(encodePersistedWorkspaceState(r));
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        const auto a = device(disk, on);
        ASSERT_TRUE(runUntilSettled({a}));
        const int written = holdAConflictMergesRecord(*a, *on, *disk, 3, 3);
        ASSERT_GE(written, 0);
        // The third conflict's merge took the last generation.
        ASSERT_EQ(a->state().pendingUserStateSync->generation,
                  std::numeric_limits<std::uint64_t>::max());
        executor.advance(std::chrono::seconds(1));
        if (change) {
            a->setMotionEasing(MotionEasing::snappy);
            ASSERT_TRUE(a->state().hasUnqueuedUserStateProjection);
        } else {
            a->showToast("Channel renamed");
        }
        disk->release();
        on->holdWrites(false);
        ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
        settle(*a);
        EXPECT_FALSE(a->isUserStateSyncRunning());
        EXPECT_EQ(on->writes(), written + 3);
        EXPECT_EQ(a->isUserStateDrainBlockedByConflict(), !change);
        EXPECT_EQ(a->state().userStateSyncFailure,
                  change ? UserStateSyncFailure::localPersistence : UserStateSyncFailure::conflict);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
        if (!change) {
            EXPECT_EQ(a->toastMessage(), std::string("Channel renamed"));
        }
    }
}

// A conflict's merge over the size limit, its record on its way while a change that fits is queued
// behind it: the run ends at the merge, as its queueing would end it, and the change starts the
// next run, whose count begins again.
TEST_F(UserStateSync, AConflictMergeOverTheLimitEndsTheRunThoughAChangeFollowsIt) {
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = device(disk, on);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = on->writes();
    on->holdWrites(true);
    on->admitWrites(written);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Mine", std::string(600'000, 'i'));
    ASSERT_TRUE(executor.runUntil([&] { return on->writes() == written + 1; }));
    // The row another device wrote meanwhile: with it, the merge is over the limit.
    RemoteUserState row;
    row.nickname = RemoteUserState::Entry<std::string>{std::string(600'000, 'n'),
                                                       timestampFromMillis(4'000'000'000'000)};
    on->setRow(row, on->row().revision + 1);
    const auto saves = disk->saveCalls();
    disk->hold();
    const auto sent = a->state().pendingUserStateSync->generation;
    on->admitWrites(written + 1);  // the conflict: its merge's record held
    ASSERT_TRUE(
        executor.runUntil([&] { return a->state().pendingUserStateSync->generation > sent; }));
    disk->waitUntilInSave(saves + 1);
    executor.runUntilIdle();
    on->raceNextWrites(2);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Mine", "");
    disk->release();
    on->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a}));
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    EXPECT_FALSE(a->isUserStateDrainBlockedByConflict());
    EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
    EXPECT_EQ(on->writes(), written + 4);
    EXPECT_EQ(on->row().state->customInstructions->value, "");
}

// A retry after a failed pull, the queued change's save refused as it was handed over (no record
// carries it, so nothing else checks its size): a change that fits has the row read and applied;
// one over the size limit stops the retry with `payloadTooLarge`, and nothing is read.
TEST_F(UserStateSync, ARetryAfterAQueueingRefusedAtOnceChecksTheSizeAndReadsTheRow) {
    for (const bool oversized : {false, true}) {
        SCOPED_TRACE(oversized ? "a change over the size limit" : "a change that fits");
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        on->failPulls(
            std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed)));
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = device(disk, on);
        ASSERT_TRUE(executor.runUntil([&] {
            return a->state().userStateSyncFailure == UserStateSyncFailure::transport &&
                   !a->isUserStateSyncRunning();
        }));
        settle(*a);
        on->failPulls(nullptr);
        RemoteUserState row;
        row.nickname =
            RemoteUserState::Entry<std::string>{"Remote", timestampFromMillis(4'000'000'000'000)};
        on->setRow(row, 3);
        // A message no record may hold: every save is refused as it is handed over.
        ASSERT_TRUE(a->insertMessage(
            message(WorkspaceChannel::productDeliveryPodID(), std::string(100'001, 'x'), 1)));
        executor.advance(std::chrono::seconds(1));
        if (oversized)
            a->savePersonalization("Mine", std::string(1'100'000, 'i'));
        else
            a->setMotionEasing(MotionEasing::snappy);
        ASSERT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
        a->retryUserStateSync();
        if (oversized) {
            executor.runUntilIdle();
            EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::payloadTooLarge);
            EXPECT_FALSE(a->isUserStateSyncRunning());
            EXPECT_EQ(on->pulls(), 1);
        } else {
            ASSERT_TRUE(executor.runUntil(
                [&] { return on->pulls() == 2 && !a->isUserStateSyncRunning(); }));
            EXPECT_EQ(a->state().personalizationNickname, "Remote");
        }
    }
}

// A retry after a failed pull, made while a queued change's record is on its way, reads the row
// once that record is reported, also when the disk refuses it, as a retry after a queueing refused
// at once would.
TEST_F(UserStateSync, ARetryWaitingOnARecordTheDiskRefusesStillReads) {
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    on->failPulls(std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed)));
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto a = device(disk, on);
    ASSERT_TRUE(executor.runUntil([&] {
        return a->state().userStateSyncFailure == UserStateSyncFailure::transport &&
               !a->isUserStateSyncRunning();
    }));
    settle(*a);
    ASSERT_EQ(on->pulls(), 1);
    on->failPulls(nullptr);
    const auto calls = disk->saveCalls();
    disk->hold();
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Kept", "");
    disk->waitUntilInSave(calls + 1);
    disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    a->retryUserStateSync();
    disk->release();  // the change's record refused, and any the writer had not folded into it
    EXPECT_TRUE(
        executor.runUntil([&] { return on->pulls() == 2 && !a->isUserStateSyncRunning(); }));
    disk->failSaves(std::nullopt);
    settle(*a);
}

// The generations run out with the conflict's merge: a change made while its record is on its
// way cannot be queued, and the next attempt still sends the merge.
TEST_F(UserStateSync, AChangeThatCannotBeQueuedDuringAMergesWriteLeavesTheMergeToBeSent) {
    PersistedWorkspaceState r;
    r.driveDisplayPath = "Google Drive";
    r.lastUserStateSyncGeneration = std::numeric_limits<std::uint64_t>::max() - 3;
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    disk->store(encodePersistedWorkspaceState(r));
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    const auto a = device(disk, on);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = on->writes();
    on->raceNextWrites(1);
    on->holdWrites(true);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Mine", "");
    ASSERT_TRUE(executor.runUntil([&] { return on->writes() == written + 1; }));
    const auto saves = disk->saveCalls();
    disk->hold();
    on->holdWrites(false);  // a conflict: the merge takes the last generation
    ASSERT_TRUE(executor.runUntil([&] {
        return a->state().pendingUserStateSync->generation ==
               std::numeric_limits<std::uint64_t>::max();
    }));
    disk->waitUntilInSave(saves + 1);
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    ASSERT_TRUE(a->state().hasUnqueuedUserStateProjection);
    disk->release();
    ASSERT_TRUE(executor.runUntil([&] { return on->writes() == written + 2; }));
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    EXPECT_EQ(on->row().state->nickname->value, "Mine");
}

// A step made while a pull is under way owes no read of its own, even when that pull fails.
TEST_F(UserStateSync, AStepDuringAPullThatFailsReadsNothingMore) {
    const auto on = std::make_shared<ScriptedUserStateBackend>();
    on->failPulls(std::make_exception_ptr(ChannelSyncError(ChannelSyncError::Kind::requestFailed)));
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    const auto a = unconnected(disk);
    // The clock moves first: moving it later could let the pull's answer in before the step.
    executor.advance(std::chrono::seconds(1));
    a->startUserStateSync(on, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto calls = disk->saveCalls();
    disk->hold();
    a->savePersonalization("Kept", "");
    disk->waitUntilInSave(calls + 1);
    ASSERT_TRUE(executor.runUntil(
        [&] { return a->state().userStateSyncFailure == UserStateSyncFailure::transport; }));
    disk->release();
    settle(*a);
    ASSERT_TRUE(executor.runUntil([&] { return !a->isUserStateSyncRunning(); }));
    EXPECT_EQ(on->pulls(), 1);
}

// The queueing that lifted the invalid-metadata block is refused by the disk, and the one after it
// was refused at hand-over: no queueing succeeded, so the block goes back.
TEST_F(UserStateSync, TheBlockGoesBackWhenEveryQueueingSinceItWasLiftedIsRefused) {
    PersistedWorkspaceState r;
    r.driveDisplayPath = "Google Drive";
    r.pendingUserStateSync = PersistedUserStateSyncEnvelope{5, Json{{"version", 1}}};
    r.lastUserStateSyncGeneration = 4;  // behind its own envelope: not trusted
    const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
    disk->store(encodePersistedWorkspaceState(r));
    const auto a = unconnected(disk);
    ASSERT_TRUE(a->state().isUserStateQueueBlockedByInvalidMetadata);
    const auto calls = disk->saveCalls();
    disk->hold();
    disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);  // handed over: lifts the block
    disk->waitUntilInSave(calls + 1);
    ASSERT_FALSE(a->state().isUserStateQueueBlockedByInvalidMetadata);
    // A message no record may hold: every save from here is refused at hand-over.
    ASSERT_TRUE(a->insertMessage(
        message(WorkspaceChannel::productDeliveryPodID(), std::string(100'001, 'x'), 1)));
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::gentle);
    disk->release();
    settle(*a);
    EXPECT_EQ(disk->saveCalls(), calls + 1);
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
    EXPECT_TRUE(a->state().isUserStateQueueBlockedByInvalidMetadata);
}

// A persistence retry clears the local failure and lifts the block as if its record were written:
// the disk refusing it puts both back; the disk taking it leaves them cleared.
TEST_F(UserStateSync, APersistenceRetryTheDiskRefusesPutsBackTheBlockAndTheLocalFailure) {
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "written");
        PersistedWorkspaceState r;
        r.driveDisplayPath = "Google Drive";
        r.lastUserStateSyncGeneration = 0;  // no envelope at generation 0: blocked
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        disk->store(encodePersistedWorkspaceState(r));
        const auto a = unconnected(disk);
        ASSERT_TRUE(a->state().isUserStateQueueBlockedByInvalidMetadata);
        ASSERT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);
        if (refused)
            disk->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
        EXPECT_EQ(a->retryPersistence().kind, WorkspacePersistResult::Kind::accepted);
        settle(*a);
        EXPECT_EQ(a->state().persistenceFailure,
                  refused ? std::optional(WorkspacePersistenceFailure::repository) : std::nullopt);
        EXPECT_EQ(a->state().userStateSyncFailure,
                  refused ? std::optional(UserStateSyncFailure::localPersistence) : std::nullopt);
        EXPECT_EQ(a->state().isUserStateQueueBlockedByInvalidMetadata, refused);
    }
}

// While tenant work is inactive a settings change stamps nothing and queues nothing.
TEST_F(UserStateSync, AChangeAfterTearDownStampsAndQueuesNothing) {
    const auto a = unconnected(repository);
    settle(*a);
    const auto stamps = a->syncKeyStamps();
    const auto generation = a->state().lastUserStateSyncGeneration;
    a->tearDownTenantWork();
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    settle(*a);
    EXPECT_EQ(a->syncKeyStamps(), stamps);
    EXPECT_EQ(a->state().lastUserStateSyncGeneration, generation);
    EXPECT_FALSE(a->state().pendingUserStateSync);
}

// While recovery blocks the store a change neither lifts the conflict hold nor queues anything.
TEST_F(UserStateSync, ALocalChangeWhileRecoveryBlocksTheStoreLeavesTheQueue) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    backend->raceNextWrites(3);
    executor.advance(std::chrono::hours(1'000'000));
    a->savePersonalization("Mine", "");
    ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateDrainBlockedByConflict(); }));
    repository->failSaves(WorkspaceStateRepositoryFailure::restorationFailed);
    ASSERT_TRUE(a->persist().succeeded());
    settle(*a);
    ASSERT_TRUE(a->isRecoveryBlocked());
    const auto queued = a->state().pendingUserStateSync;

    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    executor.runUntilIdle();
    EXPECT_TRUE(a->isUserStateDrainBlockedByConflict());
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::conflict);
    EXPECT_EQ(a->state().pendingUserStateSync, queued);
}

TEST_F(UserStateSync, ASecondStoreOfTheUserReadsOnlyAfterTheFirstStoresPush) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    backend->holdWrites(true);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("First", "");
    ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + 1; }));

    // Same user, other spelling of the ID: the same fence entry.
    const auto b = unconnected(otherDisk);
    b->startUserStateSync(backend, " e621e1f8-c36c-495a-93fc-0c247a3e6e5f\n");
    executor.runUntilIdle();
    EXPECT_FALSE(b->isUserStateConnectionWriteReady());

    backend->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a, b}));
    EXPECT_EQ(b->state().personalizationNickname, "First");
}

// A drain that finds another store's push of the user under way reads the row again after it, so
// its own push lands on the revision that push left.
TEST_F(UserStateSync, ADrainThatFindsAnotherStoresPushPullsAgainAfterIt) {
    const auto a = device(repository);
    const auto b = device(otherDisk);
    ASSERT_TRUE(runUntilSettled({a, b}));
    settle(*a);
    settle(*b);
    const auto written = backend->writes();
    backend->holdWrites(true);
    executor.advance(std::chrono::seconds(1));
    b->savePersonalization("Bee", "");
    ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + 1; }));
    const auto pulls = backend->pulls();
    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::gentle);
    ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateSyncRunning(); }));
    EXPECT_FALSE(a->isUserStateConnectionWriteReady());
    backend->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a, b}));
    EXPECT_EQ(backend->pulls(), pulls + 1);
    EXPECT_EQ(backend->writes(), written + 2);  // no conflict on the way
    EXPECT_EQ(backend->row().state->nickname->value, "Bee");
    EXPECT_EQ(backend->row().state->motionEasing->value, "gentle");
}

// Two changes queued while the writer is busy with an earlier record: it skips the first's
// record for the second's, and never encodes the first entry. Its size verdict still counts as
// its own record's would have, learnt from its neighbour: over the limit, its step wrote
// `payloadTooLarge`, which the second, fitting, cleared with the `transport` failure before it;
// within it, `transport` stands. Both flags as each record's report leaves them, without a sync
// that would read again.
TEST_F(UserStateSync, ASkippedQueueingsSizeVerdictCountsAsItsOwnRecordsWould) {
    const struct {
        const char* name;
        std::size_t skippedLength;
        std::optional<UserStateSyncFailure> after;
    } cases[] = {
        {"the skipped entry over the limit", 1'100'000, std::nullopt},
        {"the skipped entry within it", 900'000, UserStateSyncFailure::transport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto on = std::make_shared<ScriptedUserStateBackend>();
        on->failPulls(std::make_exception_ptr(std::runtime_error("socket closed")));
        const auto disk = std::make_shared<FakeWorkspaceStateRepository>();
        const auto a = device(disk, on);
        ASSERT_TRUE(executor.runUntil([&] {
            return a->state().userStateSyncFailure == UserStateSyncFailure::transport &&
                   !a->isUserStateSyncRunning();
        }));
        a->stopUserStateSync();
        settle(*a);
        const auto calls = disk->saveCalls();
        disk->hold();
        a->persist();
        disk->waitUntilInSave(calls + 1);
        executor.advance(std::chrono::seconds(1));
        a->savePersonalization("", std::string(c.skippedLength, 'x'));
        executor.advance(std::chrono::seconds(1));
        a->savePersonalization("", "Short again.");
        disk->release();
        settle(*a);
        EXPECT_EQ(disk->saveCalls(), calls + 2);  // the first change's record was skipped
        EXPECT_EQ(a->state().userStateSyncFailure, c.after);
        EXPECT_TRUE(a->state().hasUnsyncedUserState);
    }
}

TEST_F(UserStateSync, AnOversizedChangeIsHeldBackUntilAChangeThatFits) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("", std::string(1'100'000, 'x'));
    ASSERT_TRUE(executor.runUntil(
        [&] { return a->state().userStateSyncFailure == UserStateSyncFailure::payloadTooLarge; }));
    executor.runUntilIdle();
    EXPECT_TRUE(a->state().hasUnsyncedUserState);
    EXPECT_EQ(backend->writes(), written);

    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("", "Short again.");
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
    EXPECT_EQ(backend->row().state->customInstructions->value, "Short again.");
}

TEST_F(UserStateSync, TwoStoresConvergeOverRealHttp) {
    // The row outlives the server, whose thread may still be answering a store's last request.
    std::mutex mutex;
    Json row;  // null: no row yet
    std::int64_t revision = 0;
    FixtureHttpServer server;
    server.on("POST", "/rest/v1/rpc/get_user_workspace_state", [&](const RecordedRequest&) {
        std::lock_guard lock(mutex);
        return FixtureResponse::json(
            200, {{"found", revision > 0}, {"revision", revision}, {"state", row}});
    });
    server.on(
        "POST", "/rest/v1/rpc/compare_and_swap_user_workspace_state",
        [&](const RecordedRequest& request) {
            const auto body = request.json();
            std::lock_guard lock(mutex);
            if (body.at("p_expected_revision").get<std::int64_t>() != revision)
                return FixtureResponse::json(
                    200, {{"outcome", "conflict"}, {"revision", revision}, {"state", row}});
            row = body.at("p_state");
            ++revision;
            return FixtureResponse::json(200, {{"outcome", "applied"}, {"revision", revision}});
        });
    const auto http = std::make_shared<CurlHttpTransport>();
    PostgRESTCredentials credentials;
    credentials.accessToken = [](std::stop_token) { return std::string("token"); };
    credentials.requestID = [] { return PostgRESTCredentials::makeRequestID(); };
    const auto repo = std::make_shared<SupabaseUserStateSyncRepository>(
        std::make_shared<HttpPostgRESTTransport>(SupabaseConfig{server.baseUrl(), "anon"}, http),
        TenantID<WorkspaceScope>(Uuid::random()), credentials,
        std::make_shared<NoLegacyUserStateReader>());
    const auto a = unconnected(repository);
    const auto b = unconnected(otherDisk);
    // Two devices are two processes: different fence keys keep them from sharing a process fence.
    a->startUserStateSync(repo, "user-a");
    b->startUserStateSync(repo, "user-b");
    ASSERT_TRUE(runUntilSettled({a, b}));
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Over HTTP", "");
    executor.advance(std::chrono::seconds(1));
    b->setMotionEasing(MotionEasing::snappy);
    ASSERT_TRUE(runUntilSettled({a, b}));
    for (const auto& store : {a, b}) {
        bool pulled = false;
        store->pullUserStateFromSync([&] { pulled = true; });
        ASSERT_TRUE(executor.runUntil([&] { return pulled; }));
    }
    ASSERT_TRUE(runUntilSettled({a, b}));
    for (const auto& store : {a, b}) {
        EXPECT_EQ(store->state().personalizationNickname, "Over HTTP");
        EXPECT_EQ(store->state().motionEasing, MotionEasing::snappy);
    }
}

}  // namespace
}  // namespace velnor::testing_workspace
