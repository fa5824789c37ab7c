#include "core/services/user_state/user_state_sync_repository.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using Kind = ChannelSyncError::Kind;

const Uuid kWorkspace = *Uuid::parse("6B29FC40-CA47-1067-B31D-00DD010662DA");
const Uuid kUser = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

RemoteUserState stateWithNickname(std::string nickname, std::int64_t ms = 1'700'000'000'123) {
    RemoteUserState state;
    state.nickname =
        RemoteUserState::Entry<std::string>{std::move(nickname), timestampFromMillis(ms)};
    return state;
}

Kind kindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ChannelSyncError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no ChannelSyncError";
    return Kind::objectNotAddressable;
}

// The backend's row for one user: a state and a revision that grows by one on each accepted write.
struct FixtureBackend {
    std::mutex mutex;
    std::optional<Json> state;
    std::int64_t revision = 0;

    void serve(FixtureHttpServer& server) {
        server.on(
            "POST", "/rest/v1/rpc/get_user_workspace_state",
            [this](const RecordedRequest& request) {
                EXPECT_EQ(request.json(), Json({{"p_workspace_id", kWorkspace.lowercaseString()}}));
                std::lock_guard lock(mutex);
                return FixtureResponse::json(200, {{"found", state.has_value()},
                                                   {"revision", revision},
                                                   {"state", state ? *state : Json()}});
            });
        server.on(
            "POST", "/rest/v1/rpc/compare_and_swap_user_workspace_state",
            [this](const RecordedRequest& request) {
                const auto body = request.json();
                std::lock_guard lock(mutex);
                if (body.at("p_expected_revision").get<std::int64_t>() != revision)
                    return FixtureResponse::json(200, {{"outcome", "conflict"},
                                                       {"revision", revision},
                                                       {"state", state ? *state : Json()}});
                state = body.at("p_state");
                ++revision;
                return FixtureResponse::json(200, {{"outcome", "applied"}, {"revision", revision}});
            });
    }
    // The server's thread reads the row under the lock.
    void store(Json row, std::int64_t atRevision) {
        std::lock_guard lock(mutex);
        state = std::move(row);
        revision = atRevision;
    }
};

class UserStateRepositoryTest : public ::testing::Test {
  protected:
    // Before the server, so the server's thread has stopped before the row goes.
    FixtureBackend backend;
    FixtureHttpServer server;
    SupabaseConfig config{server.baseUrl(), "anon-key"};
    std::shared_ptr<CurlHttpTransport> http = std::make_shared<CurlHttpTransport>();
    std::atomic<int> requestCounter{0};
    std::string token = "tok-1";
    std::string refreshed = "tok-2";
    bool withRefresh = true;
    std::shared_ptr<LegacyUserStateReading> legacy =
        std::make_shared<SupabaseStorageLegacyUserStateReader>(
            config, TenantID<WorkspaceScope>(kWorkspace),
            [](std::stop_token) { return std::optional<std::string>("tok-1"); }, http);

    SupabaseUserStateSyncRepository repository() {
        PostgRESTCredentials credentials;
        credentials.accessToken = [this](std::stop_token) { return token; };
        if (withRefresh)
            credentials.forceRefreshedAccessToken = [this](std::stop_token) { return refreshed; };
        credentials.requestID = [this] { return "req_" + std::to_string(++requestCounter); };
        return SupabaseUserStateSyncRepository(
            std::make_shared<HttpPostgRESTTransport>(config, http),
            TenantID<WorkspaceScope>(kWorkspace), credentials, legacy);
    }

    std::string preferencesPath() const {
        return "/storage/v1/object/workspace-sync/v2/workspaces/" + kWorkspace.lowercaseString() +
               "/users/" + kUser.lowercaseString() + "/preferences.json";
    }
};

