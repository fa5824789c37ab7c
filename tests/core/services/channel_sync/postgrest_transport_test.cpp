#include "core/services/channel_sync/postgrest_transport.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using Kind = ChannelMessageError::Kind;

TEST(PostgRESTRetryAfter, ReadsSignedSecondsAndClampsNegativeToZero) {
    EXPECT_EQ(parseRetryAfterSeconds("120"), 120);
    EXPECT_EQ(parseRetryAfterSeconds("+5"), 5);
    EXPECT_EQ(parseRetryAfterSeconds("-3"), 0);
    EXPECT_EQ(parseRetryAfterSeconds("0"), 0);
    for (const char* bad :
         {"", " 5", "5s", "+", "-", "Wed, 21 Oct 2015 07:28:00 GMT", "99999999999999999999"})
        EXPECT_EQ(parseRetryAfterSeconds(bad), std::nullopt) << bad;
}

TEST(PostgRESTErrorMapping, SentinelDecidesBeforeStatus) {
    struct Case {
        int status;
        std::string body;
        Kind kind;
        std::optional<std::string> code;
    };
    const std::vector<Case> cases{
        {403, R"({"message":"WORKSPACE_ACCESS_REVOKED"})", Kind::workspaceAccessRevoked, {}},
        {500, R"({"message":"RATE_LIMITED","code":null})", Kind::rateLimited, {}},
        {403, "", Kind::roleForbidden, {}},
        {409, "", Kind::server, {}},
        {404, R"({"message":"no such table"})", Kind::server, "no such table"},
        {400, R"({"message":"unauthenticated"})", Kind::server, "unauthenticated"},
        {401, R"({"message":"CHANNEL_UNAVAILABLE","code":42})", Kind::unauthenticated, {}},
        {429, "not json", Kind::rateLimited, {}},
        {400, R"(["INVALID_REQUEST"])", Kind::server, {}},
        {400, R"({"message":"INVALID_REQUEST","code":"P0001"})", Kind::invalidRequest, {}},
    };
    for (const auto& c : cases) {
        const auto error = ChannelMessageError::fromResponse({c.status, c.body, 7});
        EXPECT_EQ(error.kind(), c.kind) << c.body;
        EXPECT_EQ(error.serverCode(), c.code) << c.body;
        if (c.kind == Kind::rateLimited) {
            EXPECT_EQ(error.retryAfterSeconds(), 7);
        }
        if (c.kind == Kind::server) {
            EXPECT_EQ(error.status(), c.status);
        }
    }
}

// The error has no wording of its own; what it says for a log is the case's name.
TEST(PostgRESTErrorMapping, AnErrorNamesItsCaseAndCarriesNoWording) {
    const std::pair<Kind, const char*> cases[] = {
        {Kind::rateLimited, "rateLimited"},
        {Kind::server, "server"},
        {Kind::notSignedIn, "notSignedIn"},
        {Kind::unauthenticated, "unauthenticated"},
        {Kind::workspaceAccessRevoked, "workspaceAccessRevoked"},
        {Kind::channelUnavailable, "channelUnavailable"},
        {Kind::roleForbidden, "roleForbidden"},
        {Kind::invalidRequest, "invalidRequest"},
        {Kind::kindNotRepresentable, "kindNotRepresentable"},
        {Kind::offline, "offline"},
        {Kind::malformedResponse, "malformedResponse"},
    };
    for (const auto& [kind, name] : cases) {
        const ChannelMessageError error(kind);
        EXPECT_EQ(error.userMessage(), "") << name;
        EXPECT_STREQ(error.what(), name);
        EXPECT_EQ(error.code(), name);
    }
    const PostgRESTResponseTooLarge tooLarge(200);
    EXPECT_STREQ(static_cast<const std::exception&>(tooLarge).what(), "offline");
}

class PostgRESTTransportTest : public ::testing::Test {
  protected:
    FixtureHttpServer server;
    std::shared_ptr<HttpPostgRESTTransport> transport = std::make_shared<HttpPostgRESTTransport>(
        SupabaseConfig{server.baseUrl(), "anon-key"}, std::make_shared<CurlHttpTransport>());
    std::shared_ptr<testing::FakeTokens> tokens = std::make_shared<testing::FakeTokens>();
    PostgRESTCredentials credentials = PostgRESTCredentials::from(tokens);
};

