// The provider clients over real HTTP against loopback fixture servers that stream each vendor's
// wire form: slow chunks, cut connections, error events, Retry-After and malformed lines.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/services/providers/kimi/kimi_agent_provider.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/relay/inference_relay_provider.h"
#include "core/services/providers/self_hosted/self_host_provider.h"
#include "tests/core/services/providers/provider_fakes.h"
#include "tests/core/services/providers/stream_test_support.h"
#include "tests/support/chat_completion_chunks.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing::RecordingSleeper;

const TenantID<WorkspaceScope> kWorkspace{
    Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")};

// A transport per test, destroyed before its server so no idle keep-alive connection holds the
// server's shutdown.
std::shared_ptr<HttpTransport> curl() {
    return std::make_shared<CurlHttpTransport>();
}

// Items handed over from a producer thread, waited for by the test.
class ItemQueue {
  public:
    void push(StreamOutput item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        changed_.notify_all();
    }
    void finish(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        finished_ = true;
        error_ = error;
        changed_.notify_all();
    }
    bool waitForCount(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return items_.size() >= count || finished_; }) &&
               items_.size() >= count;
    }
    bool waitForEnd() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return finished_; });
    }
    Items items() {
        std::lock_guard lock(mutex_);
        return {items_.begin(), items_.end()};
    }
    std::exception_ptr error() {
        std::lock_guard lock(mutex_);
        return error_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<StreamOutput> items_;
    bool finished_ = false;
    std::exception_ptr error_;
};

