// The internal-QA launch without a backend: its agents answer through a model the device is
// configured for (here a self-hosted chat-completions server on loopback), streamed into the
// channel; without one they give the simulated reply.

// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"

#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

std::string chunk(const std::string& text) {
    return Json{{"choices", Json::array({{{"delta", {{"content", text}}}}})}}.dump();
}

struct QaLaunch : ::testing::Test {
    FixtureHttpServer model;
    ManualMainExecutor executor;

    std::unique_ptr<CompositionRoot> launch(std::map<std::string, std::string> modelEnvironment) {
        return std::make_unique<CompositionRoot>(CompositionRoot::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .sleeper = executor.clock(),
            .keychain = std::make_shared<InMemoryKeychainStore>(),
            .http = std::make_shared<CurlHttpTransport>(),
            .resolveConfiguration = [] { return AuthConfigurationUnconfigured{}; },
            .openURL = [](const std::string&) {},
            .flavor = AuthBuildFlavor::internalQA,
            .arguments = {"velnor"},
            .modelEnvironment = std::move(modelEnvironment),
            .defaults = std::make_shared<InMemoryUserDefaults>(),
        });
    }
};

TEST_F(QaLaunch, AgentsAnswerThroughASelfHostedModelStreamedIntoTheChannel) {
    auto gate = std::make_shared<FixtureGate>();
    model.on("POST", "/v1/chat/completions",
             FixtureResponse::sse({chunk("The launch "), chunk("is on track."), "[DONE]"})
                 .gatedBy(gate));
    const auto root = launch({{"VELNOR_SELFHOST_ENDPOINT", model.url("/v1")},
                              {"VELNOR_SELFHOST_MODEL", "local/test-model"}});
    const auto& store = root->workspaceStore();
    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(store->agentRuntimeState().readyValue());
    EXPECT_EQ(store->agentRuntimeState().readyValue()->label, "Model provider");

    const auto sent = store->sendMessage("How is the launch going?");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(model.waitForRequests(1));
    const auto request = model.lastRequest().json();
    EXPECT_EQ(request.at("model"), "local/test-model");
    EXPECT_EQ(request.at("stream"), true);
    EXPECT_EQ(request.at("messages").back().at("content"), sent->text);

    // The first piece shows before the rest has come: the answer streams.
    gate->release();
    ASSERT_TRUE(
        executor.runUntil([&] { return store->messages(channel).back().text == "The launch "; }));
    EXPECT_TRUE(store->isReplyPending(channel));
    gate->open();
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));

    const auto& answer = store->messages(channel).back();
    EXPECT_EQ(answer.text, "The launch is on track.");
    ASSERT_TRUE(answer.author && answer.author->isAgent);
    EXPECT_NE(answer.isStructured, true);
    EXPECT_EQ(store->agentUsageLedger().records.front().status, AgentRunRecord::Status::completed);
}

// A stream that stops before "[DONE]" and before any finish_reason is an interrupted run, whether
// the server closes the body in order or drops the connection: what came stays, the run failed.
TEST_F(QaLaunch, ASelfHostedStreamCutBeforeItsEndIsAnInterruptedRun) {
    const struct {
        const char* name;
        FixtureResponse response;
    } cases[] = {
        {"ended without [DONE]", FixtureResponse::sse({chunk("It is seventeen past midnigh")})},
        {"connection dropped",
         FixtureResponse::sse({chunk("It is seventeen past midnigh"), chunk("t.")})
             .cutAfterChunks(1)},
    };
    for (const auto& c : cases) {
        FixtureHttpServer server;
        server.on("POST", "/v1/chat/completions", c.response);
        const auto root = launch({{"VELNOR_SELFHOST_ENDPOINT", server.url("/v1")}});
        const auto& store = root->workspaceStore();
        const auto channel = *store->selectedChannelID();
        store->sendMessage("What time is it?");
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); })) << c.name;
        EXPECT_EQ(store->messages(channel).back().text, "It is seventeen past midnigh") << c.name;
        EXPECT_EQ(store->lastConcludedAgentRuns().at(channel).outcome,
                  AgentRunActivity::Outcome::interrupted)
            << c.name;
        EXPECT_EQ(store->agentUsageLedger().records.front().status, AgentRunRecord::Status::failed)
            << c.name;
    }
}

TEST_F(QaLaunch, WithoutAConfiguredModelAgentsGiveTheSimulatedReply) {
    const auto root = launch({});
    const auto& store = root->workspaceStore();
    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(store->agentRuntimeState().readyValue());
    EXPECT_EQ(store->agentRuntimeState().readyValue()->label, "Simulated");
    store->sendMessage("Any news?");
    executor.advance(std::chrono::milliseconds(1100));
    executor.runUntilIdle();
    EXPECT_FALSE(store->isReplyPending(channel));
    EXPECT_TRUE(store->messages(channel).back().author->isAgent);
    EXPECT_EQ(model.requestCount(), 0u);
}

}  // namespace
}  // namespace velnor
