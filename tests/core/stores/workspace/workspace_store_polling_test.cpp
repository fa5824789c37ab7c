#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/platform/concurrency/task.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/log_capture.h"

namespace velnor::testing_workspace {
namespace {

using namespace std::chrono_literals;

class FakeChannelSync final : public ChannelSyncing {
  public:
    void push(const Uuid&, const std::vector<WorkspaceMessage>&, std::stop_token) override {
        ++pushes;
        if (fail)
            throw ChannelSyncError(ChannelSyncError::Kind::requestFailed);
    }
    std::vector<WorkspaceMessage> pull(const Uuid& channel, std::stop_token stop) override {
        std::unique_lock lock(mutex);
        pulls.push_back(channel);
        changed.notify_all();
        // Held pulls wait for the test (or their stop).
        changed.wait(lock, stop, [&] { return !hold; });
        if (fail)
            throw ChannelSyncError(ChannelSyncError::Kind::requestFailed);
        return answer;
    }
    std::size_t pullCount() {
        std::lock_guard lock(mutex);
        return pulls.size();
    }
    void setHold(bool held) {
        std::lock_guard lock(mutex);
        hold = held;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<Uuid> pulls;
    std::vector<WorkspaceMessage> answer;
    std::atomic<bool> fail = false;
    bool hold = false;
    std::atomic<int> pushes{0};
};

class FakeBoardSync final : public BoardSyncing {
  public:
    void push(const BoardDocument&, std::stop_token) override {
        ++pushes;
        if (fail)
            throw ChannelSyncError(ChannelSyncError::Kind::requestFailed);
    }
    std::optional<BoardDocument> pull(std::stop_token) override {
        ++pulls;
        if (fail)
            throw ChannelSyncError(ChannelSyncError::Kind::requestFailed);
        std::unique_lock lock(mutex);
        // A held pull answers only when the test lets it, stop or no stop: a service that
        // finishes its request after all.
        released.wait(lock, [&] { return !hold; });
        return answer;
    }
    void setHold(bool held) {
        std::lock_guard lock(mutex);
        hold = held;
        released.notify_all();
    }
    std::mutex mutex;
    std::condition_variable released;
    bool hold = false;
    std::optional<BoardDocument> answer;
    std::atomic<bool> fail = false;
    std::atomic<int> pulls{0};
    std::atomic<int> pushes{0};
};

struct PollingFixture : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<FakeChannelSync> channels = std::make_shared<FakeChannelSync>();
    std::shared_ptr<FakeBoardSync> boards = std::make_shared<FakeBoardSync>();

    // The fixture workspace's board channel becomes the selected one.
    void selectBoard() {
        const auto& all = store->channels();
        const auto board = std::ranges::find_if(
            all, [](const WorkspaceChannel& c) { return c.isBoard.value_or(false); });
        ASSERT_NE(board, all.end());
        store->openChannel(board->id);
        ASSERT_EQ(store->selectedChannelID(), board->id);
    }