std::string describe(std::exception_ptr error) {
    if (!error)
        return "<none>";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::shared_ptr<testing::FakeTokens> userTokens() {
    auto tokens = std::make_shared<testing::FakeTokens>();
    tokens->current = "user-token";
    return tokens;
}

struct RelayFixture {
    FixtureHttpServer server;
    RecordingSleeper sleeper;
    std::shared_ptr<testing::FakeTokens> tokens = userTokens();
    InferenceRelayProvider provider{
        InferenceRelayConfig{server.url("/functions/v1"), kWorkspace, tokens},
        makeStreamTransport(curl()), sleeper};

    // Runs one stream on a worker; items arrive in the queue as the client decodes them.
    std::jthread start(ItemQueue& queue) {
        return std::jthread([this, &queue](std::stop_token stop) {
            try {
                provider.produceCompletionStream(
                    {AgentMessage::user("plan monday")}, {{"web_search", "Search", "{}"}},
                    KimiAgentConfig{}, [&](StreamOutput item) { queue.push(std::move(item)); },
                    stop);
                queue.finish(nullptr);
            } catch (...) {
                queue.finish(std::current_exception());
            }
        });
    }
};

constexpr const char* kRelayPath = "/functions/v1/inference/stream";

// A refusal of the user's token ends the stream after its one request: the token is neither
// refreshed nor sent again.
TEST(InferenceRelayOverHttp, A401Or403EndsTheStreamAfterOneRequest) {
    for (const int status : {401, 403}) {
        RelayFixture relay;
        relay.server.onSequence(
            "POST", kRelayPath,
            {FixtureResponse::json(status, Json{{"error", "expired"}}),
             FixtureResponse::sse({R"({"type":"text","text":"ok"})", R"({"type":"done"})"})});
        std::optional<KimiServiceError> error;
        try {
            relay.provider.generateReply("s", {});
        } catch (const KimiServiceError& e) {
            error = e;
        }
        EXPECT_EQ(error, KimiServiceError::http(status, R"({"error":"expired"})")) << status;
        EXPECT_EQ(relay.server.requests().size(), 1u) << status;
        EXPECT_EQ(relay.tokens->currentCalls, 1) << status;
        EXPECT_EQ(relay.tokens->refreshCalls, 0) << status;
    }
}

TEST(InferenceRelayOverHttp, TextReachesTheConsumerChunkByChunk) {
    RelayFixture relay;
    auto gate = std::make_shared<FixtureGate>();
    relay.server.on(
        "POST", kRelayPath,
        FixtureResponse::stream(
            {"event: text\ndata: {\"delta\":\"Here \"}\n\n",
             ": keepalive\n\ndata: {\"type\":\"text\",\"text\":\"is the plan\"}\n\n",
             "data: "
             "{\"type\":\"usage\",\"usage\":{\"promptTokens\":120,\"completionTokens\":30}}\n\n",
             "data: {\"type\":\"done\"}\n\n"})
            .gatedBy(gate));
    ItemQueue queue;
    auto worker = relay.start(queue);
    gate->release();
    ASSERT_TRUE(queue.waitForCount(1));  // the first text arrives while the rest is held back
    EXPECT_EQ(queue.items(), Items{text("Here ")});
    gate->release();
    ASSERT_TRUE(queue.waitForCount(2));
    gate->open();
    ASSERT_TRUE(queue.waitForEnd());
    EXPECT_EQ(describe(queue.error()), "<none>");
    EXPECT_EQ(queue.items(),
              (Items{text("Here "), text("is the plan"), usage(120, 30, 150), done()}));
    EXPECT_EQ(relay.provider.reportedUsage(), (AgentReplyUsage{120, 30}));

    auto request = relay.server.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer user-token");
    EXPECT_EQ(request.header("X-Velnor-Workspace-ID"), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(request.header("Accept"), "text/event-stream");
    EXPECT_EQ(request.json()["workspaceId"], "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(request.json()["tools"][0]["function"]["name"], "web_search");
}

TEST(InferenceRelayOverHttp, FramesSplitAcrossChunksAndMalformedLines) {
    RelayFixture relay;
    relay.server.on(
        "POST", kRelayPath,
        FixtureResponse::stream(
            {"data: {\"type\":\"te", "xt\",\"text\":\"caf\xC3", "\xA9\"}\r\n\r\n",
             "garbage without colon\n\ndata: [1,2]\n\ndata: {oops\n\n",
             "data: "
             "{\"type\":\"tool_call\",\"id\":\"c1\",\"name\":\"send_email\",\"arguments\":{}}\n\n",
             "data: "
             "{\"type\":\"tool_call\",\"id\":\"c1\",\"name\":\"send_email\",\"arguments\":{}}\n\n",
             "data: [DONE]\n\n"}));
    ItemQueue queue;
    auto worker = relay.start(queue);
    ASSERT_TRUE(queue.waitForEnd());
    EXPECT_EQ(describe(queue.error()), "<none>");
    EXPECT_EQ(queue.items(),
              (Items{text("caf\xC3\xA9"), completed("c1", "send_email", "{}"), done()}));
}

TEST(InferenceRelayOverHttp, CutConnectionAndErrorEventEndWithErrors) {
    {
        RelayFixture relay;
        relay.server.on("POST", kRelayPath,
                        FixtureResponse::sse({R"({"type":"text","text":"partial"})",
                                              R"({"type":"text","text":"lost"})"})
                            .cutAfterChunks(1));
        ItemQueue queue;
        auto worker = relay.start(queue);
        ASSERT_TRUE(queue.waitForEnd());
        EXPECT_EQ(queue.items(), Items{text("partial")});
        EXPECT_THROW(std::rethrow_exception(queue.error()), HttpError);
    }
    {
        // The stream ends at the chunk of the error event: what the relay sends later is not
        // read.
        RelayFixture relay;
        auto gate = std::make_shared<FixtureGate>();
        relay.server.on(
            "POST", kRelayPath,
            FixtureResponse::stream(
                {"data: {\"type\":\"text\",\"text\":\"Hi\"}\n\n",
                 "data: {\"type\":\"error\",\"error\":{\"code\":\"upstream_unavailable\","
                 "\"message\":\"model down\"}}\n\n",
                 "data: {\"type\":\"text\",\"text\":\"never\"}\n\n"})
                .gatedBy(gate));
        ItemQueue queue;
        auto worker = relay.start(queue);
        gate->release();
        ASSERT_TRUE(queue.waitForCount(1));
        gate->release();
        ASSERT_TRUE(queue.waitForEnd());
        gate->open();
        EXPECT_EQ(queue.items(), Items{text("Hi")});
        EXPECT_EQ(describe(queue.error()), "Kimi API error 200: upstream_unavailable: model down");
    }
    {
        RelayFixture relay;
        relay.server.on("POST", kRelayPath,
                        FixtureResponse::sse({R"({"type":"text","text":"no end"})"}));
        ItemQueue queue;
        auto worker = relay.start(queue);
        ASSERT_TRUE(queue.waitForEnd());
        EXPECT_EQ(describe(queue.error()),
                  "Kimi decode error: inference relay stream ended before a terminal event");
    }
}

TEST(InferenceRelayOverHttp, RefusalsRetryAfterTheRequestedWait) {
    RelayFixture relay;
    relay.server.onSequence(
        "POST", kRelayPath,
        {FixtureResponse::json(429, {{"error", "busy"}}).retryAfter("1.5"),
         FixtureResponse::json(503, {{"error", {{"retryAfterSeconds", 3}}}}),
         FixtureResponse::sse({R"({"type":"text","text":"ok"})", R"({"type":"done"})"})});
    ItemQueue queue;
    auto worker = relay.start(queue);
    ASSERT_TRUE(queue.waitForEnd());
    EXPECT_EQ(describe(queue.error()), "<none>");
    EXPECT_EQ(relay.sleeper.waits(), (std::vector<std::chrono::milliseconds>{1500ms, 3000ms}));
    EXPECT_EQ(relay.server.requestCount(), 3u);

    RelayFixture refused;
    refused.server.on("POST", kRelayPath, FixtureResponse::json(401, {{"error", "expired"}}));
    ItemQueue second;
    auto worker2 = refused.start(second);
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_EQ(describe(second.error()), R"(Kimi API error 401: {"error":"expired"})");
    // A 401 is no status retry: no wait and no second request.
    EXPECT_TRUE(refused.sleeper.waits().empty());
    EXPECT_EQ(refused.server.requestCount(), 1u);
}

TEST(InferenceRelayOverHttp, ConsumerEndingTheStreamStopsTheWork) {
    RelayFixture relay;
    auto gate = std::make_shared<FixtureGate>();
    relay.server.on("POST", kRelayPath,
                    FixtureResponse::sse(
                        {R"({"type":"text","text":"first"})", R"({"type":"text","text":"second"})"})
                        .gatedBy(gate));
    ItemQueue queue;
    auto worker = relay.start(queue);
    gate->release();
    ASSERT_TRUE(queue.waitForCount(1));
    worker.request_stop();
    ASSERT_TRUE(queue.waitForEnd());
    EXPECT_THROW(std::rethrow_exception(queue.error()), CancelledError);
    EXPECT_EQ(queue.items(), Items{text("first")});
    EXPECT_EQ(relay.server.requestCount(), 1u);
}

TEST(AnthropicOverHttp, CompletionRetriesAndStreamEndings) {
    FixtureHttpServer server;
    RecordingSleeper sleeper;
    auto http = curl();
    auto settings = *AnthropicSettings::fromEnvironment(std::string("sk-ant-test"),
                                                        {{"ANTHROPIC_BASE_URL", server.baseUrl()}});
    AnthropicProvider provider(settings, makeDataTransport(http), makeStreamTransport(http),
                               sleeper);

    server.onSequence(
        "POST", "/v1/messages",
        {FixtureResponse::json(529, {{"type", "error"}}).retryAfter("2"),
         FixtureResponse::json(200, {{"content", {{{"type", "text"}, {"text", "Hello"}}}},
                                     {"usage", {{"input_tokens", 5}, {"output_tokens", 1}}}})});
    auto [message, usage] = provider.completion({AgentMessage::user("hi")}, {}, {}, {});
    EXPECT_EQ(message.content, "Hello");
    EXPECT_EQ(sleeper.waits(), std::vector<std::chrono::milliseconds>{2000ms});
    EXPECT_EQ(server.lastRequest().header("x-api-key"), "sk-ant-test");
    EXPECT_EQ(server.lastRequest().header("anthropic-version"), "2023-06-01");

    const std::vector<std::string> events{
        "event: message_start\ndata: "
        "{\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":9}}}\n\n",
        "event: content_block_start\ndata: "
        "{\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"tool_use\","
        "\"id\":\"toolu_1\",\"name\":\"web_search\"}}\n\n",
        "event: content_block_delta\ndata: "
        "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"input_json_delta\","
        "\"partial_json\":\"{\\\"q\\\": 1}\"}}\n\n",
        "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":0}\n\n",
        "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n"};
    server.on("POST", "/v1/messages", FixtureResponse::stream(events));
    Items items;
    provider.produceCompletionStream({AgentMessage::user("hi")}, {}, {},
                                     [&](StreamOutput i) { items.push_back(i); }, {});
    EXPECT_EQ(items, (Items{started("toolu_1", "web_search"),
                            completed("toolu_1", "web_search", R"({"q":1})"), done()}));
    EXPECT_EQ(server.lastRequest().json()["stream"], true);

    server.on("POST", "/v1/messages", FixtureResponse::stream(events).cutAfterChunks(2));
    items.clear();
    EXPECT_THROW(provider.produceCompletionStream({AgentMessage::user("hi")}, {}, {},
                                                  [&](StreamOutput i) { items.push_back(i); }, {}),
                 HttpError);
    EXPECT_EQ(items, Items{started("toolu_1", "web_search")});

    server.on("POST", "/v1/messages",
              FixtureResponse::stream({"event: content_block_delta\ndata: "
                                       "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{"
                                       "\"type\":\"text_delta\",\"text\":\"Hi\"}}\n\n",
                                       "event: error\ndata: "
                                       "{\"type\":\"error\",\"error\":{\"type\":\"overloaded_"
                                       "error\",\"message\":\"Overloaded\"}}\n\n"}));
    std::string reply;
    try {
        provider.produceReply("sys", {}, [&](std::string t) { reply += t; }, {});
        ADD_FAILURE() << "an interrupted reply must fail";
    } catch (const KimiServiceError& e) {
        EXPECT_EQ(e, KimiServiceError::http(200, "overloaded_error: Overloaded"));
    }
    EXPECT_EQ(reply, "Hi");
}