TEST_F(UserStateRepositoryTest, WritesAdvanceTheRevisionAndAStaleWriteSeesTheRowWon) {
    backend.serve(server);
    server.on("GET", preferencesPath(), FixtureResponse::empty(404));
    auto repo = repository();
    const auto user = kUser.lowercaseString();

    EXPECT_EQ(repo.pullUserState(user, {}), (VersionedRemoteUserState{std::nullopt, 0}));
    const auto first = stateWithNickname("Ada");
    EXPECT_EQ(repo.compareAndSwapUserState(user, first, 0, {}),
              (UserStateCASResult{UserStateCASResult::Applied{1}}));
    const auto second = stateWithNickname("Grace", 1'700'000'000'999);
    EXPECT_EQ(repo.compareAndSwapUserState(user, second, 1, {}),
              (UserStateCASResult{UserStateCASResult::Applied{2}}));
    // Another device still at revision 1 loses and is handed the row as it stands.
    EXPECT_EQ(repo.compareAndSwapUserState(user, first, 1, {}),
              (UserStateCASResult{UserStateCASResult::Conflict{{second, 2}}}));
    // A state equals itself after the trip through the backend.
    EXPECT_EQ(repo.pullUserState(user, {}), (VersionedRemoteUserState{second, 2}));

    const auto cas = server.requests()[2];
    EXPECT_EQ(cas.path, "/rest/v1/rpc/compare_and_swap_user_workspace_state");
    std::set<std::string> keys;
    const auto body = cas.json();
    for (const auto& [key, value] : body.items())
        keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"p_workspace_id", "p_expected_revision", "p_state"}));
    EXPECT_EQ(cas.header("Authorization"), "Bearer tok-1");
}

TEST_F(UserStateRepositoryTest, AnEmptyRowFallsBackToTheLegacyFileAtRevisionZero) {
    backend.serve(server);
    const auto legacyState = stateWithNickname("Old client");
    server.on("GET", preferencesPath(),
              FixtureResponse::text(200, encodeRemoteUserState(legacyState), "application/json"));
    auto repo = repository();
    EXPECT_EQ(repo.pullUserState(kUser.lowercaseString(), {}),
              (VersionedRemoteUserState{legacyState, 0}));
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(kindOf([&] { repo.pullUserState("not-a-uuid", {}); }), Kind::objectNotAddressable);

    // A legacy file of another version is refused; a row at revision 5 never asks for the file.
    auto version2 = legacyState;
    version2.version = 2;
    server.on("GET", preferencesPath(),
              FixtureResponse::text(200, encodeRemoteUserState(version2), "application/json"));
    EXPECT_EQ(kindOf([&] { repo.pullUserState(kUser.lowercaseString(), {}); }),
              Kind::malformedRemoteUserState);
    backend.store(Json(legacyState), 5);
    const auto before = server.requestCount();
    EXPECT_EQ(repo.pullUserState(kUser.lowercaseString(), {}).revision, 5);
    EXPECT_EQ(server.requestCount(), before + 1);

    // Without a reader an empty row is the answer, and no file is asked for.
    {
        std::lock_guard lock(backend.mutex);
        backend.state.reset();
        backend.revision = 0;
    }
    legacy = nullptr;
    auto withoutReader = repository();
    EXPECT_EQ(withoutReader.pullUserState(kUser.lowercaseString(), {}),
              (VersionedRemoteUserState{std::nullopt, 0}));
    EXPECT_EQ(server.requestCount(), before + 2);
    EXPECT_EQ(server.lastRequest().path, "/rest/v1/rpc/get_user_workspace_state");
}

TEST_F(UserStateRepositoryTest, A401ResendsOnceWithTheSameRequestIDOnlyForANewToken) {
    const std::string route = "/rest/v1/rpc/get_user_workspace_state";
    server.onSequence(
        "POST", route,
        {FixtureResponse::empty(401),
         FixtureResponse::json(200, {{"found", false}, {"revision", 0}, {"state", nullptr}})});
    legacy = std::make_shared<NoLegacyUserStateReader>();
    EXPECT_EQ(repository().pullUserState("u", {}).revision, 0);
    ASSERT_EQ(server.requestCount(), 2U);
    EXPECT_EQ(server.requests()[0].header("X-Request-ID"),
              server.requests()[1].header("X-Request-ID"));
    EXPECT_EQ(server.requests()[1].header("Authorization"), "Bearer tok-2");

    // The same token again, no refresher, or a 401 on the resend: unauthorized.
    server.on("POST", route, FixtureResponse::empty(401));
    refreshed = "tok-1";
    EXPECT_EQ(kindOf([&] { repository().pullUserState("u", {}); }), Kind::unauthorized);
    EXPECT_EQ(server.requestCount(), 3U);
    withRefresh = false;
    EXPECT_EQ(kindOf([&] { repository().pullUserState("u", {}); }), Kind::unauthorized);
    EXPECT_EQ(server.requestCount(), 4U);
    withRefresh = true;
    refreshed = "tok-3";
    EXPECT_EQ(kindOf([&] { repository().pullUserState("u", {}); }), Kind::unauthorized);
    EXPECT_EQ(server.requestCount(), 6U);

    token = "";
    EXPECT_EQ(kindOf([&] { repository().pullUserState("u", {}); }), Kind::notSignedIn);
    token = "tok-1";
    server.on("POST", route, FixtureResponse::empty(503));
    EXPECT_EQ(kindOf([&] { repository().pullUserState("u", {}); }), Kind::requestFailed);
    server.on("POST", route, FixtureResponse::text(200, ""));
    EXPECT_EQ(kindOf([&] { repository().pullUserState("u", {}); }), Kind::malformedRemoteUserState);
    server.on("POST", route,
              FixtureResponse::text(200, std::string(UserStateSyncLimits::kMaxBodyBytes + 1, ' ')));
    EXPECT_EQ(kindOf([&] { repository().pullUserState("u", {}); }), Kind::payloadTooLarge);
}