    void TearDown() override {
        channels->setHold(false);
        store->tearDownTenantWork();
        store.reset();
        joinAbandonedWorkers();
    }
};

TEST_F(PollingFixture, PullsAtOnceThenEveryIntervalIntoTheChannelOfThePull) {
    const auto channel = *store->selectedChannelID();
    const auto incoming = message(channel, "from the snapshot", 30);
    channels->answer = {incoming};
    store->startChannelSync(channels, 5s);
    ASSERT_TRUE(executor.runUntil([&] {
        const auto& list = store->messages(channel);
        return std::ranges::find(list, incoming.id, &WorkspaceMessage::id) != list.end();
    }));
    EXPECT_EQ(channels->pullCount(), 1u);
    executor.advance(4s);
    EXPECT_EQ(channels->pullCount(), 1u);
    executor.advance(1s);
    ASSERT_TRUE(executor.runUntil([&] { return channels->pullCount() == 2; }));

    store->stopChannelSync();
    executor.advance(10s);
    executor.runUntilIdle();
    EXPECT_EQ(channels->pullCount(), 2u);
}

TEST_F(PollingFixture, FailingServiceKeepsTheLoopTickingAndChangesNothing) {
    channels->fail = true;
    const auto channel = *store->selectedChannelID();
    const auto before = store->messages(channel);
    store->startChannelSync(channels, 5s);
    ASSERT_TRUE(executor.runUntil(
        [&] { return channels->pullCount() == 1 && executor.pendingCount() >= 1; }));
    executor.advance(5s);
    ASSERT_TRUE(executor.runUntil([&] { return channels->pullCount() == 2; }));
    EXPECT_EQ(store->messages(channel), before);
}

// Only a stop ends a loop: ticks that meet a blocked recovery read nothing, keep their interval,
// and reading resumes once the block is lifted.
TEST_F(PollingFixture, BlockedRecoveryPausesBothLoopsAndLiftingItResumesThem) {
    store->startChannelSync(channels, 5s);
    store->startBoardSync(boards, 5s);
    ASSERT_TRUE(executor.runUntil([&] {
        return channels->pullCount() == 1 && boards->pulls == 1 && executor.pendingCount() >= 2;
    }));
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    ASSERT_TRUE(store->isRecoveryBlocked());
    for (int tick = 0; tick < 3; ++tick) {
        executor.advance(5s);
        executor.runUntilIdle();
        EXPECT_EQ(executor.pendingCount(), 2u) << "tick " << tick;
    }
    EXPECT_EQ(channels->pullCount(), 1u);
    EXPECT_EQ(boards->pulls, 1);

    store->reset();  // lifts the block
    ASSERT_FALSE(store->isRecoveryBlocked());
    executor.advance(4s);
    executor.runUntilIdle();
    EXPECT_EQ(channels->pullCount(), 1u);
    executor.advance(1s);
    ASSERT_TRUE(
        executor.runUntil([&] { return channels->pullCount() == 2 && boards->pulls == 2; }));
    EXPECT_EQ(channels->pulls.back(), *store->selectedChannelID());
}

// A pull answered after a stop changes nothing; one answered after the selection moved goes into
// the channel it was made for, never into the one selected now.
TEST_F(PollingFixture, AHeldPullAnswersOnlyTheChannelAndSyncItBeganWith) {
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped meanwhile" : "selection moved meanwhile");
        auto held = std::make_shared<FakeChannelSync>();
        const auto first = *store->selectedChannelID();
        const auto& all = store->channels();
        const auto other = std::ranges::find_if(
            all, [&](const WorkspaceChannel& c) { return c.id != first; });
        ASSERT_NE(other, all.end());
        const auto second = other->id;
        const auto incoming = message(first, stopped ? "late" : "moved", 40);
        held->answer = {incoming};
        held->setHold(true);
        store->startChannelSync(held, 60s);
        ASSERT_TRUE(executor.runUntil([&] { return held->pullCount() == 1; }));

        const auto before = store->messages(first);
        const auto beforeSecond = store->messages(second);
        if (stopped)
            store->stopChannelSync();
        store->openChannel(second);
        const auto has = [&](const Uuid& channel) {
            const auto& list = store->messages(channel);
            return std::ranges::find(list, incoming.id, &WorkspaceMessage::id) != list.end();
        };
        held->setHold(false);
        if (stopped) {
            // The stop let go of the pull: its worker answers and ends on its own.
            joinAbandonedWorkers();
            executor.runUntilIdle();
            EXPECT_TRUE(store->messages(first) == before);
        } else {
            ASSERT_TRUE(executor.runUntil([&] { return has(first); }));
        }
        EXPECT_TRUE(store->messages(second) == beforeSecond);
        EXPECT_FALSE(has(second));
        store->stopChannelSync();
        store->openChannel(first);
    }
}

// Failed pulls and pushes leave no trace: nothing is shown, logged or kept.
TEST_F(PollingFixture, FailuresOfTheServicesAreNeitherShownNorLogged) {
    testing::LogCapture log;
    channels->fail = true;
    boards->fail = true;
    // Something of the channel's own to push: a channel of seeded messages only is never pushed.
    const auto channel = *store->selectedChannelID();
    const auto agent = std::find_if(store->state().members.begin(), store->state().members.end(),
                                    [](const auto& member) { return member.isAgent; });
    ASSERT_NE(agent, store->state().members.end());
    ASSERT_TRUE(store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::added, *agent,
                                                    {*agent}, channel));
    store->startChannelSync(channels, 5s);
    store->startBoardSync(boards, 5s);
    ASSERT_TRUE(executor.runUntil([&] {
        return channels->pullCount() == 1 && boards->pulls == 1 && executor.pendingCount() >= 2;
    }));
    store->pushChannelToSync(channel);
    store->pushBoardToSync();
    ASSERT_TRUE(executor.runUntil([&] { return channels->pushes == 1 && boards->pushes == 1; }));
    // Every worker has ended, its failure handled, before the log is read.
    store->tearDownTenantWork();
    joinAbandonedWorkers();
    executor.runUntilIdle();
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(store->toastMessage(), std::nullopt);
}

