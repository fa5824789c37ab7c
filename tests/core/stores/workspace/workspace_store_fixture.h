/*
 * Gives the workspace store tests a store they can steer from outside, with state kept in memory,
 * a main executor run by hand and a fixed date. The fake repository shares one mutex and one
 * condition variable between the saving thread and the test, so a test can stop a save midway,
 * wait for it and let it go on. The fixture builds its stores over that one repository, which lets
 * a second store restore what the first one saved.
 */
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor::testing_workspace {

// A repository in memory that counts writes, can fail them, and can hold the writer inside a
// save until the test lets it go.
class FakeWorkspaceStateRepository final : public WorkspaceStateRepository {
  public:
    std::optional<Bytes> loadState() override {
        std::lock_guard lock(mutex_);
        return stored_;
    }
    WorkspaceStateLoadOutcome loadStateWithRecovery() override {
        std::lock_guard lock(mutex_);
        // A scripted outcome wins over the stored bytes and stays in force for later loads, even
        // after a save. loadState does not consult it.
        if (loadOutcome_)
            return *loadOutcome_;
        return stored_ ? WorkspaceStateLoadOutcome::current(*stored_)
                       : WorkspaceStateLoadOutcome::empty();
    }
    void saveState(ByteView bytes) override {
        std::unique_lock lock(mutex_);
        // Counted on entry, before the hold and before a failure, so an attempt that throws still
        // counts. storedCount_ moves only once the bytes are in place.
        ++saveCalls_;
        inSave_ = true;
        changed_.notify_all();
        // Passes at once when nothing is held. Under a hold each save uses up one permit: with two
        // releaseOne calls and three saves, two pass and the third waits. A permit given before
        // its save arrives is kept, so the release is not lost. The wait gives up the mutex, which
        // lets the test get in to release.
        changed_.wait(lock, [&] { return !holding_ || permits_ > 0; });
        if (holding_)
            --permits_;
        // Cleared before either throw, so a failed save does not look as if it were still in
        // progress.
        inSave_ = false;
        // Read after the wait, so a test can hold a save, choose a failure and then release it. A
        // throw here or below leaves the earlier bytes as they were. With both kinds of failure
        // set, this one is thrown.
        if (failure_)
            throw WorkspaceStateRepositoryError(*failure_);
        if (otherFailure_)
            std::rethrow_exception(otherFailure_);
        stored_ = Bytes(bytes.begin(), bytes.end());
        ++storedCount_;
        changed_.notify_all();
    }
    void removeState() override {
        std::lock_guard lock(mutex_);
        ++removeCalls_;
        stored_.reset();
    }

    // Plants raw bytes as if saved earlier, without moving the save counters. The text is not
    // checked, so a malformed record can be planted too.
    void store(std::string_view text) {
        std::lock_guard lock(mutex_);
        stored_ = Bytes(text.begin(), text.end());
    }
    void setLoadOutcome(WorkspaceStateLoadOutcome outcome) {
        std::lock_guard lock(mutex_);
        loadOutcome_ = std::move(outcome);
    }
    // Passing nullopt lifts this failure; an error set through failSavesWith stays in force.
    void failSaves(std::optional<WorkspaceStateRepositoryFailure> failure) {
        std::lock_guard lock(mutex_);
        failure_ = failure;
    }
    // Saves throw `error`, an error of another kind than the repository's own.
    void failSavesWith(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        otherFailure_ = std::move(error);
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Waits until the writer is inside its `calls`-th save.
    void waitUntilInSave(int calls = 1) {
        std::unique_lock lock(mutex_);
        // The save must still be in progress, not merely counted. Call hold() first: without it a
        // quick save may be over before this looks, and the wait would not end.
        changed_.wait(lock, [&] { return inSave_ && saveCalls_ >= calls; });
    }
    // Lets one held save through.
    void releaseOne() {
        std::lock_guard lock(mutex_);
        ++permits_;
        changed_.notify_all();
    }
    // Counts successful saves since the repository was built, not since this call. After two of
    // them, waitUntilStored(2) returns at once.
    void waitUntilStored(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return storedCount_ >= count; });
    }
    // Lets all waiting saves go on. Permits not used up are kept and count again under a later
    // hold.
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    std::optional<PersistedWorkspaceState> record() {
        std::lock_guard lock(mutex_);
        if (!stored_)
            return std::nullopt;
        return PersistedWorkspaceStateValidator::decodeValidVersionOne(*stored_);
    }
    int saveCalls() {
        std::lock_guard lock(mutex_);
        return saveCalls_;
    }
    int removeCalls() {
        std::lock_guard lock(mutex_);
        return removeCalls_;
    }

  private:
    // Held for each access to the fields below, as saves and the test may run on different
    // threads.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Bytes> stored_;
    std::optional<WorkspaceStateLoadOutcome> loadOutcome_;
    std::optional<WorkspaceStateRepositoryFailure> failure_;
    std::exception_ptr otherFailure_;
    bool holding_ = false;
    bool inSave_ = false;
    int saveCalls_ = 0;
    int removeCalls_ = 0;
    int storedCount_ = 0;
    int permits_ = 0;
};

inline const Timestamp kReference = timestampFromMillis(1'780'000'000'000);

inline EnvironmentPolicy qaPolicy() {
    return {RuntimeDataMode::qaFixtures("internal-qa"), true};
}

struct WorkspaceStoreFixture : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    std::shared_ptr<FakeWorkspaceStateRepository> repository =
        std::make_shared<FakeWorkspaceStateRepository>();

    std::shared_ptr<WorkspaceStore> makeStore(
        EnvironmentPolicy policy = qaPolicy(),
        WorkspaceSurface surface = WorkspaceSurface::workspace) {
        return WorkspaceStore::create({.stateRepository = repository,
                                       .executor = executor,
                                       .dateProvider = dates,
                                       .environmentPolicy = std::move(policy),
                                       .initialSurface = surface,
                                       .toastDuration = WorkspaceStore::kToastDuration,
                                       .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                       .clock = executor.clock()});
    }

    // A store whose agents answer through `road`.
    std::shared_ptr<WorkspaceStore> makeAnsweringStore(std::shared_ptr<AgentReplyRoad> road,
                                                       EnvironmentPolicy policy = qaPolicy()) {
        return WorkspaceStore::create(
            {.stateRepository = repository,
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = std::move(policy),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .agentProviderFactory = WorkspaceStore::fixedAgentProvider(std::move(road))});
    }

    // Lets the writer finish and delivers its reports.
    void settle(WorkspaceStore& store) {
        // The flush comes first: reports it leaves on the executor are then run by the next line.
        // The other way round they would stay queued.
        store.flushPersistence();
        executor.runUntilIdle();
    }

    // The time is an offset from kReference and may be negative: -60 gives a message one minute
    // before it.
    static WorkspaceMessage message(const Uuid& channel, std::string text, std::int64_t seconds) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = channel;
        m.text = std::move(text);
        m.timestamp = kReference + std::chrono::seconds(seconds);
        return m;
    }
};

}  // namespace velnor::testing_workspace
