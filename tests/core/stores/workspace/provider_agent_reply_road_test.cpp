#include "core/stores/workspace/provider_agent_reply_road.h"

#include <atomic>
#include <semaphore>

#include "core/agents/chief_of_staff_identity.h"
#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/desktop/platform_services.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/relay/inference_relay_provider.h"
#include "core/services/providers/self_hosted/self_host_provider.h"
#include "core/stores/workspace/local_agent_model.h"
#include "tests/core/services/providers/provider_fakes.h"
#include "tests/core/services/runtime/runtime_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/chat_completion_chunks.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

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
    std::string system() {
        std::lock_guard lock(mutex_);
        return system_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> chunks_;
    std::string system_;
    std::vector<AgentTurn> history_;
};

struct ProviderRoad : WorkspaceStoreFixture {
    static const Uuid& pod() { return WorkspaceChannel::productDeliveryPodID(); }
};

TEST_F(ProviderRoad, AConfiguredModelStreamsItsAnswerThroughTheOrchestratorIntoTheChannel) {
    auto model = std::make_shared<ScriptedStreamingProvider>();
    model->stream(
        {{OutputText{"Two risks: "}, OutputText{"scope and dates."}, OutputDone{}}, {}, nullptr});
    const auto store = makeAnsweringStore(std::make_shared<ProviderAgentReplyRoad>(model, nullptr));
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
    // The question is delivered (with its own toast) once saved: settled before the model
    // answers, so that a toast read below would be the answer's.
    std::binary_semaphore answer(0);
    model->onCall = [&] { answer.acquire(); };
    const auto store = makeAnsweringStore(std::make_shared<ProviderAgentReplyRoad>(model, nullptr));
    const auto count = store->messages(pod()).size();
    store->sendMessage("hello");
    store->flushPersistence();
    executor.runUntilIdle();
    answer.release();
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).size(), count + 1);
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome, AgentRunActivity::Outcome::failed);
    // The agent runtime state says why; no toast does.
    const std::string why =
        "The agent run failed because the model provider returned HTTP 502. Nothing was saved.";
    const auto& failed = std::get<feature_state::Failed>(store->agentRuntimeState().variant());
    EXPECT_EQ(failed.error.code, "agent_provider_failure");
    EXPECT_EQ(failed.error.message, why);
    EXPECT_NE(store->toastMessage(), why);
}

TEST_F(ProviderRoad, APlainReplyProviderStreamsItsChunksAfterTheChannelHistory) {
    auto plain = std::make_shared<ChunkedReplyProvider>(std::vector<std::string>{"On ", "it."});
    const auto road = ProviderAgentReplyRoad::over(plain);
    ASSERT_TRUE(road->hasModelProvider());
    const auto store = makeAnsweringStore(road);
    // Twelve messages in all reach the provider, the answered one last; a blank one in the
    // window is skipped, not replaced by an older one.
    for (int i = 0; i < 12; ++i)
        store->insertMessage(message(pod(), i == 5 ? " \n" : "note " + std::to_string(i), i));
    store->sendMessage("Draft the plan");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().text, "On it.");
    const auto history = plain->history();
    ASSERT_EQ(history.size(), 11u);
    EXPECT_EQ(history.front().content, "note 1");
    EXPECT_EQ(history.back().content, "Draft the plan");
    EXPECT_EQ(history.back().role, "user");
    const auto agentName = store->messages(pod()).back().author->name;
    EXPECT_EQ(plain->system(), "You are " + agentName +
                                   ", an AI agent inside a Velnor workspace channel. Be concise, "
                                   "concrete, and helpful. Reply in plain text or light markdown.");

    EXPECT_FALSE(ProviderAgentReplyRoad::over(nullptr)->hasModelProvider());
}

// The road over the inference relay, answered by a loopback relay: the answer streams into the
// channel and the run records the relay's usage.
TEST_F(ProviderRoad, AMessageIsAnsweredThroughTheLoopbackRelay) {
    FixtureHttpServer relayServer;
    relayServer.on(
        "POST", "/v1/inference/stream",
        FixtureResponse::sse(
            {R"({"type":"text","text":"Shipping "})", R"({"type":"text","text":"Friday."})",
             R"({"type":"usage","usage":{"promptTokens":120,"completionTokens":30}})",
             R"({"type":"done"})"}));
    auto tokens = std::make_shared<testing::FakeTokens>();
    tokens->current = "user-token";
    auto transport = std::make_shared<CurlHttpTransport>();
    const auto workspace = TenantID<WorkspaceScope>{Uuid::random()};
    auto relay = std::make_shared<InferenceRelayProvider>(
        InferenceRelayConfig{relayServer.url("/v1/"), workspace, tokens},
        makeStreamTransport(transport), executor.clock());
    const auto store = makeAnsweringStore(ProviderAgentReplyRoad::over(relay));
    store->sendMessage("When do we ship?");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));

    EXPECT_EQ(store->messages(pod()).back().text, "Shipping Friday.");
    EXPECT_EQ(relayServer.lastRequest().header("Authorization"), "Bearer user-token");
    const auto& record = store->agentUsageLedger().records.front();
    EXPECT_EQ(record.status, AgentRunRecord::Status::completed);
    EXPECT_EQ(record.promptTokens, 120);
    EXPECT_EQ(record.completionTokens, 30);
}