// The one-shot registration hook hears of each pull once its task is listed, then is gone.
TEST_F(PollingFixture, EachPullTellsTheRegistrationHookOnce) {
    channels->setHold(true);
    int told = 0;
    store->setTenantChildTaskRegistrationObserver([&] { ++told; });
    store->startChannelSync(channels, 5s);
    EXPECT_EQ(told, 1);
    store->startBoardSync(boards, 5s);
    EXPECT_EQ(told, 1);  // taken by the first
    store->setTenantChildTaskRegistrationObserver([&] { ++told; });
    store->pullBoardFromSync();
    EXPECT_EQ(told, 2);
}

TEST_F(PollingFixture, NoStartWhileTenantWorkIsDown) {
    store->tearDownTenantWork();
    store->startChannelSync(channels, 5s);
    executor.advance(10s);
    executor.runUntilIdle();
    EXPECT_EQ(channels->pullCount(), 0u);
}

TEST_F(PollingFixture, RemoteBoardOnlyWhenNewerAndItsStampIsSavedWithIt) {
    IssueColumn column{"todo", "To do", {}};
    const auto stamp = kReference + 1s;
    boards->answer = BoardDocument{{column}, stamp};
    store->startBoardSync(boards, 5s);
    ASSERT_TRUE(executor.runUntil([&] { return store->boardStamp() == stamp; }));
    EXPECT_EQ(store->state().issueColumns, std::vector<IssueColumn>{column});

    store->applyRemoteBoard(BoardDocument{{}, stamp});  // equal stamps: the local board stays
    EXPECT_EQ(store->state().issueColumns, std::vector<IssueColumn>{column});
    settle(*store);
    const auto record = repository->record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->issueBoardStamp, millisSinceEpoch(stamp));

    // After a relaunch an older remote board loses to the saved one.
    store->tearDownTenantWork();
    store = makeStore();
    EXPECT_EQ(store->boardStamp(), stamp);
    store->applyRemoteBoard(BoardDocument{{}, kReference});
    EXPECT_EQ(store->state().issueColumns, std::vector<IssueColumn>{column});
}

// A board pull that answers after its sync was stopped changes nothing, though the tenant's work
// is still active.
TEST_F(PollingFixture, ABoardPullAnsweredAfterItsSyncStoppedChangesNothing) {
    const auto before = store->state().issueColumns;
    boards->answer = BoardDocument{{IssueColumn{"late", "Late", {}}}, kReference + 1s};
    boards->setHold(true);
    store->startBoardSync(boards, 60s);
    ASSERT_TRUE(executor.runUntil([&] { return boards->pulls == 1; }));
    store->stopBoardSync();
    boards->setHold(false);
    joinAbandonedWorkers();
    executor.runUntilIdle();
    EXPECT_EQ(store->state().issueColumns, before);
    EXPECT_NE(store->boardStamp(), kReference + 1s);
}