TEST_F(PostgRESTTransportTest, ReadSendsHeadersAndQueryWithoutBody) {
    server.on("GET", "/rest/v1/messages", FixtureResponse::text(200, "[]").retryAfter("-3"));
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("messages");
    request.query = {{"channel_id", "eq.abc"}, {"order", "sequence.asc"}};
    request.accessToken = "tok";
    request.requestID = "req_1";
    const auto response = transport->send(request, {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.retryAfterSeconds, 0);
    const auto recorded = server.lastRequest();
    EXPECT_EQ(recorded.query, "channel_id=eq.abc&order=sequence.asc");
    EXPECT_EQ(recorded.header("apikey"), "anon-key");
    EXPECT_EQ(recorded.header("Authorization"), "Bearer tok");
    EXPECT_EQ(recorded.header("Accept"), "application/json");
    EXPECT_EQ(recorded.header("Cache-Control"), "no-store");
    EXPECT_EQ(recorded.header("X-Request-ID"), "req_1");
    EXPECT_FALSE(recorded.header("Content-Type"));
    EXPECT_FALSE(recorded.header("Prefer"));
}

TEST_F(PostgRESTTransportTest, FunctionCallPostsJsonAndReturnsEveryStatus) {
    server.on("POST", "/rest/v1/rpc/create_channel",
              FixtureResponse::json(503, {{"message", "DOWN"}}));
    PostgRESTRequest request;
    request.method = PostgRESTRequest::Method::post;
    request.route = PostgRESTRoute::rpc("create_channel");
    request.body = R"({"a":1})";
    const auto response = transport->send(request, {});
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(server.lastRequest().header("Content-Type"), "application/json");
    EXPECT_EQ(server.lastRequest().body, R"({"a":1})");
    EXPECT_EQ(server.lastRequest().query, "");
}

TEST_F(PostgRESTTransportTest, UrlHasNoQuestionMarkWithoutQuery) {
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("messages");
    EXPECT_EQ(HttpPostgRESTTransport::url(request, {"https://x.example.co/", "k"}),
              "https://x.example.co/rest/v1/messages");
    EXPECT_EQ(HttpPostgRESTTransport::url(request, {"not a url", "k"}), std::nullopt);
}

TEST_F(PostgRESTTransportTest, DroppedConnectionIsOffline) {
    server.stop();
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("messages");
    try {
        transport->send(request, {});
        FAIL();
    } catch (const ChannelMessageError& error) {
        EXPECT_EQ(error.kind(), Kind::offline);
    }
}

TEST_F(PostgRESTTransportTest, CancelledExchangeIsOffline) {
    server.on("GET", "/rest/v1/messages", FixtureResponse::text(200, "[]"));
    std::stop_source stop;
    stop.request_stop();
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("messages");
    try {
        transport->send(request, stop.get_token());
        FAIL();
    } catch (const ChannelMessageError& error) {
        EXPECT_EQ(error.kind(), Kind::offline);
    }
}

PostgRESTRequest messagesRead() {
    PostgRESTRequest request;
    request.route = PostgRESTRoute::table("messages");
    return request;
}

Kind failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ChannelMessageError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return Kind::server;
}

TEST_F(PostgRESTTransportTest, RefreshesOnceAfter401WithTheSameRequestID) {
    server.onSequence("GET", "/rest/v1/messages",
                      {FixtureResponse::empty(401), FixtureResponse::text(200, "[1]")});
    EXPECT_EQ(performAuthorisedPostgREST(*transport, credentials, messagesRead(), {}), "[1]");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-1");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
    EXPECT_EQ(requests[0].header("X-Request-ID"), requests[1].header("X-Request-ID"));
    EXPECT_TRUE(requests[0].header("X-Request-ID")->starts_with("req_"));
    EXPECT_EQ(requests[0].header("X-Request-ID")->size(), 36u);
}

TEST_F(PostgRESTTransportTest, SecondRejectionEndsWithoutThirdRequest) {
    server.on("GET", "/rest/v1/messages",
              FixtureResponse::json(401, {{"message", "ROLE_FORBIDDEN"}}));
    EXPECT_EQ(
        failureOf([&] { performAuthorisedPostgREST(*transport, credentials, messagesRead(), {}); }),
        Kind::roleForbidden);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(PostgRESTTransportTest, SameOrFailedRefreshKeepsFirstAnswer) {
    server.on("GET", "/rest/v1/messages", FixtureResponse::empty(401));
    tokens->refreshed = "token-1";
    EXPECT_EQ(
        failureOf([&] { performAuthorisedPostgREST(*transport, credentials, messagesRead(), {}); }),
        Kind::unauthenticated);
    EXPECT_EQ(server.requestCount(), 1u);
    tokens->failRefresh = true;
    EXPECT_EQ(
        failureOf([&] { performAuthorisedPostgREST(*transport, credentials, messagesRead(), {}); }),
        Kind::unauthenticated);
    EXPECT_EQ(server.requestCount(), 2u);
}

// A token provider cut short by cancellation fails like any other: no token on the first attempt,
// the first answer on the refresh.
TEST_F(PostgRESTTransportTest, CancelledTokenProvidersFailAsAnyFailingProvider) {
    server.on("GET", "/rest/v1/messages", FixtureResponse::empty(401));
    const auto cancelled = [](std::stop_token) -> std::string { throw CancelledError(); };
    auto noFirst = credentials;
    noFirst.accessToken = cancelled;
    EXPECT_EQ(
        failureOf([&] { performAuthorisedPostgREST(*transport, noFirst, messagesRead(), {}); }),
        Kind::notSignedIn);
    EXPECT_EQ(server.requestCount(), 0u);
    auto noRefresh = credentials;
    noRefresh.forceRefreshedAccessToken = cancelled;
    EXPECT_EQ(
        failureOf([&] { performAuthorisedPostgREST(*transport, noRefresh, messagesRead(), {}); }),
        Kind::unauthenticated);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(PostgRESTTransportTest, NoTokenIsNotSignedInAndSendsNothing) {
    tokens->failCurrent = true;
    EXPECT_EQ(
        failureOf([&] { performAuthorisedPostgREST(*transport, credentials, messagesRead(), {}); }),
        Kind::notSignedIn);
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
}  // namespace velnor
