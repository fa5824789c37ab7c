/*
 * Runs a CoordinatorClient over the curl transport against a fixture HTTP server and checks both
 * directions: the JSON the client sends, and the values or error kinds it makes of the replies.
 * The fixture tests first register a canned reply for a path, then call the client, then read back
 * what the server received. lastRequest() describes the latest call only, so its checks have to
 * come before the next call to the client. Size limits are also checked through the server's
 * request count, which must not move when a body is refused before sending.
 */
#include "local_execution/transport/coordinator_client.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using K = CoordinatorClientErrorKind;
using Json = nlohmann::json;

// ADD_FAILURE records the missing error without throwing, so the rest of the test still runs. Only
// CoordinatorClientError is caught; another exception type escapes to GoogleTest and fails the
// test. The label tells table entries apart in the output.
template <typename F>
void expectClientError(K kind, F&& f, const std::string& label = {}) {
    try {
        f();
        ADD_FAILURE() << "no error " << label;
    } catch (const CoordinatorClientError& e) {
        EXPECT_EQ(e.kind(), kind) << label;
    }
}

const DeviceProof kProof{"ws", "dev", "nonce-1", "sig"};

// A claim reply with what the client requires, in snake_case. It leaves out request_id and
// objective_device_key_version, so the fallbacks for both can be checked; tests that need another
// shape edit their own copy.
Json jobJson() {
    return {{"task_id", "t1"},
            {"workspace_id", "ws"},
            {"device_id", "dev"},
            {"resource_grant_id", "resrc_1"},
            {"adapter_id", "codex"},
            {"mode", "repo_write"},
            {"revision", 2},
            {"plan_hash", "ph"},
            {"policy_version", "p1"},
            {"lease_generation", 5},
            {"lease_token", "lt"},
            {"objective_ciphertext", "c"},
            {"objective_digest", "d"},
            {"objective_alg", "x25519-aesgcm"},
            {"objective_ephemeral_public", "e"},
            {"objective_nonce", "n"},
            {"objective_tag", "tg"}};
}

// Members are built in declaration order, and the client needs the server's URL and the transport,
// so it has to stay last. The base URL carries a path and a query on purpose, to show that neither
// reaches the endpoint paths. The 4096 is the byte cap that the oversized cases are built around.
class CoordinatorClientTest : public ::testing::Test {
  protected:
    FixtureHttpServer server;
    CurlHttpTransport transport;
    CoordinatorClient client{server.baseUrl() + "/base/path?x=1", transport, 4096};
};

TEST_F(CoordinatorClientTest, SpeaksTheSixEndpoints) {
    server.on("POST", "/v1/device/challenge", FixtureResponse::json(200, {{"nonce", "n-9"}}));
    server.on("POST", "/v1/jobs/claim", FixtureResponse::json(200, jobJson()));
    server.on("POST", "/v1/jobs/renew", FixtureResponse::json(200, {{"state", "running"}}));
    server.on("POST", "/v1/jobs/running", FixtureResponse::json(200, Json::object()));
    server.on("POST", "/v1/jobs/event", FixtureResponse::json(200, Json::object()));
    server.on("POST", "/v1/jobs/finish", FixtureResponse::json(200, {{"replayed", true}}));

    EXPECT_EQ(client.issueChallenge("ws", "dev", {}), "n-9");
    EXPECT_EQ(server.lastRequest().path, "/v1/device/challenge");  // the base path is replaced
    // Json objects compare by value, so the order in which the client writes its keys does not
    // matter here.
    EXPECT_EQ(server.lastRequest().json(), (Json{{"workspaceId", "ws"}, {"deviceId", "dev"}}));
    EXPECT_EQ(server.lastRequest().header("content-type"), "application/json");
    EXPECT_FALSE(server.lastRequest().header("authorization"));

    const auto job = client.claim(kProof, {"codex"}, {"res-1"}, {});
    ASSERT_TRUE(job);
    // The reply names no key version, so 1 is the default.
    EXPECT_EQ(job->envelope.deviceKeyVersion, 1);
    // The first two values are both "t1" because a reply without request_id falls back to the task
    // id.
    EXPECT_EQ(job->fields, (SealFields{"t1", "t1", 2, "ws", "dev", "resrc_1", "codex", "p1"}));
    EXPECT_EQ(server.lastRequest().json(), (Json{{"workspaceId", "ws"},
                                                 {"deviceId", "dev"},
                                                 {"nonce", "nonce-1"},
                                                 {"signature", "sig"},
                                                 {"supportedAdapters", {"codex"}},
                                                 {"localResourceIds", {"res-1"}}}));

    EXPECT_EQ(client.renew("t1", kProof, 5, "lt", {}), "running");
    const auto renewBody = server.lastRequest().json();
    EXPECT_EQ(renewBody["leaseGeneration"], 5);
    EXPECT_EQ(renewBody["taskId"], "t1");
    client.markRunning("t1", kProof, 5, "lt", "ev-run", {});
    EXPECT_EQ(server.lastRequest().json()["eventId"], "ev-run");
    // The event carries "secret text", which must stay on the device. Checking for exactly ten
    // keys as well as for the absence of "text" means that a field added to the body under another
    // name also fails the test.
    client.appendEvent("t1", kProof, 5, "lt",
                       SafeEvent{"ev-2", "progress", 3, "P7", "secret text", true, "dg"}, {});
    const auto eventBody = server.lastRequest().json();
    EXPECT_EQ(eventBody.size(), 10u);
    EXPECT_EQ(eventBody["eventType"], "progress");
    EXPECT_EQ(eventBody["safeCode"], "P7");
    EXPECT_FALSE(eventBody.contains("text"));
    // A missing digest leaves the key out of the body altogether; it is not sent as null. The true
    // result comes from "replayed" in the reply.
    EXPECT_TRUE(client.finish("t1", kProof, 5, "lt", "ev-f", "succeeded", "ok", std::nullopt, {}));
    EXPECT_FALSE(server.lastRequest().json().contains("resultDigest"));
    client.finish("t1", kProof, 5, "lt", "ev-f", "succeeded", "ok", "digest", {});
    EXPECT_EQ(server.lastRequest().json()["resultDigest"], "digest");
}

