// The workspace repository over real HTTP against a loopback server.
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/team_access/supabase_workspace_repository.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/team_access_fixtures.h"
#include "tests/support/timeout_capping_http_transport.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using namespace velnor::testing;
using Code = WorkspaceAccessError::Code;

struct Harness {
    ForcedRefresh refresh = ForcedRefresh::available;
    FixtureHttpServer server;
    std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
    SupabaseWorkspaceRepository repository{
        std::make_shared<HttpWorkspaceTransport>(BackendEndpoint{server.baseUrl() + "/", "anon"},
                                                 std::make_shared<CurlHttpTransport>()),
        tokens, [] { return std::string("req_client"); }, refresh};

    Harness() = default;
    explicit Harness(ForcedRefresh forcedRefresh) : refresh(forcedRefresh) {}
};

template <typename F>
WorkspaceAccessError errorOf(F&& call) {
    try {
        call();
    } catch (const WorkspaceAccessError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a WorkspaceAccessError";
    return WorkspaceAccessError(Code::unknown);
}

// The header names a request arrived with, leaving out the ones HTTP itself needs; the server
// keeps them in name order.
std::vector<std::string> headerNames(const RecordedRequest& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers)
        if (name != "Host" && name != "Content-Length")
            names.push_back(name);
    return names;
}

TEST(SupabaseWorkspaceRepository, BootstrapSendsOnlyTheStandardHeaders) {
    Harness h;
    h.server.on("GET", "/functions/v1/workspace-bootstrap",
                FixtureResponse::json(200, {{"version", 1}, {"memberships", Json::array()}}));
    EXPECT_TRUE(h.repository.bootstrap({}).memberships.empty());
    const auto request = h.server.lastRequest();
    EXPECT_EQ(request.header("apikey"), "anon");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(request.header("X-Request-ID"), "req_client");
    EXPECT_FALSE(request.header("Idempotency-Key"));
    EXPECT_FALSE(request.header("Content-Type"));
    EXPECT_FALSE(request.header("Accept"));
    EXPECT_EQ(headerNames(request),
              (std::vector<std::string>{"apikey", "Authorization", "X-Request-ID"}));

    h.server.on("GET", "/functions/v1/workspace-bootstrap",
                FixtureResponse::json(200, {{"memberships", "nope"}}));
    EXPECT_EQ(errorOf([&] { h.repository.bootstrap({}); }),
              WorkspaceAccessError(Code::malformedResponse, 200, "req_client"));
}

TEST(SupabaseWorkspaceRepository, ActivateAndLeave) {
    Harness h;
    const auto upper = *TenantID<WorkspaceScope>::parse("6F2A1C3E-8B4D-4E5F-9A0B-1C2D3E4F5A6B");
    const auto base = std::string("/functions/v1/workspaces/") + kWorkspaceID;
    h.server.on("POST", base + "/activate", FixtureResponse::json(200, activeContextJson()));
    h.server.on("POST", base + "/leave", FixtureResponse::empty(204));

    EXPECT_EQ(h.repository.activateWorkspace(upper, {}).workspace.name, "Acme");
    EXPECT_EQ(h.server.lastRequest().body, "{}");
    EXPECT_EQ(h.server.lastRequest().header("Content-Type"), "application/json");
    EXPECT_EQ(headerNames(h.server.lastRequest()),
              (std::vector<std::string>{"apikey", "Authorization", "Content-Type",
                                        "X-Request-ID"}));
    h.repository.activateWorkspace(upper, 7, {});
    EXPECT_EQ(h.server.lastRequest().json(), (Json{{"expected_membership_version", 7}}));

    h.repository.leaveWorkspace(upper, "KEY", {});
    EXPECT_EQ(h.server.lastRequest().header("Idempotency-Key"), "KEY");
    EXPECT_EQ(h.server.lastRequest().body, "");
    EXPECT_EQ(headerNames(h.server.lastRequest()),
              (std::vector<std::string>{"apikey", "Authorization", "Idempotency-Key",
                                        "X-Request-ID"}));
}

TEST(SupabaseWorkspaceRepository, CreateRetriesOnceAfterA401WithTheSameKeyAndRequestID) {
    Harness h;
    h.server.onSequence(
        "POST", "/functions/v1/workspaces",
        {FixtureResponse::empty(401), FixtureResponse::json(200, activeContextJson("Acme"))});
    const auto context = h.repository.createWorkspace({" Acme ", std::nullopt}, "KEY1", {});
    EXPECT_EQ(context.workspace.name, "Acme");
    const auto requests = h.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Idempotency-Key"), "KEY1");
        EXPECT_EQ(request.header("X-Request-ID"), "req_client");
        EXPECT_EQ(request.json(), (Json{{"name", " Acme "}}));
    }
}

