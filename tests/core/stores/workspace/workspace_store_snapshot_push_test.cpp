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
    store->startChannelSync(channels, 5s);
    // The first pull has been handled once its loop waits for the next tick.
    ASSERT_TRUE(executor.runUntil([&] { return executor.pendingCount() == 1; }));
    const auto channel = *store->selectedChannelID();
    store->pushChannelToSync(channel);
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    // The push's turn on the main thread finds recovery blocked and starts no worker at all.
    executor.runUntilIdle();
    EXPECT_EQ(executor.pendingCount(), 1u);  // only the loop's next tick
    EXPECT_EQ(channels->pushCount(), 0u);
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
