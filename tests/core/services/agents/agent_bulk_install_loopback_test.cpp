/*
 * Runs the bulk install service over real HTTP against a fixture server, so that the service, its
 * HTTP transport and curl are checked together. Relay owns the server and builds a fresh service
 * for a given base URL. Each test registers its routes first, then calls the service and looks at
 * the recorded request or at the kind of error raised.
 */
#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/agents/agent_bulk_install_service.h"
#include "core/services/agents/http_agent_bulk_install_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using K = AgentBulkInstallErrorKind;

// The literal is upper case while the header and body checks expect lower case, so the id has to
// be normalised on its way out.
const TenantID<WorkspaceScope> workspace(Uuid::fromLiteral("0F8E7D6C-5B4A-4938-8271-605F4E3D2C1B"));
const Uuid requestID = Uuid::fromLiteral("6A2F7C1E-8B4D-4E5F-9A0B-1C2D3E4F5A6B");
const std::string key = "6a2f7c1e-8b4d-4e5f-9a0b-1c2d3e4f5a6b";

struct Relay {
    FixtureHttpServer server;
    AgentBulkInstallService service(const std::string& base) {
        InferenceRelayConfig config{base, workspace, {}};
        auto tokens = std::make_shared<testing::FakeTokens>();
        // The blanks must be gone by the time the header is built as "Bearer tok".
        tokens->current = " tok ";
        auto transport =
            std::make_shared<HttpAgentBulkInstallTransport>(std::make_shared<CurlHttpTransport>());
        // A fixed id makes the idempotency key predictable, so the stubbed summary can echo it.
        return AgentBulkInstallService(config, tokens, transport, [] { return requestID; });
    }
    K failure(const std::string& base) {
        try {
            service(base).installAll();
        } catch (const AgentBulkInstallError& e) {
            return e.kind();
        }
        // Reached only when installAll returns normally. The test is marked failed here, and the
        // kind returned next just satisfies the signature.
        ADD_FAILURE() << "no error";
        return K::notConfigured;
    }
};

TEST(AgentBulkInstallOverHttp, PostsToTheRelayAndReadsItsSummary) {
    Relay relay;
    relay.server.on("POST", "/relay/agents/install-all",
                    FixtureResponse::json(200, {{"total", 3},
                                                {"installed", 2},
                                                {"alreadyInstalled", 1},
                                                {"failed", 0},
                                                {"failureIDs", Json::array()},
                                                {"requestID", key}}));
    const auto summary = relay.service(relay.server.url("/relay")).installAll();
    EXPECT_TRUE(summary.isComplete());
    const auto request = relay.server.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_EQ(request.header("X-Velnor-Workspace-ID"), "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b");
    EXPECT_EQ(request.header("Cache-Control"), "no-store");
    EXPECT_EQ(request.json(), (Json{{"workspaceId", "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b"},
                                    {"idempotencyKey", key}}));
    EXPECT_FALSE(request.header("Idempotency-Key"));
}

TEST(AgentBulkInstallOverHttp, RelayFailuresMapToTheirErrors) {
    Relay relay;
    // Each path prefix acts as its own base URL, so one server can hold four different failures.
    relay.server.on("POST", "/a/agents/install-all", FixtureResponse::empty(403));
    relay.server.on("POST", "/b/agents/install-all",
                    FixtureResponse::text(200, std::string(65537, 'x')));
    relay.server.on("POST", "/c/agents/install-all",
                    FixtureResponse::redirect(302, "http://127.0.0.1:1/"));
    // Valid JSON that lacks the other fields is refused, not filled in with zeros.
    relay.server.on("POST", "/d/agents/install-all", FixtureResponse::json(200, {{"total", 1}}));
    EXPECT_EQ(relay.failure(relay.server.url("/a")), K::forbidden);
    EXPECT_EQ(relay.failure(relay.server.url("/b")), K::invalidResponse);
    EXPECT_EQ(relay.failure(relay.server.url("/c")), K::temporarilyUnavailable);
    EXPECT_EQ(relay.failure(relay.server.url("/d")), K::invalidResponse);
    // The port is read while the server still runs; after the stop it is used to provoke a
    // connection failure instead of an HTTP status.
    const auto port = relay.server.port();
    relay.server.stop();
    EXPECT_EQ(relay.failure("http://127.0.0.1:" + std::to_string(port)), K::temporarilyUnavailable);
}

}  // namespace
}  // namespace velnor