TEST(OpenAIOverHttp, ResponsesStreamAndChatReply) {
    FixtureHttpServer server;
    RecordingSleeper sleeper;
    auto http = curl();
    auto settings = *OpenAISettings::fromEnvironment(std::string("sk-test"),
                                                     {{"OPENAI_BASE_URL", server.url("/v1")}});
    OpenAIProvider provider(settings, makeDataTransport(http), makeStreamTransport(http), sleeper);

    server.on(
        "POST", "/v1/responses",
        FixtureResponse::stream(
            {"event: response.output_text.delta\ndata: "
             "{\"type\":\"response.output_text.delta\",\"output_index\":0,\"delta\":\"Hel\"}\n\n",
             "event: response.output_text.delta\ndata: "
             "{\"type\":\"response.output_text.delta\",\"output_index\":0,\"delta\":\"lo\"}\n\n",
             "event: response.completed\ndata: "
             "{\"type\":\"response.completed\",\"response\":{\"usage\":{\"input_tokens\":4,"
             "\"output_tokens\":2}}}\n\n"}));
    Items items;
    provider.produceCompletionStream({AgentMessage::user("hi")}, {}, {},
                                     [&](StreamOutput i) { items.push_back(i); }, {});
    EXPECT_EQ(items, (Items{text("Hel"), text("lo"), usage(4, 2, 6), done()}));
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer sk-test");

    {
        // A 2,000-character error line, its two halves sent apart: the line is kept whole (the
        // cap is checked before each line is appended), and what follows it is dropped.
        const std::string line = R"({"error":{"message":")" + std::string(1976, 'x') + R"("}})";
        ASSERT_EQ(line.size(), 2000u);
        auto gate = std::make_shared<FixtureGate>();
        auto refused =
            FixtureResponse::stream({line.substr(0, 1000), line.substr(1000) + "\n", "more\n"},
                                    "application/json")
                .gatedBy(gate);
        refused.status = 401;
        server.on("POST", "/v1/responses", refused);
        std::optional<KimiServiceError> error;
        std::jthread reading([&] {
            try {
                provider.produceCompletionStream({AgentMessage::user("hi")}, {}, {},
                                                 [](StreamOutput) {}, {});
            } catch (const KimiServiceError& e) {
                error = e;
            }
        });
        gate->release();
        ASSERT_TRUE(gate->waitForArrivals(2));
        gate->open();
        reading.join();
        EXPECT_EQ(error, KimiServiceError::http(401, line + "\n"));
    }

    server.on(
        "POST", "/v1/chat/completions",
        FixtureResponse::stream(
            {"data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\r\n\r\n",
             ": comment\n\ndata:\n\ndata: {\"choices\":[{\"delta\":{\"content\":\"Hi\"}}]}\n\n",
             "data: [DONE]\n\ndata: {\"choices\":[{\"delta\":{\"content\":\"never\"}}]}\n\n"}));
    EXPECT_EQ(provider.generateReply("sys", {{"user", "hello"}}), "Hi");
    EXPECT_EQ(server.lastRequest().json()["stream_options"]["include_usage"], true);

    server.on(
        "POST", "/v1/chat/completions",
        FixtureResponse::stream({"data: {\"choices\":[{\"delta\":{\"content\":\"Hi\"}}]}\n\n"})
            .cutAfterChunks(1));
    EXPECT_THROW(provider.generateReply("sys", {}), HttpError);
}