// A channel where a person, two agents and the coordinator spoke before Delivery Agent is asked.
struct MultiAgentChannel {
    static WorkspaceMember speaker(std::string name, bool isAgent) {
        WorkspaceMember m;
        m.id = Uuid::random();
        m.name = std::move(name);
        m.role = isAgent ? "Agent" : "Product lead";
        m.isAgent = isAgent;
        return m;
    }
    struct Said {
        const char* name;
        bool isAgent;
        const char* text;
    };
    static constexpr Said said[] = {
        {"Ada", false, "We need a release plan."},
        {"QA Agent", true, "The regression suite is green."},
        {"Soline", true, "Delivery, please own the plan."},
        {"Delivery Agent", true, "Drafting it now."},
    };
    static void fill(WorkspaceStore& store, const Uuid& channel) {
        int second = 1;
        for (const auto& [name, isAgent, text] : said) {
            auto m = WorkspaceStoreFixture::message(channel, text, second++);
            m.author = speaker(name, isAgent);
            store.insertMessage(std::move(m));
        }
    }
    // Every speaker but the answering agent `reader` is named; only its own words are its turns.
    static std::vector<std::pair<std::string, std::string>> expectedTurns(
        const std::string& reader) {
        std::vector<std::pair<std::string, std::string>> turns;
        for (const auto& [name, isAgent, text] : said)
            turns.push_back(
                isAgent && reader == name
                    ? std::pair<std::string, std::string>{"assistant", text}
                    : std::pair<std::string, std::string>{"user", std::string(name) + ": " + text});
        return turns;
    }
};

// Over a loopback chat-completions server that records the request: the answering agent reads
// each speaker's words as that speaker's, its instructions say where it is and whom it answers,
// and no tool its prompt names is left unexplained when it is not offered.
TEST_F(ProviderRoad, InAMultiAgentChannelEachSpeakersWordsReachTheModelAsThatSpeakers) {
    FixtureHttpServer server;
    server.on(
        "POST", "/v1/chat/completions",
        FixtureResponse::json(200, chatCompletion("Milestones: freeze Monday, ship Friday.")));
    SelfHostSettings settings;
    settings.baseURL = server.url("/v1");
    auto http = std::make_shared<CurlHttpTransport>();
    const auto store = makeAnsweringStore(ProviderAgentReplyRoad::over(
        std::make_shared<SelfHostProvider>(settings, makeDataTransport(http))));
    MultiAgentChannel::fill(*store, pod());
    const auto sent = store->sendMessage("@Delivery Agent what is the plan?");
    ASSERT_TRUE(sent && sent->author);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto body = server.lastRequest().json();
    // The self-hosted server is asked for one whole completion, and its answer is the reply.
    EXPECT_FALSE(body.contains("stream"));
    EXPECT_EQ(store->messages(pod()).back().text, "Milestones: freeze Monday, ship Friday.");

    std::vector<std::string> system;
    std::vector<std::pair<std::string, std::string>> turns;
    for (const auto& m : body.at("messages")) {
        if (m.at("role") == "system")
            system.push_back(m.at("content"));
        else
            turns.emplace_back(m.at("role"), m.at("content"));
    }
    // The channel's own earlier messages come first; the tail is what this test said.
    auto expected = MultiAgentChannel::expectedTurns("Delivery Agent");
    expected.emplace_back("user", sent->text);
    ASSERT_GE(turns.size(), expected.size());
    EXPECT_EQ(
        decltype(turns)(turns.end() - static_cast<std::ptrdiff_t>(expected.size()), turns.end()),
        expected);

    // The agent's own instructions are the one system message: the channel's history follows
    // as it is, with nothing added about the channel or withheld tools.
    ASSERT_EQ(system.size(), 1u);
    EXPECT_NE(system.front().find("You are Delivery Agent"), std::string::npos);
    const auto channel = std::ranges::find(store->channels(), pod(), &WorkspaceChannel::id);
    ASSERT_NE(channel, store->channels().end());
    EXPECT_EQ(system.front().find("#" + channel->name), std::string::npos);
    EXPECT_EQ(system.front().find("You are answering"), std::string::npos);

    // Without a connector only the workspace's own tools are offered.
    std::set<std::string> offered;
    for (const auto& tool : body.at("tools"))
        offered.insert(tool.at("function").at("name"));
    EXPECT_EQ(offered, (std::set<std::string>{"post_message", "read_channel"}));
}

