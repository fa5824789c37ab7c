#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>

#include "core/platform/concurrency/task.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace std::chrono_literals;
using ProjectionKind = ChannelMessageProjectionState::Kind;

class RecordingChannelSync final : public ChannelSyncing {
  public:
    void push(const Uuid& channel, const std::vector<WorkspaceMessage>& messages,
              std::stop_token) override {
        std::lock_guard lock(mutex);
        pushes.emplace_back(channel, messages);
    }
    std::vector<WorkspaceMessage> pull(const Uuid&, std::stop_token) override { return {}; }
    std::size_t pushCount() {
        std::lock_guard lock(mutex);
        return pushes.size();
    }
    std::mutex mutex;
    std::vector<std::pair<Uuid, std::vector<WorkspaceMessage>>> pushes;
};

// Holds every push inside the service until the test lets that channel's next one go (or the
// push is asked to stop), and records what each carried and how many of a channel ran at once.
class StallingChannelSync final : public ChannelSyncing {
  public:
    void push(const Uuid& channel, const std::vector<WorkspaceMessage>& messages,
              std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        pushes_.emplace_back(channel, messages);
        mostAtOnce_[channel] = std::max(mostAtOnce_[channel], ++running_[channel]);
        changed_.notify_all();
        changed_.wait(lock, stop, [&] { return permits_[channel] > 0; });
        if (permits_[channel] > 0)
            --permits_[channel];
        --running_[channel];
        ++ended_;
        changed_.notify_all();
    }
    std::vector<WorkspaceMessage> pull(const Uuid&, std::stop_token) override { return {}; }

    void release(const Uuid& channel) {
        std::lock_guard lock(mutex_);
        ++permits_[channel];
        changed_.notify_all();
    }
    std::size_t started(const Uuid& channel) {
        std::lock_guard lock(mutex_);
        return std::ranges::count(pushes_, channel, &Push::first);
    }
    int running(const Uuid& channel) {
        std::lock_guard lock(mutex_);
        return running_[channel];
    }
    int mostAtOnce(const Uuid& channel) {
        std::lock_guard lock(mutex_);
        return mostAtOnce_[channel];
    }
    int ended() {
        std::lock_guard lock(mutex_);
        return ended_;
    }
    std::vector<std::vector<WorkspaceMessage>> pushesOf(const Uuid& channel) {
        std::lock_guard lock(mutex_);
        std::vector<std::vector<WorkspaceMessage>> out;
        for (const auto& [pushed, messages] : pushes_)
            if (pushed == channel)
                out.push_back(messages);
        return out;
    }

  private:
    using Push = std::pair<Uuid, std::vector<WorkspaceMessage>>;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Push> pushes_;
    std::map<Uuid, int> running_;
    std::map<Uuid, int> mostAtOnce_;
    std::map<Uuid, int> permits_;
    int ended_ = 0;
};

class RecordingBoardSync final : public BoardSyncing {
  public:
    void push(const BoardDocument& document, std::stop_token) override {
        std::lock_guard lock(mutex);
        pushes.push_back(document);
    }
    std::optional<BoardDocument> pull(std::stop_token) override { return std::nullopt; }
    std::mutex mutex;
    std::vector<BoardDocument> pushes;
};

struct SnapshotPushFixture : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<RecordingChannelSync> channels = std::make_shared<RecordingChannelSync>();
    std::shared_ptr<RecordingBoardSync> boards = std::make_shared<RecordingBoardSync>();
    SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 4};

    void TearDown() override {
        store->tearDownTenantWork();
        store.reset();
        joinAbandonedWorkers();
    }

    WorkspaceMember agent() const {
        for (const auto& member : store->state().members)
            if (member.isAgent)
                return member;
        ADD_FAILURE() << "the fixture workspace has no agent";
        return {};
    }
};

// What a local change adds reaches the snapshot service as the channel's own messages; what the
// fixture seeded stays out.
TEST_F(SnapshotPushFixture, SendsAndMembershipEventsOfferTheChannelsOwnMessages) {
    store->startChannelSync(channels, 5s);
    const auto channel = *store->selectedChannelID();
    const auto sent = store->sendMessage("Ship the draft tonight");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(executor.runUntil([&] { return channels->pushCount() >= 1; }));
    {
        std::lock_guard lock(channels->mutex);
        const auto& [pushedChannel, pushed] = channels->pushes.front();
        EXPECT_EQ(pushedChannel, channel);
        ASSERT_FALSE(pushed.empty());
        EXPECT_EQ(pushed.back().id, sent->id);
        EXPECT_TRUE(std::ranges::none_of(pushed, &WorkspaceMessage::isSeeded));
    }

    const auto before = channels->pushCount();
    const auto event = store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::added,
                                                           agent(), {agent()}, channel);
    ASSERT_TRUE(event);
    ASSERT_TRUE(executor.runUntil([&] { return channels->pushCount() > before; }));

    // A stopped sync takes no more pushes.
    store->stopChannelSync();
    const auto stopped = channels->pushCount();
    store->sendMessage("After the stop");
    executor.advance(5s);
    executor.runUntilIdle();
    EXPECT_EQ(channels->pushCount(), stopped);
}

