#include <condition_variable>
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
        return {state_, revision_};
    }
    UserStateCASResult compareAndSwapUserState(const std::string&, const RemoteUserState& state,
                                               std::int64_t expectedRevision,
                                               std::stop_token) override {
        std::unique_lock lock(mutex_);
        ++writes_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holding_; });
        if (racingWrites_ > 0) {
            --racingWrites_;
            RemoteUserState other;
            other.nickname = RemoteUserState::Entry<std::string>{
                "racer " + std::to_string(revision_), timestampFromMillis(revision_)};
            state_ = other;
            ++revision_;
        }
        if (expectedRevision != revision_)
            return {UserStateCASResult::Conflict{{state_, revision_}}};
        state_ = state;
        ++revision_;
        return {UserStateCASResult::Applied{revision_}};
    }

    // Writes wait inside the backend until released.
    void holdWrites(bool hold) {
        std::lock_guard lock(mutex_);
        holding_ = hold;
        changed_.notify_all();
    }
    void waitForWrites(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return writes_ >= count; });
    }
    void raceNextWrites(int count) {
        std::lock_guard lock(mutex_);
        racingWrites_ = count;
    }
    VersionedRemoteUserState row() {
        std::lock_guard lock(mutex_);
        return {state_, revision_};
    }
    int writes() {
        std::lock_guard lock(mutex_);
        return writes_;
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
};

struct UserStateSync : WorkspaceStoreFixture {
    std::shared_ptr<ScriptedUserStateBackend> backend =
        std::make_shared<ScriptedUserStateBackend>();
    std::shared_ptr<FakeWorkspaceStateRepository> otherDisk =
        std::make_shared<FakeWorkspaceStateRepository>();

    std::shared_ptr<WorkspaceStore> device(std::shared_ptr<FakeWorkspaceStateRepository> disk) {
        auto store = WorkspaceStore::create({.stateRepository = std::move(disk),
                                             .executor = executor,
                                             .dateProvider = dates,
                                             .environmentPolicy = qaPolicy(),
                                             .initialSurface = WorkspaceSurface::workspace,
                                             .toastDuration = WorkspaceStore::kToastDuration,
                                             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                             .clock = executor.clock()});
        store->startUserStateSync(backend, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
        return store;
    }

    static bool settled(const WorkspaceStore& store) {
        return store.isUserStateConnectionWriteReady() && !store.state().hasUnsyncedUserState;
    }
    bool runUntilSettled(const std::vector<std::shared_ptr<WorkspaceStore>>& stores) {
        return executor.runUntil(
            [&] { return std::ranges::all_of(stores, [](const auto& s) { return settled(*s); }); });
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

TEST_F(UserStateSync, ThreeConflictsBlockTheDrainAndANewChangeLiftsIt) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    backend->raceNextWrites(3);
    executor.advance(std::chrono::hours(1'000'000));
    a->savePersonalization("Mine", "");
    ASSERT_TRUE(executor.runUntil([&] { return a->isUserStateDrainBlockedByConflict(); }));
    EXPECT_EQ(a->state().userStateSyncFailure, UserStateSyncFailure::conflict);
    EXPECT_TRUE(a->state().hasUnsyncedUserState);
    EXPECT_EQ(a->toastMessage(), WorkspaceStore::kUnsyncedUserStateToast);

    executor.advance(std::chrono::seconds(1));
    a->setMotionEasing(MotionEasing::snappy);
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_FALSE(a->isUserStateDrainBlockedByConflict());
    EXPECT_EQ(a->state().userStateSyncFailure, std::nullopt);
    EXPECT_EQ(backend->row().state->nickname->value, "Mine");
    EXPECT_EQ(backend->row().state->motionEasing->value, "snappy");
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
    executor.runUntilIdle();  // the turn ends: its changes are queued
    EXPECT_EQ(a->state().pendingUserStateSync->generation, sentGeneration + 1);
    backend->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a}));
    EXPECT_EQ(backend->writes(), written + 2);
    EXPECT_EQ(backend->row().state->nickname->value, "First");
    EXPECT_EQ(backend->row().state->motionEasing->value, "snappy");
}

// The backend took the write but the device cannot save that it did: the envelope stays queued
// as the device still holds it, and the user is told the change is not synced.
TEST_F(UserStateSync, AFailedSaveOfAnAcknowledgementKeepsTheEnvelope) {
    const auto a = device(repository);
    ASSERT_TRUE(runUntilSettled({a}));
    const auto written = backend->writes();
    backend->holdWrites(true);
    executor.advance(std::chrono::seconds(1));
    a->savePersonalization("Kept", "");
    ASSERT_TRUE(executor.runUntil([&] { return backend->writes() == written + 1; }));
    const auto envelope = *a->state().pendingUserStateSync;
    // A message no record may hold makes the next save fail before anything is written.
    ASSERT_TRUE(a->insertMessage(
        message(WorkspaceChannel::productDeliveryPodID(), std::string(100'001, 'x'), 1)));
    backend->holdWrites(false);
    ASSERT_TRUE(executor.runUntil(
        [&] { return a->state().userStateSyncFailure == UserStateSyncFailure::localPersistence; }));
    EXPECT_EQ(a->state().pendingUserStateSync, envelope);
    EXPECT_EQ(a->state().durablePendingUserStateSyncGeneration, envelope.generation);
    EXPECT_TRUE(a->state().hasUnsyncedUserState);
    EXPECT_FALSE(a->state().hasUnsavedChanges);
    EXPECT_EQ(a->state().persistenceFailure, std::nullopt);
    EXPECT_EQ(a->toastMessage(), WorkspaceStore::kUnsyncedUserStateToast);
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
    const auto b = WorkspaceStore::create({.stateRepository = otherDisk,
                                           .executor = executor,
                                           .dateProvider = dates,
                                           .environmentPolicy = qaPolicy(),
                                           .initialSurface = WorkspaceSurface::workspace,
                                           .toastDuration = WorkspaceStore::kToastDuration,
                                           .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                           .clock = executor.clock()});
    b->startUserStateSync(backend, " e621e1f8-c36c-495a-93fc-0c247a3e6e5f\n");
    executor.runUntilIdle();
    EXPECT_FALSE(b->isUserStateConnectionWriteReady());

    backend->holdWrites(false);
    ASSERT_TRUE(runUntilSettled({a, b}));
    EXPECT_EQ(b->state().personalizationNickname, "First");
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
    const auto a = WorkspaceStore::create({.stateRepository = repository,
                                           .executor = executor,
                                           .dateProvider = dates,
                                           .environmentPolicy = qaPolicy(),
                                           .initialSurface = WorkspaceSurface::workspace,
                                           .toastDuration = WorkspaceStore::kToastDuration,
                                           .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                           .clock = executor.clock()});
    const auto b = WorkspaceStore::create({.stateRepository = otherDisk,
                                           .executor = executor,
                                           .dateProvider = dates,
                                           .environmentPolicy = qaPolicy(),
                                           .initialSurface = WorkspaceSurface::workspace,
                                           .toastDuration = WorkspaceStore::kToastDuration,
                                           .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                           .clock = executor.clock()});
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
