#include "core/stores/workspace/provider_agent_reply_road.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "tests/core/services/runtime/runtime_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using testing_support::ScriptedStreamingProvider;

// A provider that only writes plain replies, in the chunks it was given.
class ChunkedReplyProvider final : public AgentReplyProviding {
  public:
    explicit ChunkedReplyProvider(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
    void produceReply(const std::string& system, const std::vector<AgentTurn>& history,
                      const TextEmit& emit, std::stop_token) override {
        std::lock_guard lock(mutex_);
        system_ = system;
        history_ = history;
        for (const auto& chunk : chunks_)
            emit(chunk);
    }
    std::vector<AgentTurn> history() {
        std::lock_guard lock(mutex_);
        return history_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> chunks_;
    std::string system_;
    std::vector<AgentTurn> history_;
};

struct ProviderRoad : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> make(std::shared_ptr<AgentReplyRoad> road) {
        return WorkspaceStore::create({.stateRepository = repository,
                                       .executor = executor,
                                       .dateProvider = dates,
                                       .environmentPolicy = qaPolicy(),
                                       .clock = executor.clock(),
                                       .replyRoad = std::move(road)});
    }
    static const Uuid& pod() { return WorkspaceChannel::productDeliveryPodID(); }
};

TEST_F(ProviderRoad, AConfiguredModelStreamsItsAnswerThroughTheOrchestratorIntoTheChannel) {
    auto model = std::make_shared<ScriptedStreamingProvider>();
    model->stream(
        {{OutputText{"Two risks: "}, OutputText{"scope and dates."}, OutputDone{}}, {}, nullptr});
    const auto store = make(std::make_shared<ProviderAgentReplyRoad>(model, nullptr));
    const auto sent = store->sendMessage("What are the risks? Answer in markdown.");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));

    const auto& answer = store->messages(pod()).back();
    EXPECT_EQ(answer.text, "Two risks: scope and dates.");
    ASSERT_TRUE(answer.author);
    EXPECT_TRUE(answer.author->isAgent);
    EXPECT_NE(answer.isStructured, true);  // no canned demo where a model answers
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
              AgentRunActivity::Outcome::completed);
    // The model read the user's text as its request, after the channel's earlier messages.
    ASSERT_FALSE(model->requests.empty());
    const auto& messages = model->requests.front().messages;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().content, sent->text);
    EXPECT_EQ(std::ranges::count_if(messages,
                                    [&](const AgentMessage& m) { return m.content == sent->text; }),
              1);
}

TEST_F(ProviderRoad, AFailingModelLeavesNoAnswerAndSaysWhy) {
    auto model = std::make_shared<ScriptedStreamingProvider>();
    model->stream({{}, {}, std::make_exception_ptr(KimiServiceError::http(502, "bad gateway"))});
    const auto store = make(std::make_shared<ProviderAgentReplyRoad>(model, nullptr));
    const auto count = store->messages(pod()).size();
    store->sendMessage("hello");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).size(), count + 1);
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome, AgentRunActivity::Outcome::failed);
    EXPECT_EQ(store->toastMessage(),
              "Soline couldn't answer: the model provider returned HTTP 502.");
}

TEST_F(ProviderRoad, APlainReplyProviderStreamsItsChunksAfterTheChannelHistory) {
    auto plain = std::make_shared<ChunkedReplyProvider>(std::vector<std::string>{"On ", "it."});
    const auto road = ProviderAgentReplyRoad::over(plain);
    ASSERT_TRUE(road->hasModelProvider());
    const auto store = make(road);
    store->sendMessage("Draft the plan");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().text, "On it.");
    const auto history = plain->history();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().content, "Draft the plan");
    EXPECT_EQ(history.back().role, "user");

    EXPECT_FALSE(ProviderAgentReplyRoad::over(nullptr)->hasModelProvider());
}

}  // namespace
}  // namespace velnor::testing_workspace