// A push looks again when its turn comes: recovery blocked after the change was offered sends
// nothing.
TEST_F(SnapshotPushFixture, APushOfferedBeforeRecoveryWasBlockedSendsNothing) {
    const auto channel = *store->selectedChannelID();
    // Something of the channel's own to push (offered to no service yet).
    ASSERT_TRUE(store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::added, agent(),
                                                    {agent()}, channel));
    store->startChannelSync(channels, 5s);
    // The first pull has been handled once its loop waits for the next tick.
    ASSERT_TRUE(executor.runUntil([&] { return executor.pendingCount() == 1; }));
    store->pushChannelToSync(channel);
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    // The push's turn on the main thread finds recovery blocked and starts no worker at all.
    executor.runUntilIdle();
    EXPECT_EQ(executor.pendingCount(), 1u);  // only the loop's next tick
    EXPECT_EQ(channels->pushCount(), 0u);
}

// A snapshot must never overwrite the remote channel with an older or an empty one: per channel
// one push runs at a time, the newest snapshot waits in place of any older one, and a channel
// with nothing of its own is never pushed. Channels do not wait for each other.
TEST_F(SnapshotPushFixture, AChannelPushesOneAtATimeTheNewestWaitingAndNeverAnEmptyList) {
    const auto stalling = std::make_shared<StallingChannelSync>();
    const auto a = *store->selectedChannelID();
    const auto b = store->addChannel("Launch notes").id;
    ASSERT_TRUE(std::ranges::all_of(store->messages(a), &WorkspaceMessage::isSeeded));
    store->startChannelSync(stalling, 5s);
    const auto event = [&](const Uuid& channel) {
        return store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::added, agent(),
                                                   {agent()}, channel);
    };
    const auto own = [&](const Uuid& channel) {
        std::vector<WorkspaceMessage> out;
        std::ranges::copy_if(store->messages(channel), std::back_inserter(out),
                             [](const WorkspaceMessage& m) { return !m.isSeeded; });
        return out;
    };

    // Only seeded messages, or none at all: nothing goes out.
    store->pushChannelToSync(a);
    store->pushChannelToSync(b);
    executor.runUntilIdle();
    EXPECT_EQ(stalling->started(a) + stalling->started(b), 0u);

    ASSERT_TRUE(event(a));
    ASSERT_TRUE(executor.runUntil([&] { return stalling->started(a) == 1; }));
    const auto first = own(a);
    // While the first runs, the second waits and the third takes its place.
    ASSERT_TRUE(event(a));
    ASSERT_TRUE(event(a));
    const auto third = own(a);
    // Another channel's push runs beside it.
    ASSERT_TRUE(event(b));
    ASSERT_TRUE(executor.runUntil([&] { return stalling->running(b) == 1; }));
    EXPECT_EQ(stalling->running(a), 1);
    EXPECT_EQ(stalling->started(a), 1u);

    stalling->release(a);
    ASSERT_TRUE(executor.runUntil([&] { return stalling->started(a) == 2; }));
    stalling->release(a);
    stalling->release(b);
    ASSERT_TRUE(executor.runUntil([&] { return stalling->ended() == 3; }));
    executor.runUntilIdle();
    EXPECT_EQ(stalling->pushesOf(a), (std::vector<std::vector<WorkspaceMessage>>{first, third}));
    EXPECT_EQ(third.size(), 3u);
    EXPECT_EQ(stalling->mostAtOnce(a), 1);
    EXPECT_EQ(stalling->pushesOf(b), (std::vector<std::vector<WorkspaceMessage>>{own(b)}));

    // Once the channel is idle again, its next change goes straight out.
    ASSERT_TRUE(event(a));
    ASSERT_TRUE(executor.runUntil([&] { return stalling->started(a) == 3; }));
    stalling->release(a);
    ASSERT_TRUE(executor.runUntil([&] { return stalling->ended() == 4; }));
}

TEST_F(SnapshotPushFixture, TheBoardGoesWithItsStamp) {
    store->pushBoardToSync();  // no service: nothing
    store->startBoardSync(boards, 5s);
    store->pushBoardToSync();
    ASSERT_TRUE(executor.runUntil([&] {
        std::lock_guard lock(boards->mutex);
        return !boards->pushes.empty();
    }));
    std::lock_guard lock(boards->mutex);
    ASSERT_EQ(boards->pushes.size(), 1u);
    EXPECT_EQ(boards->pushes[0].columns, store->state().issueColumns);
    EXPECT_EQ(boards->pushes[0].updatedAt, store->boardStamp());
}

// With a mounted presentation, a local change says how many messages the channel now holds;
// another mount of the same workspace keeps its own record.
TEST_F(SnapshotPushFixture, LocalChangesRecordWhatTheChannelHolds) {
    const auto channel = *store->selectedChannelID();
    store->sendMessage("Before the mount");
    EXPECT_EQ(store->channelMessageProjection(channel, tenant).kind,
              ProjectionKind::neverRequested);

    store->mountTenantPresentation(tenant);
    store->sendMessage("After the mount");
    const auto held = static_cast<std::int64_t>(store->messages(channel).size());
    EXPECT_EQ(store->channelMessageProjection(channel, tenant),
              ChannelMessageProjectionState::verifiedPopulated(held));
    store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::removed, agent(), {agent()},
                                        channel);
    EXPECT_EQ(store->channelMessageProjection(channel, tenant),
              ChannelMessageProjectionState::verifiedPopulated(held + 1));
    const SecondaryNavigationTenant otherMount{tenant.workspaceID, tenant.mountGeneration + 1};
    EXPECT_EQ(store->channelMessageProjection(channel, otherMount).kind,
              ProjectionKind::neverRequested);

    // A new channel of fixture content is known to be empty.
    const auto created = store->addChannel("Launch notes");
    EXPECT_EQ(store->channelMessageProjection(created.id, tenant).kind,
              ProjectionKind::verifiedEmpty);
}

}  // namespace
}  // namespace velnor::testing_workspace