TEST_F(CoordinatorClientTest, ReadsLenientFieldsAsTheProtocolSays) {
    auto job = jobJson();
    // A task_id of the wrong type is passed over and the camelCase spelling is used, so the job's
    // id is "camel" and not an error.
    job["task_id"] = 7;
    job["taskId"] = "camel";
    // A whole number written as a float must not make the claim fail.
    job["revision"] = 2.0;
    job["request_id"] = "r1";
    job["objective_device_key_version"] = 3;
    job["claimed"] = true;
    // The replies are served in order: the first claim gets the job, the second gets
    // claimed=false, which means no job is waiting and gives an empty optional, not a schema
    // error.
    server.onSequence(
        "POST", "/v1/jobs/claim",
        {FixtureResponse::json(200, job), FixtureResponse::json(200, {{"claimed", false}})});
    const auto claimed = client.claim(kProof, {}, {}, {});
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->taskId, "camel");
    EXPECT_EQ(claimed->fields.requestId, "r1");
    EXPECT_EQ(claimed->envelope.deviceKeyVersion, 3);
    EXPECT_FALSE(client.claim(kProof, {}, {}, {}));

    // An empty reply gives "unknown". In the second one state is a number and is skipped, so the
    // string in authority is what renew returns.
    server.onSequence("POST", "/v1/jobs/renew",
                      {FixtureResponse::json(200, Json::object()),
                       FixtureResponse::json(200, {{"state", 1}, {"authority", "lost"}})});
    EXPECT_EQ(client.renew("t", kProof, 1, "x", {}), "unknown");
    EXPECT_EQ(client.renew("t", kProof, 1, "x", {}), "lost");
    // Only a JSON boolean counts as a replay; the string "true" reads as false.
    server.on("POST", "/v1/jobs/finish", FixtureResponse::json(200, {{"replayed", "true"}}));
    EXPECT_FALSE(client.finish("t", kProof, 1, "x", "e", "failed", "c", std::nullopt, {}));
}