// A provider that writes plain replies is handed the same attribution, under the agent that
// answers.
TEST_F(ProviderRoad, APlainReplyProviderReadsEachSpeakersWordsAsThatSpeakers) {
    auto plain = std::make_shared<ChunkedReplyProvider>(std::vector<std::string>{"On it."});
    const auto store = makeAnsweringStore(ProviderAgentReplyRoad::over(plain));
    MultiAgentChannel::fill(*store, pod());
    const auto sent = store->sendMessage("What is the plan?");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    const auto responder = store->messages(pod()).back().author->name;
    std::vector<std::pair<std::string, std::string>> turns;
    for (const auto& turn : plain->history())
        turns.emplace_back(turn.role, turn.content);
    auto expected = MultiAgentChannel::expectedTurns(responder);
    expected.emplace_back("user", sent->text);
    ASSERT_GE(turns.size(), expected.size());
    EXPECT_EQ(
        decltype(turns)(turns.end() - static_cast<std::ptrdiff_t>(expected.size()), turns.end()),
        expected);
}

// Earlier answers that did not end whole (one kept by an earlier version after a stop, one cut off
// by a failure) are read back like any other message, on either road.
TEST_F(ProviderRoad, AnUnfinishedAnswerIsReadBackLikeAnyOtherMessage) {
    const auto withEarlierAnswers = [&](WorkspaceStore& store) {
        WorkspaceMember agent;
        agent.id = Uuid::random();
        agent.name = "Delivery Agent";
        agent.isAgent = true;
        auto stopped = message(pod(), "Half a pl", 1);
        stopped.author = agent;
        stopped.answerEnd = WorkspaceMessage::AnswerEnd::stopped;
        auto cut = message(pod(), "Cut but said", 2);
        cut.author = agent;
        cut.answerEnd = WorkspaceMessage::AnswerEnd::interrupted;
        store.insertMessage(stopped);
        store.insertMessage(cut);
        ASSERT_TRUE(store.sendMessage("Go on"));
        ASSERT_TRUE(executor.runUntil([&] { return !store.isReplyPending(pod()); }));
    };
    const auto said = [](const std::vector<std::string>& contents, const std::string& text) {
        return std::ranges::any_of(contents, [&](const std::string& content) {
            return content.find(text) != std::string::npos;
        });
    };

    auto plain = std::make_shared<ChunkedReplyProvider>(std::vector<std::string>{"On it."});
    withEarlierAnswers(*makeAnsweringStore(ProviderAgentReplyRoad::over(plain)));
    std::vector<std::string> plainTurns;
    for (const auto& turn : plain->history())
        plainTurns.push_back(turn.content);
    EXPECT_TRUE(said(plainTurns, "Half a pl"));
    EXPECT_TRUE(said(plainTurns, "Cut but said"));

    FixtureHttpServer server;
    server.on("POST", "/v1/chat/completions", FixtureResponse::json(200, chatCompletion("On it.")));
    SelfHostSettings settings;
    settings.baseURL = server.url("/v1");
    auto http = std::make_shared<CurlHttpTransport>();
    withEarlierAnswers(*makeAnsweringStore(ProviderAgentReplyRoad::over(
        std::make_shared<SelfHostProvider>(settings, makeDataTransport(http)))));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto body = server.lastRequest().json();
    std::vector<std::string> sent;
    for (const auto& m : body.at("messages"))
        if (m.contains("content") && m.at("content").is_string())
            sent.push_back(m.at("content"));
    EXPECT_TRUE(said(sent, "Half a pl"));
    EXPECT_TRUE(said(sent, "Cut but said"));
}