TEST(KimiOverHttp, EventStreamWithRetryAndReply) {
    FixtureHttpServer server;
    RecordingSleeper sleeper;
    auto http = curl();
    auto provider = *KimiAgentProvider::make(std::string("mk"), makeDataTransport(http),
                                             makeStreamTransport(http), sleeper);
    KimiAgentConfig config;
    config.baseURL = server.url("/v1");
    server.onSequence(
        "POST", "/v1/chat/completions",
        {FixtureResponse::json(500, {{"error", "x"}}),
         FixtureResponse::stream(
             {"data: "
              "{\"choices\":[{\"delta\":{\"reasoning_content\":\"hm\",\"content\":\"Hi\"}}]}\n\n",
              "data: "
              "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"c\",\"function\":{"
              "\"name\":\"s\",\"arguments\":\"{}\"}}]},\"finish_reason\":\"tool_calls\"}]}\n\n",
              "data: [DONE]\n\n"})});
    std::vector<AgentEvent> events;
    provider.produceEvents({AgentMessage::user("hi")}, {}, config,
                           [&](AgentEvent e) { events.push_back(e); }, {});
    EXPECT_EQ(events, (std::vector<AgentEvent>{AgentEventReasoning{"hm"}, AgentEventText{"Hi"},
                                               AgentEventToolCall{AgentToolCall{"c", "s", "{}"}},
                                               AgentEventFinished{"tool_calls"}}));
    EXPECT_EQ(sleeper.waits(), std::vector<std::chrono::milliseconds>{2000ms});
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer mk");

    auto shared = std::make_shared<KimiAgentProvider>(provider);
    auto channel = streamEvents(shared, {AgentMessage::user("again")}, {}, config);
    std::size_t count = 0;
    while (channel.next())
        ++count;
    EXPECT_EQ(count, 4u);

    provider.endpoint = server.url("/v1/chat/completions");
    server.on("POST", "/v1/chat/completions",
              FixtureResponse::sse({R"({"choices":[{"delta":{"content":"Kimi"}}]})", "[DONE]"}));
    EXPECT_EQ(provider.generateReply("s", {}), "Kimi");
}