// Only the status and the size of an answer count: an oversized body is too large whatever its
// status (but a first 401 still refreshes), and an error body's words change nothing.
TEST_F(UserStateRepositoryTest, ErrorAnswersAreJudgedBySizeThenStatus) {
    const std::string route = "/rest/v1/rpc/get_user_workspace_state";
    legacy = std::make_shared<NoLegacyUserStateReader>();
    const std::string oversized(UserStateSyncLimits::kMaxBodyBytes + 1, ' ');
    const auto pull = [&] { repository().pullUserState("u", {}); };

    server.on("POST", route, FixtureResponse::text(500, oversized));
    EXPECT_EQ(kindOf(pull), Kind::payloadTooLarge);
    server.on("POST", route, FixtureResponse::text(400, oversized));
    EXPECT_EQ(kindOf(pull), Kind::payloadTooLarge);
    server.onSequence(
        "POST", route,
        {FixtureResponse::text(401, oversized), FixtureResponse::text(401, oversized)});
    EXPECT_EQ(kindOf(pull), Kind::payloadTooLarge);
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-2");
    server.onSequence("POST", route,
                      {FixtureResponse::empty(401), FixtureResponse::text(503, oversized)});
    EXPECT_EQ(kindOf(pull), Kind::payloadTooLarge);
    // Larger than the HTTP layer reads at all: still too large, not a failed request.
    const std::string beyondTheReadCap(HttpPostgRESTTransport::kMaxResponseBytes + 1, ' ');
    for (const int status : {200, 500}) {
        server.on("POST", route, FixtureResponse::text(status, beyondTheReadCap));
        EXPECT_EQ(kindOf(pull), Kind::payloadTooLarge) << status;
    }
    server.onSequence("POST", route,
                      {FixtureResponse::empty(401), FixtureResponse::text(200, beyondTheReadCap)});
    EXPECT_EQ(kindOf(pull), Kind::payloadTooLarge);
    // A first 401 refreshes however large its body, also past what the HTTP layer reads.
    server.onSequence("POST", route, {FixtureResponse::text(401, beyondTheReadCap),
                                      FixtureResponse::empty(401)});
    EXPECT_EQ(kindOf(pull), Kind::unauthorized);
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-2");

    for (const int status : {403, 500}) {
        server.on("POST", route,
                  FixtureResponse::json(
                      status, {{"message", "UNAUTHENTICATED"}, {"code", "UNAUTHENTICATED"}}));
        EXPECT_EQ(kindOf(pull), Kind::requestFailed) << status;
    }
    server.onSequence("POST", route, {FixtureResponse::empty(401), FixtureResponse::empty(500)});
    EXPECT_EQ(kindOf(pull), Kind::requestFailed);
}

TEST_F(UserStateRepositoryTest, StatesAreCheckedBeforeAnythingIsSent) {
    auto repo = repository();
    auto version2 = stateWithNickname("x");
    version2.version = 2;
    EXPECT_EQ(kindOf([&] { repo.compareAndSwapUserState("u", version2, 0, {}); }),
              Kind::malformedRemoteUserState);
    EXPECT_EQ(kindOf([&] { repo.compareAndSwapUserState("u", stateWithNickname("x"), -1, {}); }),
              Kind::requestFailed);
    EXPECT_EQ(kindOf([&] {
                  repo.compareAndSwapUserState("u", stateWithNickname("x"),
                                               std::numeric_limits<std::int64_t>::max(), {});
              }),
              Kind::requestFailed);
    // Pad the nickname so the state's JSON is exactly at the cap, then one byte over it.
    const auto base = encodeRemoteUserState(stateWithNickname("")).size();
    const auto atCap =
        stateWithNickname(std::string(UserStateSyncLimits::kMaxStateBytes - base, 'a'));
    EXPECT_EQ(encodeRemoteUserState(atCap).size(), UserStateSyncLimits::kMaxStateBytes);
    auto overCap = atCap;
    overCap.nickname->value.push_back('a');
    EXPECT_EQ(kindOf([&] { repo.compareAndSwapUserState("u", overCap, 0, {}); }),
              Kind::payloadTooLarge);
    EXPECT_EQ(server.requestCount(), 0U);
    backend.serve(server);
    EXPECT_EQ(repo.compareAndSwapUserState("u", atCap, 0, {}),
              (UserStateCASResult{UserStateCASResult::Applied{1}}));
}