TEST_F(CoordinatorClientTest, MapsFailuresToCodes) {
    // The 401 with 5000 bytes is over the 4096 cap and reports oversized, so the size limit wins
    // over the status. 503 means offline while 500 does not, and a redirect is an invalid
    // response. 204 counts as success but has no body to parse, hence schema, the same kind as
    // HTML, an array or a nonce that is not a string.
    const struct {
        FixtureResponse response;
        K expected;
    } cases[] = {
        {FixtureResponse::json(401, Json::object()), K::unauthenticated},
        {FixtureResponse::text(401, std::string(5000, 'x')), K::oversized},
        {FixtureResponse::json(404, Json::object()), K::notFound},
        {FixtureResponse::json(503, Json::object()), K::offline},
        {FixtureResponse::json(500, Json::object()), K::invalidResponse},
        {FixtureResponse::json(302, Json::object()), K::invalidResponse},
        {FixtureResponse::empty(204), K::schema},
        {FixtureResponse::text(200, "<html>"), K::schema},
        {FixtureResponse::json(200, Json::array()), K::schema},
        {FixtureResponse::json(200, {{"nonce", 5}}), K::schema},
    };
    for (const auto& c : cases) {
        server.on("POST", "/v1/device/challenge", c.response);
        expectClientError(
            c.expected, [&] { client.issueChallenge("ws", "dev", {}); },
            std::to_string(c.response.status));
    }
    // One missing envelope field fails the whole claim; the caller never gets a job with a partial
    // envelope.
    auto job = jobJson();
    job.erase("objective_tag");
    server.on("POST", "/v1/jobs/claim", FixtureResponse::json(200, job));
    expectClientError(K::schema, [&] { client.claim(kProof, {}, {}, {}); });

    const std::size_t before = server.requestCount();
    expectClientError(K::oversized,
                      [&] { client.issueChallenge(std::string(5000, 'w'), "dev", {}); });
    EXPECT_EQ(server.requestCount(), before);  // nothing sent

    // A body of exactly the cap is sent; one byte more is not.
    server.on("POST", "/v1/device/challenge", FixtureResponse::json(200, {{"nonce", "n"}}));
    // The body around an empty workspace id is 35 bytes, so 4061 letters bring it to exactly 4096.
    // The sum holds because the body is compact JSON and 'w' needs no escaping.
    const std::string exact(4096 - std::string(R"({"deviceId":"dev","workspaceId":""})").size(),
                            'w');
    EXPECT_EQ(client.issueChallenge(exact, "dev", {}), "n");
    EXPECT_EQ(server.lastRequest().body.size(), 4096u);
    const std::size_t sent = server.requestCount();
    expectClientError(K::oversized, [&] { client.issueChallenge(exact + "w", "dev", {}); });
    EXPECT_EQ(server.requestCount(), sent);
}

TEST(CoordinatorClient, RefusesPlainHttpExceptToLoopbackAndReportsOffline) {
    CurlHttpTransport transport;
    // The constructor itself throws for plain HTTP to a remote host, another scheme, text that is
    // no URL, and credentials inside the URL, so no client exists that could send to them.
    for (const char* insecure : {"http://coordinator.example.com", "ftp://x", "not a url",
                                 "https://user:pw@coordinator.example.com"})
        expectClientError(
            K::insecureEndpoint, [&] { CoordinatorClient(insecure, transport, 10); }, insecure);
    EXPECT_NO_THROW(CoordinatorClient("https://coordinator.example.com", transport, 10));
    // Plain HTTP is accepted here because the host is loopback. Nothing is expected to listen on
    // port 1, so the failed connection must surface as offline.
    CoordinatorClient closed("http://127.0.0.1:1", transport, 1000);
    expectClientError(K::offline, [&] { closed.issueChallenge("w", "d", {}); });
}

TEST_F(CoordinatorClientTest, FieldsAreSettable) {
    CurlHttpTransport other;
    // Starts with a different host, transport and a cap of 10, so the later call can only succeed
    // once the setters have taken effect.
    CoordinatorClient moved("https://coordinator.example.com", other, 10);
    moved.setBaseURL(server.baseUrl());
    moved.setTransport(transport);
    moved.setMaxBytes(4096);
    EXPECT_EQ(moved.baseURL(), server.baseUrl());
    EXPECT_EQ(&moved.transport(), &transport);
    EXPECT_EQ(moved.maxBytes(), 4096u);
    server.on("POST", "/v1/device/challenge", FixtureResponse::json(200, {{"nonce", "n"}}));
    EXPECT_EQ(moved.issueChallenge("ws", "dev", {}), "n");
    // The body {"deviceId":"dev","workspaceId":"ws"} is 37 bytes, so the new cap refuses the same
    // call that has just succeeded.
    moved.setMaxBytes(10);
    expectClientError(K::oversized, [&] { moved.issueChallenge("ws", "dev", {}); });
    // A new base URL meets the same rule as the first, and a refused one changes nothing.
    expectClientError(K::insecureEndpoint,
                      [&] { moved.setBaseURL("http://coordinator.example.com"); });
    EXPECT_EQ(moved.baseURL(), server.baseUrl());
    moved = client;
    EXPECT_EQ(moved.baseURL(), client.baseURL());
}

}  // namespace
}  // namespace velnor