// A recorded stream of a declined request, whose deltas carry only "refusal": its words come out
// as the answer's text, then the finish.
TEST(KimiOverHttp, ARefusalStreamIsTheAnswersText) {
    FixtureHttpServer server;
    RecordingSleeper sleeper;
    auto http = curl();
    auto provider = *KimiAgentProvider::make(std::string("mk"), makeDataTransport(http),
                                             makeStreamTransport(http), sleeper);
    KimiAgentConfig config;
    config.baseURL = server.url("/v1");
    server.on("POST", "/v1/chat/completions", FixtureResponse::sse(chatCompletionRefusalStream()));
    std::string said;
    std::vector<AgentEvent> ends;
    provider.produceEvents({AgentMessage::user("hi")}, {}, config,
                           [&](AgentEvent e) {
                               if (const auto* text = std::get_if<AgentEventText>(&e))
                                   said += text->text;
                               else
                                   ends.push_back(std::move(e));
                           },
                           {});
    EXPECT_EQ(said, kRefusalText);
    EXPECT_EQ(ends, std::vector<AgentEvent>{AgentEventFinished{"stop"}});
}

TEST(SelfHostOverHttp, OneAttemptOverLoopback) {
    FixtureHttpServer server;
    auto settings =
        *SelfHostSettings::fromEnvironment({{"VELNOR_SELFHOST_ENDPOINT", server.url("/v1")},
                                            {"VELNOR_SELFHOST_TOKEN", "local-token"}});
    SelfHostProvider provider(settings, makeDataTransport(curl()));
    server.onSequence(
        "POST", "/v1/chat/completions",
        {FixtureResponse::json(503, {{"error", "warming up"}}),
         FixtureResponse::json(200, {{"choices", {{{"message", {{"content", "ready"}}}}}}})});
    EXPECT_THROW(provider.completion({AgentMessage::user("hi")}, {}, {}, {}), KimiServiceError);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(provider.generateReply("s", {}), "ready");
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer local-token");
    EXPECT_EQ(server.lastRequest().json()["model"], "moonshotai/Kimi-K2-Instruct");
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

TEST(InferenceRelayOverHttp, ChannelStreamsAndTheConsumerCancels) {
    FixtureHttpServer server;
    RecordingSleeper sleeper;
    auto http = curl();
    auto provider = std::make_shared<InferenceRelayProvider>(
        InferenceRelayConfig{server.url("/functions/v1"), kWorkspace, userTokens()},
        makeStreamTransport(http), sleeper);
    auto gate = std::make_shared<FixtureGate>();
    server.on("POST", kRelayPath,
              FixtureResponse::sse({R"({"type":"text","text":"one"})",
                                    R"({"type":"text","text":"two"})", R"({"type":"done"})"})
                  .gatedBy(gate));
    {
        auto stream = streamCompletion(provider, {AgentMessage::user("hi")}, {}, KimiAgentConfig{});
        gate->release();
        EXPECT_EQ(stream.next(), std::optional<StreamOutput>(text("one")));
        stream.cancel();
        EXPECT_EQ(stream.next(), std::nullopt);
    }  // releasing the stream waits for its worker, which has stopped
    EXPECT_EQ(server.requestCount(), 1u);

    gate->open();
    auto reply = streamReply(provider, "sys", {});
    std::string text;
    while (auto chunk = reply.next())
        text += *chunk;
    EXPECT_EQ(text, "onetwo");
}

}  // namespace
}  // namespace velnor