// A refresh by hand pulls the selected channel again; the board only when a board is selected.
TEST_F(PollingFixture, ARefreshPullsTheSelectedChannelAndSaysSo) {
    store->startChannelSync(channels, 60s);
    store->startBoardSync(boards, 60s);
    ASSERT_TRUE(
        executor.runUntil([&] { return channels->pullCount() == 1 && boards->pulls == 1; }));
    std::optional<bool> result;
    store->refreshWorkspace([&](bool ok) { result = ok; });
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_FALSE(store->isRefreshing());
    EXPECT_EQ(store->toastMessage(), "Workspace refreshed");
    EXPECT_EQ(store->lastRefreshedAt(), kReference);
    EXPECT_EQ(channels->pullCount(), 2u);
    EXPECT_EQ(channels->pulls.back(), *store->selectedChannelID());
    executor.runUntilIdle();
    EXPECT_EQ(boards->pulls, 1);
}

// Each step waits for the one before: while the selected board's pull runs, the board is not
// pulled and nothing is answered; a second refresh meanwhile is refused and changes nothing.
TEST_F(PollingFixture, ARefreshAwaitsEachPullAndAnswersOnlyAtTheEnd) {
    selectBoard();
    store->startChannelSync(channels, 60s);
    store->startBoardSync(boards, 60s);
    ASSERT_TRUE(
        executor.runUntil([&] { return channels->pullCount() == 1 && boards->pulls == 1; }));
    channels->setHold(true);
    std::optional<bool> result;
    store->refreshWorkspace([&](bool ok) { result = ok; });
    ASSERT_TRUE(executor.runUntil([&] { return channels->pullCount() == 2; }));
    executor.runUntilIdle();
    EXPECT_EQ(boards->pulls, 1);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(store->isRefreshing());
    std::optional<bool> second;
    store->refreshWorkspace([&](bool ok) { second = ok; });
    EXPECT_EQ(second, false);
    EXPECT_TRUE(store->isRefreshing());

    channels->setHold(false);
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(boards->pulls, 2);
    EXPECT_EQ(store->toastMessage(), "Workspace refreshed");
}

// The mount ends while the selected channel is pulled: nothing after it runs, no toast, the
// answer is false, and the tear-down has put the refresh state back.
TEST_F(PollingFixture, ARefreshForAnEndedMountStopsWithoutAToast) {
    selectBoard();
    store->startChannelSync(channels, 60s);
    store->startBoardSync(boards, 60s);
    ASSERT_TRUE(
        executor.runUntil([&] { return channels->pullCount() == 1 && boards->pulls == 1; }));
    channels->setHold(true);
    std::optional<bool> result;
    store->refreshWorkspace([&](bool ok) { result = ok; });
    ASSERT_TRUE(executor.runUntil([&] { return channels->pullCount() == 2; }));
    store->tearDownTenantWork();
    channels->setHold(false);
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(store->isRefreshing());
    EXPECT_EQ(store->lastRefreshedAt(), std::nullopt);
    EXPECT_NE(store->toastMessage(), "Workspace refreshed");
    executor.runUntilIdle();
    EXPECT_EQ(boards->pulls, 1);
}

// Recovery blocked during the refresh: every step still ends, the last one shows nothing, sets
// no time, clears the refresh state and answers false.
TEST_F(PollingFixture, ARefreshMeetingBlockedRecoveryEndsUnannounced) {
    store->startChannelSync(channels, 60s);
    ASSERT_TRUE(executor.runUntil([&] { return channels->pullCount() == 1; }));
    channels->setHold(true);
    std::optional<bool> result;
    store->refreshWorkspace([&](bool ok) { result = ok; });
    ASSERT_TRUE(executor.runUntil([&] { return channels->pullCount() == 2; }));
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    channels->setHold(false);
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(store->isRefreshing());
    EXPECT_EQ(store->lastRefreshedAt(), std::nullopt);
    EXPECT_NE(store->toastMessage(), "Workspace refreshed");
}

}  // namespace
}  // namespace velnor::testing_workspace
