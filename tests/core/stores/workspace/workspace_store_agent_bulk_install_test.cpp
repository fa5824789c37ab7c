/*
 * Drives the store's install of all published agents from request to outcome and checks what is
 * sent and what the caller is told. Some tests call installAllPublishedAgents with a relay
 * resolver and a fake transport or a loopback server; others go through the installer that
 * WorkspaceAgentPagesStore makes from environment, property list and policy. Outcomes arrive
 * through a callback, so a test runs the executor until one is there, except where it expects the
 * answer before the call returns. The fixture mounts the tenant and sets the token provider first,
 * and tests take a piece away to provoke a refusal.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/stores/workspace/workspace_agent_bulk_install.h"
#include "core/stores/workspace/workspace_agent_pages_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/fixture_http_server.h"

namespace velnor::testing_workspace {
namespace {

using Outcome = WorkspaceAgentBulkInstallOutcome;
using E = AgentBulkInstallErrorKind;

const TenantID<WorkspaceScope> kWorkspace(
    Uuid::fromLiteral("0F8E7D6C-5B4A-4938-8271-605F4E3D2C1B"));
const Uuid kRequest = Uuid::fromLiteral("6A2F7C1E-8B4D-4E5F-9A0B-1C2D3E4F5A6B");

// Answers with `status` and a summary of `failed` failures for the request's key.
struct FakeBulkTransport final : AgentBulkInstallTransport {
    int status = 200;
    int failed = 0;
    // While set, send blocks after counting the call, which lets a test change the store with a
    // request in flight. Set it before the install begins, since the test writes it without the
    // mutex; release clears it under the lock.
    bool hold = false;
    int calls = 0;
    AgentBulkInstallResponse send(const AgentBulkInstallRequest&, std::stop_token) override {
        std::unique_lock lock(mutex);
        ++calls;
        // The wait gives up the mutex while blocked, so release can take it, and the predicate
        // lets a send that finds hold already clear pass straight through.
        changed.wait(lock, [&] { return !hold; });
        Json failures = Json::array();
        // With failed = 1 the body reads installed 4, failed 1 and failureIDs ["agent-0"]. The
        // total stays 5, so keep failed at 5 or below, or installed goes negative.
        for (int i = 0; i < failed; ++i)
            failures.push_back("agent-" + std::to_string(i));
        // The same well-formed summary goes out with every status, so a 403 or 503 outcome comes
        // from the status and not from an unreadable body. The request id is fixed, which is why
        // begin passes a generator that returns kRequest.
        return {status, Json{{"total", 5},
                             {"installed", 5 - failed},
                             {"alreadyInstalled", 0},
                             {"failed", failed},
                             {"failureIDs", failures},
                             {"requestID", kRequest.lowercaseString()}}
                            .dump()};
    }
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
};

struct AgentBulkInstallTest : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<testing::FakeTokens> tokens = std::make_shared<testing::FakeTokens>();
    std::shared_ptr<FakeBulkTransport> transport = std::make_shared<FakeBulkTransport>();
    // Puts the workspace and provider it is given straight into the config, so the config holds
    // what the store passed. Tests overwrite this member to change or withhold the relay, and must
    // do so before begin.
    WorkspaceStore::AgentBulkInstallRelayResolver relay =
        [](const TenantID<WorkspaceScope>& workspace,
           const std::shared_ptr<AccessTokenProviding>& provider) {
            return std::optional(InferenceRelayConfig{"https://relay.test", workspace, provider});
        };

    void SetUp() override {
        store->mountTenantPresentation({kWorkspace, 1});
        store->setTeamAccessWorkspaceID(kWorkspace);
        store->setBackendAccessTokenProvider(tokens);
    }

    // Starts an install and returns without running the executor. The callback writes through the
    // reference, so the caller's optional has to outlive the answer.
    void begin(std::optional<Outcome>& outcome) {
        store->installAllPublishedAgents(
            relay, transport, [] { return kRequest; }, [&](Outcome o) { outcome = o; });
    }
    Outcome install() {
        std::optional<Outcome> outcome;
        begin(outcome);
        EXPECT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
        // If the wait runs out the expectation has already failed, and value_or keeps the empty
        // optional from being dereferenced on the way out.
        return outcome.value_or(Outcome::unavailable(E::notConfigured));
    }
};

TEST_F(AgentBulkInstallTest, TheSummaryDecidesCompletedOrPartial) {
    auto outcome = install();
    EXPECT_EQ(outcome.kind, Outcome::Kind::completed);
    ASSERT_TRUE(outcome.summary);
    EXPECT_EQ(outcome.summary->installed, 5);

    transport->failed = 1;
    outcome = install();
    EXPECT_EQ(outcome.kind, Outcome::Kind::partial);
    EXPECT_EQ(outcome.summary->failureIDs, std::vector<std::string>{"agent-0"});
}

TEST_F(AgentBulkInstallTest, RefusalsAndGapsAreUnavailable) {
    transport->status = 403;
    EXPECT_EQ(install(), Outcome::unavailable(E::forbidden));
    transport->status = 503;
    EXPECT_EQ(install(), Outcome::unavailable(E::temporarilyUnavailable));

    // Taken after the two answered installs, so a send by either refusal below would show as a
    // difference.
    const auto calls = transport->calls;
    std::optional<Outcome> outcome;
    store->setBackendAccessTokenProvider(nullptr);
    // The executor is not run here: the outcome must be set before the call returns, and an empty
    // optional would compare unequal.
    begin(outcome);
    EXPECT_EQ(outcome, Outcome::unavailable(E::notConfigured)) << "no signed-in token";
    // Put back so that the absent relay is the only thing left to refuse the next install.
    store->setBackendAccessTokenProvider(tokens);
    relay = [](const auto&, const auto&) { return std::optional<InferenceRelayConfig>(); };
    // Both refusals expect the same value, so without the reset the first answer could pass for
    // the second.
    outcome.reset();
    begin(outcome);
    EXPECT_EQ(outcome, Outcome::unavailable(E::notConfigured)) << "no relay";
    EXPECT_EQ(transport->calls, calls) << "nothing was sent";
}

// An install that names no transport goes over the platform's HTTP client to the relay.
TEST_F(AgentBulkInstallTest, WithoutATransportTheRequestGoesOverThePlatformsHttpClient) {
    FixtureHttpServer server;
    server.on("POST", "/functions/v1/agents/install-all",
              FixtureResponse::json(200, Json{{"total", 2},
                                              {"installed", 1},
                                              {"alreadyInstalled", 0},
                                              {"failed", 1},
                                              {"failureIDs", Json::array({"agent-7"})},
                                              {"requestID", kRequest.lowercaseString()}}));
    // This base ends in a slash, while the installer cases further down use bases without one;
    // both must come out with a single slash before agents/install-all.
    relay = [url = server.url("/functions/v1/")](
                const TenantID<WorkspaceScope>& workspace,
                const std::shared_ptr<AccessTokenProviding>& provider) {
        return std::optional(InferenceRelayConfig{url, workspace, provider});
    };
    std::optional<Outcome> outcome;
    store->installAllPublishedAgents(
        relay, nullptr, [] { return kRequest; }, [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    // One failure among two agents makes the outcome partial even though the status is 200.
    EXPECT_EQ(outcome->kind, Outcome::Kind::partial);
    ASSERT_TRUE(outcome->summary);
    EXPECT_EQ(outcome->summary->failureIDs, std::vector<std::string>{"agent-7"});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/functions/v1/agents/install-all");
}

TEST_F(AgentBulkInstallTest, AnAnswerAfterTheTenantEndedIsNotUsed) {
    transport->hold = true;
    std::optional<Outcome> outcome;
    begin(outcome);
    // The order matters: the transport is still holding when the tenant ends, so the summary of a
    // successful install can arrive only afterwards and must give way to temporarilyUnavailable.
    store->tearDownTenantWork();
    transport->release();
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, Outcome::unavailable(E::temporarilyUnavailable));
    EXPECT_FALSE(store->agentInstallationSnapshot());
}

// The session's installer finds the relay where the application says it is: the information
// dictionary, or the environment where the data mode allows overrides; the user's token goes
// only to a URL fit to carry it, and without a relay nothing is sent.
TEST_F(AgentBulkInstallTest, TheSessionsInstallerResolvesTheRelayForTheMountedWorkspace) {
    const std::string variable(InferenceRelayConfig::environmentKey);
    PropertyListDict named;
    named.set(std::string(InferenceRelayConfig::infoPlistKey), "https://relay.example/v2");
    // sentTo is the full address expected, base plus agents/install-all. The first case also has
    // spaces around its base, which must be gone from the address.
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::optional<PropertyListDict> info;
        EnvironmentPolicy policy;
        const char* sentTo;  // nullptr: not configured, nothing sent
    } cases[] = {
        {"environment in a QA run",
         {{variable, " https://relay.test/v1 "}},
         std::nullopt,
         qaPolicy(),
         "https://relay.test/v1/agents/install-all"},
        {"loopback http",
         {{variable, "http://127.0.0.1:8080"}},
         std::nullopt,
         qaPolicy(),
         "http://127.0.0.1:8080/agents/install-all"},
        {"information dictionary",
         {},
         named,
         EnvironmentPolicy::productionLike(),
         "https://relay.example/v2/agents/install-all"},
        {"environment ignored in production",
         {{variable, "https://relay.test"}},
         std::nullopt,
         EnvironmentPolicy::productionLike(),
         nullptr},
        {"plain http to another host",
         {{variable, "http://relay.test"}},
         std::nullopt,
         qaPolicy(),
         nullptr},
        {"no relay anywhere", {}, std::nullopt, qaPolicy(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The relay answers for the request's own idempotency key, as the service checks.
        auto http = std::make_shared<FakeHttpTransport>([](const HttpRequest& request) {
            return FakeHttpReply::json(
                200, Json{{"total", 5},
                          {"installed", 4},
                          {"alreadyInstalled", 1},
                          {"failed", 0},
                          {"failureIDs", Json::array()},
                          {"requestID", Json::parse(request.body).at("idempotencyKey")}});
        });
        const auto installer =
            WorkspaceAgentPagesStore::relayInstaller(http, c.environment, c.info, c.policy);
        std::optional<Outcome> outcome;
        installer(*store, [&](Outcome o) { outcome = o; });
        ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
        if (!c.sentTo) {
            EXPECT_EQ(*outcome, Outcome::unavailable(E::notConfigured));
            EXPECT_EQ(http->requestCount(), 0u);
            continue;
        }
        EXPECT_EQ(outcome->kind, Outcome::Kind::completed);
        ASSERT_EQ(http->requestCount(), 1u);
        const auto request = http->requests().front();
        EXPECT_EQ(request.url, c.sentTo);
        EXPECT_EQ(request.headers.value("X-Velnor-Workspace-ID"), kWorkspace.description());
        EXPECT_EQ(request.headers.value("Authorization"), "Bearer token-1");
    }
}

// A store with a workspace but no signed-in token provider (the development launch's fixture
// tenant) is not configured for the install, whatever relay the session names: nothing is sent.
TEST_F(AgentBulkInstallTest, AStoreWithoutItsOwnTokenProviderSendsNothing) {
    auto http = std::make_shared<FakeHttpTransport>(
        [](const HttpRequest&) { return FakeHttpReply::json(500, Json::object()); });
    const std::string variable(InferenceRelayConfig::environmentKey);
    const auto installer = WorkspaceAgentPagesStore::relayInstaller(
        http, {{variable, "https://relay.test/v1"}}, std::nullopt, qaPolicy());
    store->setBackendAccessTokenProvider(nullptr);
    std::optional<Outcome> outcome;
    installer(*store, [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, Outcome::unavailable(E::notConfigured));
    EXPECT_EQ(http->requestCount(), 0u);
    // SetUp gave this fake to the store before the provider was set to null, so a call counted
    // here would mean that the old provider was still in use.
    EXPECT_EQ(tokens->currentCalls, 0);
}

}  // namespace
}  // namespace velnor::testing_workspace