#include "core/services/providers/agent_provider_factory.h"

namespace velnor {
namespace {

TEST(AgentProviderFactoryOverHttp, ProductionRelayFromTheBuiltInURL) {
    FixtureHttpServer server;
    RecordingSleeper sleeper;
    auto http = curl();
    server.on("POST", kRelayPath,
              FixtureResponse::sse(
                  {R"({"type":"text","text":"Good "})", R"({"type":"text","text":"morning"})",
                   R"({"type":"usage","usage":{"promptTokens":7,"completionTokens":2}})",
                   R"({"type":"done"})"}));
    AgentProviderFactory::Inputs inputs;
    inputs.environment = {{"VELNOR_INFERENCE_RELAY_URL", "https://ignored-in-production.example"},
                          {"OPENAI_API_KEY", "sk-unused"}};
    inputs.policy = EnvironmentPolicy{{RuntimeDataMode::Kind::production, "prod"}, true};
    inputs.relayWorkspaceID = kWorkspace;
    inputs.relayAccessTokenProvider = userTokens();
    inputs.infoDictionary = InfoDictionary();
    inputs.infoDictionary->set("VelnorInferenceRelayURL", server.url("/functions/v1"));
    inputs.transports = ProviderTransports::over(http, sleeper);

    auto provider = AgentProviderFactory::resolve(inputs);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->generateReply("You are helpful.", {{"user", "hi"}}), "Good morning");
    EXPECT_EQ(provider->reportedUsage(), (AgentReplyUsage{7, 2}));
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer user-token");
    EXPECT_EQ(server.lastRequest().json()["reasoningEffort"], "low");
}

// A whole answer is read only as far as a kept answer can need: one past the bound fails as too
// large (the 10 MB answer of one line is never held), one within it is read.
TEST(SelfHostOverHttp, AWholeAnswerIsReadOnlyUpToItsBound) {
    FixtureHttpServer server;
    auto settings =
        *SelfHostSettings::fromEnvironment({{"VELNOR_SELFHOST_ENDPOINT", server.url("/v1")}});
    SelfHostProvider provider(settings, makeDataTransport(curl()));
    const auto answer = [](std::size_t characters) {
        return FixtureResponse::json(
            200, {{"choices", {{{"message", {{"content", std::string(characters, 'x')}}}}}}});
    };
    server.onSequence("POST", "/v1/chat/completions",
                      {answer(10'485'760), answer(ProviderRequest::kMaxWholeAnswerBytes - 100)});
    try {
        provider.completion({AgentMessage::user("hi")}, {}, {}, {});
        ADD_FAILURE() << "a 10 MB answer was read whole";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::tooLarge);
    }
    const auto [message, usage] = provider.completion({AgentMessage::user("hi")}, {}, {}, {});
    EXPECT_EQ(message.content->size(), ProviderRequest::kMaxWholeAnswerBytes - 100);
}

}  // namespace
}  // namespace velnor