TEST(UserStateAnswerDecoding, ReadAndCompareAndSwapAnswersAreExact) {
    const auto valid = Json(stateWithNickname("n")).dump();
    struct Case {
        std::string body;
        std::optional<Kind> error;  // none: decodes
    };
    const std::vector<Case> reads{
        {R"({"found":false,"revision":0,"state":null})", {}},
        {R"({"found":true,"revision":3,"state":)" + valid + "}", {}},
        {R"({"found":false,"revision":0})", Kind::malformedRemoteUserState},
        {R"({"found":false,"revision":0,"state":null,"x":1})", Kind::malformedRemoteUserState},
        {R"({"found":true,"revision":0,"state":)" + valid + "}", Kind::malformedRemoteUserState},
        {R"({"found":true,"revision":3,"state":null})", Kind::malformedRemoteUserState},
        {R"({"found":false,"revision":3,"state":)" + valid + "}", Kind::malformedRemoteUserState},
        {R"({"found":1,"revision":0,"state":null})", Kind::malformedRemoteUserState},
        {R"({"found":true,"revision":true,"state":)" + valid + "}", Kind::malformedRemoteUserState},
        {R"({"found":true,"revision":2.5,"state":)" + valid + "}", Kind::malformedRemoteUserState},
        {R"({"found":true,"revision":3,"state":{"version":2}})", Kind::malformedRemoteUserState},
        {"[]", Kind::malformedRemoteUserState},
        {"", Kind::malformedRemoteUserState},
    };
    for (const auto& c : reads) {
        std::optional<Kind> got;
        try {
            decodeUserStateReadResponse(c.body);
        } catch (const ChannelSyncError& e) {
            got = e.kind();
        }
        EXPECT_EQ(got, c.error) << c.body;
    }
    const std::vector<Case> answers{
        {R"({"outcome":"applied","revision":4})", {}},
        {R"({"outcome":"conflict","revision":0,"state":null})", {}},
        {R"({"outcome":"conflict","revision":7,"state":)" + valid + "}", {}},
        {R"({"outcome":"payload_too_large"})", {}},
        {R"({"outcome":"applied","revision":0})", Kind::malformedRemoteUserState},
        {R"({"outcome":"applied","revision":4,"state":null})", Kind::malformedRemoteUserState},
        {R"({"outcome":"conflict","revision":7})", Kind::malformedRemoteUserState},
        {R"({"outcome":"conflict","revision":7,"state":null})", Kind::malformedRemoteUserState},
        {R"({"outcome":"payload_too_large","revision":1})", Kind::malformedRemoteUserState},
        {R"({"outcome":"ok"})", Kind::malformedRemoteUserState},
        {R"({"revision":1})", Kind::malformedRemoteUserState},
    };
    for (const auto& c : answers) {
        std::optional<Kind> got;
        try {
            decodeUserStateCASResponse(c.body);
        } catch (const ChannelSyncError& e) {
            got = e.kind();
        }
        EXPECT_EQ(got, c.error) << c.body;
    }
}

TEST_F(UserStateRepositoryTest, AnswersThatDoNotFitTheRequestAreMalformed) {
    const std::string route = "/rest/v1/rpc/compare_and_swap_user_workspace_state";
    auto repo = repository();
    server.on("POST", route, FixtureResponse::json(200, {{"outcome", "applied"}, {"revision", 3}}));
    EXPECT_EQ(kindOf([&] { repo.compareAndSwapUserState("u", stateWithNickname("x"), 1, {}); }),
              Kind::malformedRemoteUserState);
    server.on("POST", route,
              FixtureResponse::json(200, {{"outcome", "conflict"},
                                          {"revision", 1},
                                          {"state", Json(stateWithNickname("y"))}}));
    EXPECT_EQ(kindOf([&] { repo.compareAndSwapUserState("u", stateWithNickname("x"), 1, {}); }),
              Kind::malformedRemoteUserState);
    server.on("POST", route, FixtureResponse::json(200, {{"outcome", "payload_too_large"}}));
    EXPECT_EQ(repo.compareAndSwapUserState("u", stateWithNickname("x"), 1, {}),
              (UserStateCASResult{UserStateCASResult::PayloadTooLarge{}}));
}

}  // namespace
}  // namespace velnor