// A model that declines answers with "refusal" and no "content", streamed or whole: its words
// are the answer in the channel, not an empty answer marked finished.
TEST_F(ProviderRoad, AModelsRefusalIsItsAnswer) {
    struct Case {
        const char* road;
        FixtureResponse reply;
        bool plain;  // the plain reply stream, else the completion road
    };
    Case cases[] = {
        {"a streamed reply", FixtureResponse::sse(chatCompletionRefusalStream()), true},
        {"a whole completion", FixtureResponse::json(200, chatCompletionRefusal()), false},
    };
    for (auto& c : cases) {
        FixtureHttpServer server;
        server.on("POST", "/v1/chat/completions", c.reply);
        auto settings = *OpenAISettings::fromEnvironment(
            std::string("sk-test"), {{"OPENAI_BASE_URL", server.url("/v1")}});
        settings.model = "gpt-4o";  // a chat-completions model
        auto http = std::make_shared<CurlHttpTransport>();
        testing::RecordingSleeper sleeper;  // nothing is retried
        auto openai = std::make_shared<OpenAIProvider>(settings, makeDataTransport(http),
                                                       makeStreamTransport(http), sleeper);
        const auto road = c.plain ? std::make_shared<ProviderAgentReplyRoad>(nullptr, openai)
                                  : ProviderAgentReplyRoad::over(openai);
        const auto store = makeAnsweringStore(road);
        ASSERT_TRUE(store->sendMessage("Write something you should not."));
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); })) << c.road;
        ASSERT_EQ(server.requestCount(), 1u) << c.road;
        EXPECT_EQ(server.lastRequest().json().value("stream", false), c.plain) << c.road;
        const auto& answer = store->messages(pod()).back();
        ASSERT_TRUE(answer.author && answer.author->isAgent) << c.road;
        EXPECT_EQ(answer.text, kRefusalText) << c.road;
        EXPECT_FALSE(answer.answerEnd) << c.road;
        EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
                  AgentRunActivity::Outcome::completed)
            << c.road;
    }
}

// Client-held model settings count only where the data mode allows them.
TEST(LocalAgentModelRoad, AModelIsUsedOnlyWhereTheDataModeAllowsClientHeldKeys) {
    ManualClock clock;
    const auto road = [&](EnvironmentPolicy policy,
                          std::map<std::string, std::string> environment) {
        return LocalAgentModel::road({.environment = std::move(environment),
                                      .policy = std::move(policy),
                                      .keychain = nullptr,
                                      .http = std::make_shared<CurlHttpTransport>(),
                                      .sleeper = clock,
                                      .applicationSupportDirectory = std::nullopt});
    };
    const std::map<std::string, std::string> selfHost{
        {"VELNOR_SELFHOST_ENDPOINT", "http://127.0.0.1:9/v1"}};
    EXPECT_TRUE(road(qaPolicy(), selfHost)->hasModelProvider());
    EXPECT_FALSE(road(qaPolicy(), {})->hasModelProvider());
    EXPECT_FALSE(road({RuntimeDataMode::production("prod"), true}, selfHost)->hasModelProvider());
    EXPECT_FALSE(
        road({RuntimeDataMode::production("prod"), true}, {{"ANTHROPIC_API_KEY", "sk-ant-test"}})
            ->hasModelProvider());
}

TEST(AgentRunBudgets, ReadFromTheEnvironmentAsSignedDecimalNumbers) {
    struct Case {
        const char* value;
        std::int64_t iterations;
    };
    for (const auto& c : std::vector<Case>{{nullptr, 16},
                                           {"", 16},
                                           {"abc", 16},
                                           {" 8", 16},
                                           {"8 ", 16},
                                           {"+8", 8},
                                           {"-3", -3},
                                           {"0", 0},
                                           {"99999999999999999999", 16}}) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        EXPECT_EQ(ProviderAgentReplyRoad::agentRunIterationBudget(c.value), c.iterations);
    }
    EXPECT_EQ(ProviderAgentReplyRoad::agentRunTokenBudget(nullptr), 300'000);
    EXPECT_EQ(ProviderAgentReplyRoad::agentRunTokenBudget("42"), 42);
}

