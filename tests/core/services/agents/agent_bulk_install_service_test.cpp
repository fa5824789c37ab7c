/*
 * Checks the bulk install service without a network: what it sends, which answers it accepts and
 * which error kind each failure becomes. Fixture joins a scripted transport, a fake token source
 * and a counted key generator into a new service per call. Those three outlive the call, so
 * recorded requests and counters add up until the fixture is replaced. The answer has to be
 * scripted before installAll runs. The last test covers how the relay's base URL is chosen.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "core/services/agents/agent_bulk_install_service.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using K = AgentBulkInstallErrorKind;

const TenantID<WorkspaceScope> workspace(Uuid::fromLiteral("0F8E7D6C-5B4A-4938-8271-605F4E3D2C1B"));
// Upper case here, lower case in key: the service must send the lower-case form, and a reply that
// echoes the upper-case one is rejected further down.
const Uuid requestID = Uuid::fromLiteral("6A2F7C1E-8B4D-4E5F-9A0B-1C2D3E4F5A6B");
const std::string key = "6a2f7c1e-8b4d-4e5f-9a0b-1c2d3e4f5a6b";

// Records the request before running raise, so a failing send is still counted and raise already
// sees the current request in sent. The answer is read after raise, which lets raise replace it
// for the call in progress.
struct ScriptedTransport : AgentBulkInstallTransport {
    AgentBulkInstallResponse answer;
    std::function<void()> raise;
    std::vector<AgentBulkInstallRequest> sent;
    AgentBulkInstallResponse send(const AgentBulkInstallRequest& r, std::stop_token) override {
        sent.push_back(r);
        if (raise)
            raise();
        return answer;
    }
};

// Writes the counts as given, without checking them, so that inconsistent replies can be made. The
// extra member is in the accepted replies too, which shows that unknown fields are tolerated.
std::string summary(std::int64_t total, std::int64_t installed, std::int64_t already,
                    std::int64_t failed, std::vector<std::string> ids,
                    const std::string& rid = key) {
    return Json{{"total", total},   {"installed", installed}, {"alreadyInstalled", already},
                {"failed", failed}, {"failureIDs", ids},      {"requestID", rid},
                {"extra", true}}
        .dump();
}

struct Fixture {
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<testing::FakeTokens> tokens = [] {
        auto fake = std::make_shared<testing::FakeTokens>();
        fake->current = "  tok-123 ";
        return fake;
    }();
    std::string baseURL = "https://relay.example/v1";
    // Shared ownership lets the key lambda hold the pointer by value while the test reads the same
    // count.
    std::shared_ptr<std::atomic<int>> keysDrawn = std::make_shared<std::atomic<int>>(0);
    AgentBulkInstallService service() {
        InferenceRelayConfig config{baseURL, workspace, {}};
        return AgentBulkInstallService(config, tokens, transport, [keys = keysDrawn] {
            ++*keys;
            return requestID;
        });
    }
    // Catches only the service's own error type. Anything else, such as a raw CancelledError,
    // leaves this function and fails the test, which is how the tests prove that foreign
    // exceptions are converted.
    K failure() {
        try {
            service().installAll();
        } catch (const AgentBulkInstallError& e) {
            return e.kind();
        }
        ADD_FAILURE() << "no error";
        return K::notConfigured;
    }
};

TEST(AgentBulkInstallService, PostsTheWorkspaceAndKeyAndReturnsTheCheckedSummary) {
    Fixture f;
    // The counts balance: 3 installed + 1 already installed + 1 failed = 5, with one id for the
    // one failure. The reply is therefore valid, yet not complete.
    f.transport->answer = {200, summary(5, 3, 1, 1, {"agent-9"})};
    const auto result = f.service().installAll();
    EXPECT_FALSE(result.isComplete());
    ASSERT_EQ(f.transport->sent.size(), 1u);
    const auto& r = f.transport->sent[0];
    EXPECT_EQ(r.url, "https://relay.example/v1/agents/install-all");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.timeout, std::chrono::seconds(30));
    const auto body = parseJson(r.body);
    EXPECT_EQ(body, (Json{{"workspaceId", "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b"},
                          {"idempotencyKey", key}}));
    EXPECT_EQ(r.accessToken.reveal(), "tok-123");  // trimmed; the transport writes the header
    // Compared as an ordered list, so adding or reordering a header breaks this check.
    const std::vector<std::pair<std::string, std::string>> headers{
        {"X-Velnor-Workspace-ID", "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b"},
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"Cache-Control", "no-store"}};
    EXPECT_EQ(r.headers, headers);

    // 4 + 1 + 0 = 5 with no failures: agents that were already installed count toward
    // completeness.
    f.transport->answer = {200, summary(5, 4, 1, 0, {})};
    EXPECT_TRUE(f.service().installAll().isComplete());

    // The endpoint extends the relay's path; a query of the base URL stays after it.
    f.baseURL = "https://relay.example/v1/?region=eu";
    f.service().installAll();
    // The trailing slash of the base path is not doubled when the endpoint is added.
    EXPECT_EQ(f.transport->sent.back().url,
              "https://relay.example/v1/agents/install-all?region=eu");
}

TEST(AgentBulkInstallService, MissingOrBlankTokenSendsNothingAndDrawsNoKey) {
    // Unicode blanks and line breaks count as white space too.
    for (const char* blank : {" \t ", "\u00A0\u2028", "\r\n\u3000"}) {
        Fixture f;
        f.tokens->current = blank;
        EXPECT_EQ(f.failure(), K::unauthenticated) << blank;
        // A usable token does not help when the token source itself fails; the caller sees the
        // same kind as for a blank token. The key count stays 0, so the token has to be settled
        // before a key is drawn.
        f.tokens->current = "tok";
        f.tokens->failCurrent = true;
        EXPECT_EQ(f.failure(), K::unauthenticated);
        EXPECT_TRUE(f.transport->sent.empty()) << blank;
        EXPECT_EQ(*f.keysDrawn, 0) << blank;
    }

    Fixture f;
    f.tokens->current = "\u00A0tok-9\u2029";
    f.transport->answer = {200, summary(1, 1, 0, 0, {})};
    f.service().installAll();
    EXPECT_EQ(f.transport->sent.at(0).accessToken.reveal(), "tok-9");
}

TEST(AgentBulkInstallService, A401IsTheAnswerAndNothingIsResent) {
    Fixture f;
    f.transport->answer = {401, ""};
    // A resend would be answered with a summary.
    f.transport->raise = [&] {
        // The current request is already in sent at this point, so a size of 2 means a second
        // send.
        if (f.transport->sent.size() == 2)
            f.transport->answer = {200, summary(1, 1, 0, 0, {})};
    };
    EXPECT_EQ(f.failure(), K::unauthenticated);
    EXPECT_EQ(f.transport->sent.size(), 1u);
    // The token is read once and not refreshed, which leaves recovery from a 401 to the caller.
    EXPECT_EQ(f.tokens->refreshCalls, 0);
    EXPECT_EQ(f.tokens->currentCalls, 1);
    EXPECT_EQ(*f.keysDrawn, 1);
}

TEST(AgentBulkInstallService, MapsStatusesBodiesAndTransportFailures) {
    // A 201 is refused even with a consistent body. Among the 200 replies, one balances (4 + 1 + 0
    // = 5) but echoes the key in upper case, one has two ids for a single failure, and one claims
    // 6 where 3 + 1 + 1 = 5. A total of -1 balances but is negative, and INT64_MAX + 1 does not
    // fit a signed 64-bit sum, so the check must not depend on that addition wrapping.
    const std::vector<std::pair<AgentBulkInstallResponse, K>> cases{
        {{201, summary(0, 0, 0, 0, {})}, K::temporarilyUnavailable},
        {{401, ""}, K::unauthenticated},
        {{403, ""}, K::forbidden},
        {{400, ""}, K::invalidResponse},
        {{500, ""}, K::temporarilyUnavailable},
        {{503, ""}, K::temporarilyUnavailable},
        {{200, std::string(65537, ' ')}, K::invalidResponse},
        {{200, "not json"}, K::invalidResponse},
        {{200, summary(5, 4, 1, 0, {}, "6A2F7C1E-8B4D-4E5F-9A0B-1C2D3E4F5A6B")},
         K::invalidResponse},
        {{200, summary(5, 3, 1, 1, {"a", "b"})}, K::invalidResponse},
        {{200, summary(6, 3, 1, 1, {"a"})}, K::invalidResponse},
        {{200, summary(-1, -1, 0, 0, {})}, K::invalidResponse},
        {{200, summary(INT64_MAX, INT64_MAX, 1, 0, {})}, K::invalidResponse},
    };
    for (const auto& [answer, expected] : cases) {
        Fixture f;
        f.transport->answer = answer;
        EXPECT_EQ(f.failure(), expected) << answer.status << " " << answer.body.substr(0, 80);
    }
    // Exactly the cap is accepted.
    Fixture capped;
    auto body = summary(1, 1, 0, 0, {});
    // Trailing spaces are legal JSON white space, so the padding changes the size but not the
    // meaning. The body must start out shorter than the cap for the subtraction to give a sensible
    // count.
    body.append(AgentBulkInstallService::maximumResponseBytes - body.size(), ' ');
    capped.transport->answer = {200, body};
    EXPECT_NO_THROW(capped.service().installAll());

    Fixture network;
    // An unrelated exception becomes temporarilyUnavailable, while an AgentBulkInstallError thrown
    // by the transport, as below, keeps its own kind.
    network.transport->raise = [] { throw std::runtime_error("connection refused"); };
    EXPECT_EQ(network.failure(), K::temporarilyUnavailable);
    Fixture forbidden;
    forbidden.transport->raise = [] { throw AgentBulkInstallError(K::forbidden); };
    EXPECT_EQ(forbidden.failure(), K::forbidden);
    // A cancelled send is one more failure of the call, not an escape from it.
    Fixture cancelled;
    cancelled.transport->raise = [] { throw CancelledError(); };
    EXPECT_EQ(cancelled.failure(), K::temporarilyUnavailable);
}

TEST(InferenceRelayConfig, OverrideOnlyInDevelopmentAndOnlyToSafeURLs) {
    const auto provider = std::make_shared<testing::FakeTokens>();
    const std::optional<std::string> configured = "https://relay.velnor.app";
    // Gives the chosen base URL, or "none" when no config results, so both outcomes compare as
    // plain strings.
    const auto resolve = [&](const std::string& override, bool dev) {
        auto c = InferenceRelayConfig::resolve(
            workspace, provider, {{"VELNOR_INFERENCE_RELAY_URL", override}}, configured, dev);
        return c ? c->baseURL : std::string("none");
    };
    EXPECT_EQ(resolve("http://127.0.0.1:8080", true), "http://127.0.0.1:8080");
    // Blanks around an override are trimmed before it is used.
    EXPECT_EQ(resolve(" https://staging.example ", true), "https://staging.example");
    EXPECT_EQ(resolve("http://127.0.0.1:8080", false), "https://relay.velnor.app");
    // A refused override falls back to the configured URL instead of leaving the relay unset. The
    // list has plain http to a remote host, a host name that merely begins like a loopback
    // address, other schemes, and user info in front of localhost.
    for (const char* unsafe : {"http://relay.example", "http://127.0.0.1.evil.example",
                               "ftp://localhost", "http://user@localhost", "file:///etc"})
        EXPECT_EQ(resolve(unsafe, true), "https://relay.velnor.app") << unsafe;
    EXPECT_EQ(resolve("http://localhost:9/x", true), "http://localhost:9/x");
    EXPECT_EQ(resolve("http://[::1]:9", true), "http://[::1]:9");
    // These three calls in turn lack a workspace, a token provider and a non-blank URL; lacking
    // one is enough to get no config.
    EXPECT_FALSE(InferenceRelayConfig::resolve(std::nullopt, provider, {}, configured, false));
    EXPECT_FALSE(InferenceRelayConfig::resolve(workspace, nullptr, {}, configured, false));
    EXPECT_FALSE(InferenceRelayConfig::resolve(workspace, provider, {}, std::string("  "), true));
}

}  // namespace
}  // namespace velnor
