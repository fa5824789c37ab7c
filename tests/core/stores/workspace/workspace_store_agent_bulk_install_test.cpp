#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/stores/workspace/workspace_agent_bulk_install.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_access_tokens.h"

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
    bool hold = false;
    int calls = 0;
    AgentBulkInstallResponse send(const AgentBulkInstallRequest&, std::stop_token) override {
        std::unique_lock lock(mutex);
        ++calls;
        changed.wait(lock, [&] { return !hold; });
        Json failures = Json::array();
        for (int i = 0; i < failed; ++i)
            failures.push_back("agent-" + std::to_string(i));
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
    WorkspaceStore::AgentBulkInstallRelayResolver relay =
        [](const TenantID<WorkspaceScope>& workspace,
           const std::shared_ptr<AccessTokenProviding>& provider) {
            return std::optional(InferenceRelayConfig{"https://relay.test", workspace, provider});
        };

    void SetUp() override {
        store->mountTenantPresentation({kWorkspace, 1});
        store->setTeamAccessWorkspaceID(kWorkspace);
    }

    void begin(std::optional<Outcome>& outcome,
               std::shared_ptr<AccessTokenProviding> withTokens = nullptr) {
        store->installAllPublishedAgents(
            withTokens ? withTokens : tokens, relay, transport, [] { return kRequest; },
            [&](Outcome o) { outcome = o; });
    }
    Outcome install() {
        std::optional<Outcome> outcome;
        begin(outcome);
        EXPECT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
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

    const auto calls = transport->calls;
    std::optional<Outcome> outcome;
    store->installAllPublishedAgents(nullptr, relay, transport, {},
                                     [&](Outcome o) { outcome = o; });
    EXPECT_EQ(outcome, Outcome::unavailable(E::notConfigured)) << "no signed-in token";
    relay = [](const auto&, const auto&) { return std::optional<InferenceRelayConfig>(); };
    outcome.reset();
    begin(outcome);
    EXPECT_EQ(outcome, Outcome::unavailable(E::notConfigured)) << "no relay";
    EXPECT_EQ(transport->calls, calls) << "nothing was sent";
}

TEST_F(AgentBulkInstallTest, AnAnswerAfterTheTenantEndedIsNotUsed) {
    transport->hold = true;
    std::optional<Outcome> outcome;
    begin(outcome);
    store->tearDownTenantWork();
    transport->release();
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, Outcome::unavailable(E::temporarilyUnavailable));
    EXPECT_FALSE(store->agentInstallationSnapshot());
}

}  // namespace
}  // namespace velnor::testing_workspace