// What the application lends after the road exists reaches the next run: the mounted
// connector, whose tools the model is offered only while it is mounted, and the person's prompt.
TEST_F(ProviderRoad, ALentConnectorAndPromptReachTheNextRun) {
    class RecordingConnector final : public ConnectorExecuting {
      public:
        ConnectorOutcome execute(const std::string& tool, const nlohmann::json&,
                                 ConnectorApproval approval, std::stop_token) override {
            calls.emplace_back(tool, approval);
            return {"Free all afternoon.", true};
        }
        std::vector<std::pair<std::string, ConnectorApproval>> calls;
    };
    class CountingPrompt final : public ToolApprovalPresenting {
      public:
        bool confirmAgentTool(const std::string& name, const std::string&,
                              std::stop_token) override {
            asked.push_back(name);
            return true;
        }
        std::vector<std::string> asked;
    };
    using testing_support::call;
    const auto offers = [](const std::vector<ToolSpec>& tools, std::string_view name) {
        return std::ranges::any_of(tools, [&](const ToolSpec& t) { return t.name == name; });
    };
    auto services = std::make_shared<AgentReplyServices>();
    EXPECT_FALSE(services->confirm()(call("t", "send_message"), {}));
    auto model = std::make_shared<ScriptedStreamingProvider>();
    model->stream({{OutputText{"Noted."}, OutputDone{}}, {}, nullptr});
    const auto store =
        makeAnsweringStore(std::make_shared<ProviderAgentReplyRoad>(model, nullptr, services));
    store->sendMessage("Am I free this afternoon?");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_FALSE(offers(model->requests.back().tools, "calendar_check"));

    auto connector = std::make_shared<RecordingConnector>();
    services->setConnector(connector);
    auto prompt = std::make_shared<CountingPrompt>();
    services->lendApproval(prompt);
    model->stream({{OutputToolCallStarted{"t", "calendar_check"},
                    OutputToolCallCompleted{call("t", "calendar_check", R"({"range":"today"})")},
                    OutputDone{}},
                   {},
                   nullptr});
    model->stream({{OutputText{"You are free."}, OutputDone{}}, {}, nullptr});
    store->sendMessage("Check my calendar, please");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_TRUE(offers(model->requests[1].tools, "calendar_check"));
    ASSERT_EQ(connector->calls.size(), 1u);
    EXPECT_EQ(connector->calls[0],
              std::pair(std::string("calendar_check"), ConnectorApproval::notAsked));
    EXPECT_EQ(store->messages(pod()).back().text, "You are free.");
    // A reading tool asks nobody; an outbound one goes to the lent prompt.
    EXPECT_TRUE(prompt->asked.empty());
    EXPECT_TRUE(services->confirm()(call("s", "send_message"), {}));
    EXPECT_EQ(prompt->asked, std::vector<std::string>{"send_message"});
}

// The agent the answer is written under, worked out before the reply begins: the member the run
// will settle on, else the responder; a plain reply provider always answers as the responder.
TEST_F(ProviderRoad, TheAnsweringMemberIsTheAgentTheRunSettlesOn) {
    const auto store = makeStore();
    const auto& members = store->state().members;
    const auto research = *std::ranges::find(members, "Research Agent", &WorkspaceMember::name);
    WorkspaceMember renamed;  // not the seeded agent, but it carries that agent's name
    renamed.id = Uuid::random();
    renamed.name = "RESEARCH AGENT";
    renamed.role = "Agent";
    renamed.isAgent = true;
    auto model = std::make_shared<ScriptedStreamingProvider>();
    const ProviderAgentReplyRoad completing(model, nullptr);
    const ProviderAgentReplyRoad plain(
        nullptr, std::make_shared<ChunkedReplyProvider>(std::vector<std::string>{}));
    AgentReplyRequest request;
    request.message.text = "How are we doing?";
    request.responder = renamed;
    request.policy = qaPolicy();
    request.members = members;
    EXPECT_EQ(completing.answeringMember(request).id, research.id);
    EXPECT_EQ(plain.answeringMember(request).id, renamed.id);
    // No member carries the name the run settles on: the responder answers.
    std::erase_if(request.members,
                  [](const WorkspaceMember& m) { return m.name == "Research Agent"; });
    EXPECT_EQ(completing.answeringMember(request).id, renamed.id);
}

// The explicit form runs on what it is given: the model, the connector whose tools are offered,
// the context without the excluded message (which reaches the model only as the user's text),
// and the gate: one that no longer holds starts nothing.
TEST_F(ProviderRoad, TheExplicitFormRunsOnTheIngredientsItIsGiven) {
    class Connector final : public ConnectorExecuting {
      public:
        ConnectorOutcome execute(const std::string&, const nlohmann::json&, ConnectorApproval,
                                 std::stop_token) override {
            return {"", true};
        }
    };
    const auto offers = [](const std::vector<ToolSpec>& tools, std::string_view name) {
        return std::ranges::any_of(tools, [&](const ToolSpec& t) { return t.name == name; });
    };
    const auto mentions = [](const std::vector<AgentMessage>& messages, std::string_view text) {
        return std::ranges::count_if(messages, [&](const AgentMessage& m) {
            return m.content.value_or("").find(text) != std::string::npos;
        });
    };
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    const auto kept = message(pod(), "Launch is on Friday", 1);
    const auto asked = message(pod(), "Plan the launch", 2);
    store->insertMessage(kept);
    store->insertMessage(asked);
    const auto responder = *std::ranges::find_if(store->members(), &WorkspaceMember::isAgent);
    auto model = std::make_shared<ScriptedStreamingProvider>();
    model->stream({{OutputText{"Planned."}, OutputDone{}}, {}, nullptr});
    store->respondWithAgents(asked.text, asked.id, pod(), responder, model,
                             AgentReplyServices::declineToolCall, std::make_shared<Connector>(),
                             std::nullopt);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().text, "Planned.");
    ASSERT_EQ(model->requests.size(), 1u);
    const auto& sent = model->requests[0];
    EXPECT_TRUE(offers(sent.tools, "calendar_check"));
    EXPECT_EQ(mentions(sent.messages, "Launch is on Friday"), 1);
    EXPECT_EQ(mentions(sent.messages, "Plan the launch"), 1);

    const auto before = store->messages(pod()).size();
    store->respondWithAgents("Plan again", std::nullopt, pod(), responder, model,
                             AgentReplyServices::declineToolCall, nullptr,
                             AgentExecutionValidityGate([] { return false; }));
    EXPECT_FALSE(store->isReplyPending(pod()));
    settle(*store);
    EXPECT_EQ(store->messages(pod()).size(), before);
    EXPECT_EQ(model->requests.size(), 1u);
}

