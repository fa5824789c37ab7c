// The sync loops' reports: a pull or a user-state call that answers stamps the loop's last
// success, one that fails says so (and keeps when it last succeeded), one stopped on purpose says
// nothing; the report changes on the main thread and is announced once per change.
#include <gtest/gtest.h>

#include "core/foundation/error.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/sync_health/sync_health.h"

namespace velnor {
namespace {

class ScriptedChannelSync final : public ChannelSyncing {
  public:
    void push(const Uuid&, const std::vector<WorkspaceMessage>&, std::stop_token) override {}
    std::vector<WorkspaceMessage> pull(const Uuid&, std::stop_token) override {
        if (answer == Answer::fails)
            throw std::runtime_error("backend down");
        if (answer == Answer::cancelled)
            throw CancelledError();
        return {};
    }
    enum class Answer { answers, fails, cancelled } answer = Answer::answers;
};

class ScriptedUserState final : public UserStateSyncing {
  public:
    VersionedRemoteUserState pullUserState(const std::string&, std::stop_token) override {
        if (fails)
            throw std::runtime_error("offline");
        return {};
    }
    UserStateCASResult compareAndSwapUserState(const std::string&, const RemoteUserState&,
                                               std::int64_t, std::stop_token) override {
        return {UserStateCASResult::Applied{}};
    }
    bool fails = false;
};

TEST(SyncHealth, EachAnsweredOrFailedCallIsReportedOnTheMainThread) {
    ManualMainExecutor executor;
    auto health = SyncHealth::create(executor, executor.clock());
    auto inner = std::make_shared<ScriptedChannelSync>();
    auto channels = reportingChannelSync(inner, health);
    int announced = 0;
    auto token = health->observe([&](SyncLoop loop) {
        EXPECT_EQ(loop, SyncLoop::channels);
        ++announced;
    });
    EXPECT_FALSE(health->report(SyncLoop::channels).hasReported());

    channels->pull(Uuid::random(), {});
    EXPECT_FALSE(health->report(SyncLoop::channels).hasReported());  // not before the hop
    executor.runUntilIdle();
    const auto firstSuccess = executor.clock().now();
    EXPECT_EQ(health->report(SyncLoop::channels).lastSucceededAt, firstSuccess);
    EXPECT_EQ(announced, 1);

    executor.advance(std::chrono::minutes(1));
    inner->answer = ScriptedChannelSync::Answer::fails;
    EXPECT_THROW(channels->pull(Uuid::random(), {}), std::runtime_error);
    executor.runUntilIdle();
    EXPECT_EQ(health->report(SyncLoop::channels).failure, "Channel messages couldn't be fetched");
    EXPECT_EQ(health->report(SyncLoop::channels).lastSucceededAt, firstSuccess);
    // The same failure again changes nothing and is not announced again.
    EXPECT_THROW(channels->pull(Uuid::random(), {}), std::runtime_error);
    executor.runUntilIdle();
    EXPECT_EQ(announced, 2);

    // Stopped on purpose: no report either way.
    inner->answer = ScriptedChannelSync::Answer::cancelled;
    EXPECT_THROW(channels->pull(Uuid::random(), {}), CancelledError);
    std::stop_source stop;
    stop.request_stop();
    inner->answer = ScriptedChannelSync::Answer::fails;
    EXPECT_THROW(channels->pull(Uuid::random(), stop.get_token()), std::runtime_error);
    executor.runUntilIdle();
    EXPECT_EQ(announced, 2);

    inner->answer = ScriptedChannelSync::Answer::answers;
    channels->pull(Uuid::random(), {});
    executor.runUntilIdle();
    EXPECT_FALSE(health->report(SyncLoop::channels).failure);
    EXPECT_EQ(health->report(SyncLoop::channels).lastSucceededAt, executor.clock().now());
}

TEST(SyncHealth, UserStateCallsReportTheirOwnLoopAndALateReportOutlivesNothing) {
    ManualMainExecutor executor;
    auto health = SyncHealth::create(executor, executor.clock());
    auto inner = std::make_shared<ScriptedUserState>();
    auto repository = reportingUserStateSync(inner, health);
    inner->fails = true;
    EXPECT_THROW(repository->pullUserState("user", {}), std::runtime_error);
    executor.runUntilIdle();
    EXPECT_EQ(health->report(SyncLoop::userState).failure, "Can't reach Velnor");
    EXPECT_FALSE(health->report(SyncLoop::channels).hasReported());
    repository->compareAndSwapUserState("user", {}, 0, {});
    executor.runUntilIdle();
    EXPECT_TRUE(health->report(SyncLoop::userState).lastSucceededAt);

    // A report posted after the health is gone is dropped.
    repository->compareAndSwapUserState("user", {}, 0, {});
    repository.reset();
    health.reset();
    executor.runUntilIdle();
}

}  // namespace
}  // namespace velnor