TEST(SupabaseWorkspaceRepository, WithoutForcedRefreshA401IsNotRetried) {
    Harness h(ForcedRefresh::absent);
    h.tokens->currentLater = "token-3";
    h.server.onSequence(
        "POST", "/functions/v1/workspaces",
        {FixtureResponse::json(401, {{"error", {{"code", "WORKSPACE_ACCESS_REVOKED"}}}}),
         FixtureResponse::json(200, activeContextJson("Acme"))});
    EXPECT_EQ(errorOf([&] { h.repository.createWorkspace({"Acme", std::nullopt}, "KEY1", {}); }),
              WorkspaceAccessError(Code::accessRevoked, 401, "req_client"));
    EXPECT_EQ(h.server.requestCount(), 1u);
    EXPECT_EQ(h.tokens->currentCalls, 1);
    EXPECT_EQ(h.tokens->refreshCalls, 0);
}

// Tokens go out exactly as the provider gives them, blank or padded; one that would break the
// Authorization header counts as no token. The server answers 401 first, then the bootstrap.
TEST(SupabaseWorkspaceRepository, TokensAreSentAsGivenUnlessTheyHoldALineBreak) {
    const WorkspaceAccessError noToken(Code::unauthenticated, std::nullopt, "req_client");
    const std::vector<TokenCase<WorkspaceAccessError>> cases = {
        {"padded first token", " token-1", "token-2", {"Bearer  token-1", "Bearer token-2"}},
        {"blank first token", "", "token-2", {"Bearer", "Bearer token-2"}},
        {"refresh differs only in padding", "token-1", " token-1",
         {"Bearer token-1", "Bearer  token-1"}},
        {"blank refreshed token", "token-1", "", {"Bearer token-1", "Bearer"}},
        {"first token ends in a line break", "token-1\r\n", "token-2", {}, noToken},
        {"refreshed token smuggles a header", "token-1", "token-2\nX-Injected: 1",
         {"Bearer token-1"}, WorkspaceAccessError(Code::unauthenticated, 401, "req_client")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.tokens->current = c.current;
        h.tokens->refreshed = c.refreshed;
        h.server.onSequence(
            "GET", "/functions/v1/workspace-bootstrap",
            {FixtureResponse::empty(401),
             FixtureResponse::json(200, {{"version", 1}, {"memberships", Json::array()}})});
        if (c.error)
            EXPECT_EQ(errorOf([&] { h.repository.bootstrap({}); }), *c.error);
        else
            EXPECT_NO_THROW(h.repository.bootstrap({}));
        EXPECT_EQ(authorizationsSeen(h.server), c.authorizations);
    }
}

TEST(SupabaseWorkspaceRepository, CreateBodyWritesTheNameFirst) {
    Harness h;
    h.server.on("POST", "/functions/v1/workspaces",
                FixtureResponse::json(200, activeContextJson("Acme")));
    (void)h.repository.createWorkspace({"Acme", WorkspaceAppearance{"#f80", std::nullopt}}, "KEY1",
                                       {});
    EXPECT_EQ(h.server.lastRequest().body, R"({"name":"Acme","appearance":{"color":"#f80"}})");
}

TEST(SupabaseWorkspaceRepository, ErrorsCarryTheClientsRequestID) {
    struct Case {
        FixtureResponse response;
        WorkspaceAccessError expected;
    };
    Case cases[] = {
        {FixtureResponse::text(503, "<html>down</html>", "text/html"),
         WorkspaceAccessError(Code::backendUnavailable, 503, "req_client")},
        {FixtureResponse::json(500,
                               {{"error", {{"code", "LAST_OWNER"}, {"request_id", "req_srv"}}}}),
         WorkspaceAccessError(Code::lastOwner, 500, "req_client")},
        {FixtureResponse::json(409, {{"error", {{"code", "VERSION_CONFLICT"}}}}),
         WorkspaceAccessError(Code::versionConflict, 409, "req_client")},
    };
    for (auto& c : cases) {
        Harness h;
        h.server.on("GET", "/functions/v1/workspace-bootstrap", c.response);
        EXPECT_EQ(errorOf([&] { h.repository.bootstrap({}); }), c.expected);
    }
    {  // 401 twice: two requests, the second answer decides
        Harness h;
        h.server.onSequence(
            "GET", "/functions/v1/workspace-bootstrap",
            {FixtureResponse::empty(401),
             FixtureResponse::json(401, {{"error", {{"code", "WORKSPACE_ACCESS_REVOKED"}}}})});
        EXPECT_EQ(errorOf([&] { h.repository.bootstrap({}); }).code(), Code::accessRevoked);
        EXPECT_EQ(h.server.requestCount(), 2u);
    }
    {  // refresh gives the same token: no second request
        Harness h;
        h.tokens->refreshed = h.tokens->current;
        h.server.on("GET", "/functions/v1/workspace-bootstrap", FixtureResponse::empty(401));
        EXPECT_EQ(errorOf([&] { h.repository.bootstrap({}); }),
                  WorkspaceAccessError(Code::unauthenticated, 401, "req_client"));
        EXPECT_EQ(h.server.requestCount(), 1u);
    }
    {  // no token: nothing sent
        Harness h;
        h.tokens->failCurrent = true;
        EXPECT_EQ(errorOf([&] { h.repository.bootstrap({}); }),
                  WorkspaceAccessError(Code::unauthenticated, std::nullopt, "req_client"));
        EXPECT_EQ(h.server.requestCount(), 0u);
    }
}

TEST(SupabaseWorkspaceRepository, AnAnswerThatNeverComesIsOffline) {
    FixtureHttpServer server;
    auto held = std::make_shared<FixtureGate>();
    server.on("GET", "/functions/v1/workspace-bootstrap",
              FixtureResponse::json(200, {{"version", 1}, {"memberships", Json::array()}})
                  .headHeldBy(held));
    auto http =
        std::make_shared<TimeoutCappingHttpTransport>(std::make_shared<CurlHttpTransport>(), 150ms);
    SupabaseWorkspaceRepository repository(
        std::make_shared<HttpWorkspaceTransport>(BackendEndpoint{server.baseUrl(), "anon"}, http),
        std::make_shared<FakeTokens>(), [] { return std::string("req_client"); });
    EXPECT_EQ(errorOf([&] { repository.bootstrap({}); }), WorkspaceAccessError(Code::offline));
    EXPECT_TRUE(held->waitForArrivals(1));
    EXPECT_EQ(http->requestedTimeouts(), std::vector<std::chrono::milliseconds>{60s});
}

TEST(SupabaseWorkspaceRepository, ACancelledCallIsOfflineAndACancelledTokenUnauthenticated) {
    FixtureHttpServer server;
    auto held = std::make_shared<FixtureGate>();
    server.on("GET", "/functions/v1/workspace-bootstrap",
              FixtureResponse::json(200, {{"version", 1}, {"memberships", Json::array()}})
                  .headHeldBy(held));
    auto tokens = std::make_shared<FakeTokens>();
    SupabaseWorkspaceRepository repository(
        std::make_shared<HttpWorkspaceTransport>(BackendEndpoint{server.baseUrl(), "anon"},
                                                 std::make_shared<CurlHttpTransport>()),
        tokens, [] { return std::string("req_client"); });
    std::stop_source stop;
    std::optional<WorkspaceAccessError> error;
    std::thread call([&] { error = errorOf([&] { repository.bootstrap(stop.get_token()); }); });
    ASSERT_TRUE(held->waitForArrivals(1));
    stop.request_stop();
    call.join();
    held->open();
    EXPECT_EQ(error, WorkspaceAccessError(Code::offline));

    tokens->cancelCurrent = true;
    EXPECT_EQ(errorOf([&] { repository.bootstrap({}); }),
              WorkspaceAccessError(Code::unauthenticated, std::nullopt, "req_client"));
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent without a token";
}

TEST(HttpWorkspaceTransport, ATimedOutTransferIsOffline) {
    auto fake = std::make_shared<FakeHttpTransport>();
    fake->enqueue(FakeHttpReply::failing(HttpErrorKind::timedOut));
    HttpWorkspaceTransport transport({"https://x.io", "k"}, fake);
    EXPECT_THROW(
        {
            try {
                transport.send({WorkspaceHTTPRequest::Method::get, "workspace-bootstrap",
                                SecretString("t"), std::nullopt, "req", std::nullopt},
                               {});
            } catch (const WorkspaceAccessError& error) {
                EXPECT_EQ(error, WorkspaceAccessError(Code::offline));
                throw;
            }
        },
        WorkspaceAccessError);
    EXPECT_EQ(fake->requests().at(0).url, "https://x.io/functions/v1/workspace-bootstrap");
}

}  // namespace
}  // namespace velnor