// The explicit form's own gate closing while the model works stops the reply's road: its stream
// ends with a cancellation, and the reply, whose store is still current and which nobody stopped,
// closes its run as a failed one with nothing of it left in the channel.
TEST_F(ProviderRoad, AGivenGateThatClosesMidRunEndsTheReply) {
    class ClosingModel final : public AgentCompleting {
      public:
        CompletionResult completion(const std::vector<AgentMessage>&, const std::vector<ToolSpec>&,
                                    const KimiAgentConfig&, std::stop_token) override {
            open = false;
            return {AgentMessage::assistant("Planned."), std::nullopt};
        }
        std::atomic<bool> open = true;
    };
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    const auto asked = message(pod(), "Plan the launch", 1);
    store->insertMessage(asked);
    const auto responder = *std::ranges::find_if(store->members(), &WorkspaceMember::isAgent);
    auto model = std::make_shared<ClosingModel>();
    const auto before = store->messages(pod()).size();
    store->respondWithAgents(asked.text, asked.id, pod(), responder, model,
                             AgentReplyServices::declineToolCall, nullptr,
                             AgentExecutionValidityGate([model] { return model->open.load(); }));
    ASSERT_TRUE(store->isReplyPending(pod()));
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    settle(*store);
    EXPECT_FALSE(model->open);
    EXPECT_EQ(store->messages(pod()).size(), before);
    EXPECT_TRUE(store->activeAgentRuns().empty());
    ASSERT_EQ(store->agentUsageLedger().records.size(), 1u);
    EXPECT_EQ(store->agentUsageLedger().records.front().status, AgentRunRecord::Status::failed);
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome, AgentRunActivity::Outcome::failed);
    EXPECT_TRUE(std::holds_alternative<feature_state::Failed>(store->agentRuntimeState().variant()));
    const auto member = std::ranges::find(store->members(), responder.id, &WorkspaceMember::id);
    ASSERT_NE(member, store->members().end());
    EXPECT_NE(member->presence, WorkspaceMember::Presence::working);
}

// The store's entry point over a bare provider: the reply is the given responder's, even where
// the answered message mentions another agent, written into the channel as it streams. Without a
// provider nothing starts.
TEST_F(ProviderRoad, TheStoreStreamsAReplyOfTheGivenResponderThroughTheGivenProvider) {
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    std::vector<WorkspaceMember> agents;
    std::ranges::copy_if(store->members(), std::back_inserter(agents), &WorkspaceMember::isAgent);
    ASSERT_GE(agents.size(), 2u);
    const auto& responder = agents[0];
    const auto& mentioned = agents[1];
    store->insertMessage(message(pod(), "Launch is on Friday", 1));
    auto asked = message(pod(), "@" + mentioned.name + " plan the launch", 2);
    asked.mentions = std::vector<MessageMention>{{mentioned.id, mentioned.name}};
    store->insertMessage(asked);

    auto plain = std::make_shared<ChunkedReplyProvider>(std::vector<std::string>{"Pla", "nned."});
    store->streamAgentReply(plain, responder, pod());
    EXPECT_TRUE(store->isReplyPending(pod()));
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    const auto& answer = store->messages(pod()).back();
    EXPECT_EQ(answer.text, "Planned.");
    ASSERT_TRUE(answer.author);
    EXPECT_EQ(answer.author->id, responder.id);
    const auto& run = store->lastConcludedAgentRuns().at(pod());
    EXPECT_EQ(run.agentID, responder.id);
    EXPECT_EQ(run.charactersReceived, 8);
    EXPECT_EQ(run.outcome, AgentRunActivity::Outcome::completed);
    // The channel's last message is the one answered, once, after the earlier ones.
    const auto history = plain->history();
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history.back().content, asked.text);
    EXPECT_EQ(history.end()[-2].content, "Launch is on Friday");
    EXPECT_EQ(std::ranges::count(history, asked.text, &AgentTurn::content), 1);
    EXPECT_EQ(plain->system(), "You are " + responder.name +
                                   ", an AI agent inside a Velnor workspace channel. Be concise, "
                                   "concrete, and helpful. Reply in plain text or light markdown.");

    const auto count = store->messages(pod()).size();
    store->streamAgentReply(nullptr, responder, pod());
    EXPECT_FALSE(store->isReplyPending(pod()));
    EXPECT_EQ(store->messages(pod()).size(), count);
}

// Over a bare provider the channel reads as the responder's turns and everyone else's, whoever
// wrote its last message: the responder's own words are its turns, another agent's carry its name.
TEST_F(ProviderRoad, TheBareEntryReadsTheChannelByAuthorUpToItsLastMessage) {
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    std::vector<WorkspaceMember> agents;
    std::ranges::copy_if(store->members(), std::back_inserter(agents), &WorkspaceMember::isAgent);
    ASSERT_GE(agents.size(), 2u);
    const auto& responder = agents[0];
    const auto& other = agents[1];
    const auto written = [&](const WorkspaceMember& author, std::string text, int seconds) {
        auto m = message(pod(), std::move(text), seconds);
        m.author = author;
        store->insertMessage(m);
    };
    store->insertMessage(message(pod(), "Launch is on Friday", 1));
    written(other, "Dates look tight", 2);
    written(responder, "I'll draft the plan", 3);
    const auto turns = [&](std::vector<std::string> chunks) {
        auto plain = std::make_shared<ChunkedReplyProvider>(std::move(chunks));
        store->streamAgentReply(plain, responder, pod());
        EXPECT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
        settle(*store);
        return plain->history();
    };
    const auto own = turns({"Drafted."});
    ASSERT_GE(own.size(), 3u);
    EXPECT_EQ(own.back().role, "assistant");
    EXPECT_EQ(own.back().content, "I'll draft the plan");
    EXPECT_EQ(own.end()[-2].role, "user");
    EXPECT_EQ(own.end()[-2].content, other.name + ": Dates look tight");
    EXPECT_EQ(own.end()[-3].content, "Launch is on Friday");

    written(other, "Friday works", 10);
    const auto others = turns({"Good."});
    ASSERT_GE(others.size(), 2u);
    EXPECT_EQ(others.back().role, "user");
    EXPECT_EQ(others.back().content, other.name + ": Friday works");
    EXPECT_EQ(others.end()[-2].role, "assistant");
    EXPECT_EQ(others.end()[-2].content, "Drafted.");
}

// A model that could also run the orchestrator is streamed as the provider it is handed as: the
// reply is the given responder's own, though the answered text routes to another agent.
TEST_F(ProviderRoad, TheStoreStreamsAModelThatCouldOrchestrateAsTheGivenResponder) {
    class CompletingReplyProvider final : public AgentCompleting, public AgentReplyProviding {
      public:
        CompletionResult completion(const std::vector<AgentMessage>&, const std::vector<ToolSpec>&,
                                    const KimiAgentConfig&, std::stop_token) override {
            ++completions;
            return {AgentMessage::assistant("Research speaking."), std::nullopt};
        }
        void produceReply(const std::string& system, const std::vector<AgentTurn>&,
                          const TextEmit& emit, std::stop_token) override {
            {
                std::lock_guard lock(mutex);
                systems.push_back(system);
            }
            emit("Delivery speaking.");
        }
        std::atomic<int> completions = 0;
        std::mutex mutex;
        std::vector<std::string> systems;
    };
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    const auto named = [&](const std::string& name) {
        return *std::ranges::find(store->members(), name, &WorkspaceMember::name);
    };
    const auto delivery = named("Delivery Agent");
    const auto research = named("Research Agent");
    store->insertMessage(message(pod(), "ask @Research please: what did we learn?", 1));
    auto model = std::make_shared<CompletingReplyProvider>();
    store->streamAgentReply(model, delivery, pod());
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    const auto& answer = store->messages(pod()).back();
    EXPECT_EQ(answer.text, "Delivery speaking.");
    ASSERT_TRUE(answer.author);
    EXPECT_EQ(answer.author->id, delivery.id);
    EXPECT_NE(answer.author->id, research.id);
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).agentID, delivery.id);
    EXPECT_EQ(model->completions, 0);
    std::lock_guard lock(model->mutex);
    ASSERT_EQ(model->systems.size(), 1u);
    EXPECT_TRUE(model->systems[0].starts_with("You are Delivery Agent,")) << model->systems[0];
}

// Every reply the store streams, whichever road chose its agent (a posted message, a skill, a
// retry, the entry over a bare provider), begins in the one streaming step, under the member it
// is written under.
TEST_F(ProviderRoad, EveryReplyBeginsInTheStreamingStepUnderItsAnsweringMember) {
    auto model = std::make_shared<testing_support::ScriptedProvider>();
    model->otherwise(AgentMessage::assistant("Done."));
    const auto store = makeAnsweringStore(std::make_shared<ProviderAgentReplyRoad>(model, nullptr));
    std::vector<Uuid> streamed;
    store->setReplyStreamObserver([&](const WorkspaceMember& responder, const Uuid& channelID) {
        EXPECT_EQ(channelID, pod());
        streamed.push_back(responder.id);
    });
    std::vector<Uuid> authors;
    const auto answered = [&] {
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
        settle(*store);
        const auto& answer = store->messages(pod()).back();
        ASSERT_TRUE(answer.author);
        authors.push_back(answer.author->id);
    };
    const auto asked = store->sendMessage("ask @Research please: what did we learn?");
    ASSERT_TRUE(asked);
    answered();
    ASSERT_TRUE(store->sendMessage("Summarize the channel", {}, "summarize-channel"));
    answered();
    const auto responder =
        *std::ranges::find(store->members(), "Delivery Agent", &WorkspaceMember::name);
    ASSERT_TRUE(store->respondAgain(asked->id, responder, pod()));
    answered();
    store->streamAgentReply(std::make_shared<ChunkedReplyProvider>(std::vector<std::string>{"Ok."}),
                            responder, pod());
    answered();
    EXPECT_EQ(streamed, authors);
    ASSERT_EQ(authors.size(), 4u);
    // The posted message and its retry went to the agent the text routes to.
    const auto research =
        *std::ranges::find(store->members(), "Research Agent", &WorkspaceMember::name);
    EXPECT_EQ(authors[0], research.id);
    EXPECT_EQ(authors[2], research.id);
    EXPECT_EQ(authors[3], responder.id);
}

// Records what the road writes, in order, as "text:", "tool:" and "brought in:" lines.
class RecordingWriter final : public AgentReplyWriter {
  public:
    void append(std::string_view text) override {
        if (!text.empty())
            calls.push_back("text:" + std::string(text));
    }
    void usingTool(std::optional<std::string> name) override {
        calls.push_back("tool:" + name.value_or("-"));
    }
    void delegationStarted(const std::string& specialist) override {
        calls.push_back("brought in:" + specialist);
    }
    std::string text() const {
        std::string out;
        for (const auto& c : calls)
            if (c.starts_with("text:"))
                out += c.substr(5);
        return out;
    }
    std::vector<std::string> calls;
};

// The specialist's answer and the coordinator's share the reply in paragraphs of their own, and
// the run's status names the specialist while it works (and its tool while it uses one).
// The text pieces of the run reach the reply as they are, the specialist's and the coordinator's
// alike; of the other events only the specialist brought in is told, never a tool.
TEST_F(ProviderRoad, TheRunsTextPiecesGoAsTheyAreAndOnlyTheSpecialistBroughtInIsTold) {
    using testing_support::call;
    auto model = std::make_shared<ScriptedStreamingProvider>();
    model->stream({{OutputToolCallCompleted{call("d1", "delegate_to_specialist",
                                                 R"({"specialist":"delivery","task":"plan"})")},
                    OutputDone{}},
                   {},
                   nullptr});
    model->stream(
        {{OutputToolCallCompleted{call("r1", "read_channel", R"({"limit":2})")}, OutputDone{}},
         {},
         nullptr});
    model->stream({{OutputText{"Paint the north wall."}, OutputDone{}}, {}, nullptr});
    model->stream({{OutputText{"The purple one it is."}, OutputDone{}}, {}, nullptr});
    ProviderAgentReplyRoad road(model, nullptr);
    AgentReplyRequest request;
    request.message.text = "Which wall?";
    request.channelID = pod();
    request.responder.id = ChiefOfStaffIdentity::stableID();  // the coordinator, who delegates
    request.responder.name = "Soline";
    request.responder.isAgent = true;
    request.policy = qaPolicy();
    RecordingWriter writer;
    road.respond(request, writer, {});

    EXPECT_EQ(writer.text(), "Paint the north wall.The purple one it is.");
    const std::vector<std::string> expected{
        "brought in:Delivery Agent", "text:Paint the north wall.", "text:The purple one it is."};
    EXPECT_EQ(writer.calls, expected);
}

}  // namespace
}  // namespace velnor::testing_workspace
