// The vendor clients over scripted exchanges: retries and waits, stream endings, errors.
#include <gtest/gtest.h>

#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/services/providers/kimi/kimi_agent_provider.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/self_hosted/self_host_provider.h"
#include "tests/core/services/providers/error_capture.h"
#include "tests/core/services/providers/provider_fakes.h"
#include "tests/core/services/providers/stream_test_support.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing::captureError;
using testing::json;
using testing::RecordingSleeper;
using testing::ScriptedReply;
using testing::ScriptedServer;
using testing::sse;

const std::vector<AgentMessage> kMessages{AgentMessage::user("hi")};
const std::string kAnthropicOk = R"({"content":[{"type":"text","text":"ok"}]})";

// The fields a made provider keeps as it was built.
template <typename Provider>
concept KeyAssignable = requires(Provider provider) {
    provider.apiKey = std::string();
};
template <typename Provider>
concept ModelAssignable = requires(Provider provider) {
    provider.model = std::string();
};
template <typename Provider>
concept BaseURLAssignable = requires(Provider provider) {
    provider.baseURL = std::string();
};

TEST(StatusRetry, WaitsAndAttempts) {
    struct Case {
        const char* name;
        std::vector<ScriptedReply> replies;
        std::int64_t maxRetries;
        std::vector<std::chrono::milliseconds> waits;
        std::size_t requests;
        std::optional<int> failure;
    };
    const Case cases[] = {
        {"retry-after fraction",
         {json(503, "", {{"retry-after", "0.5"}}), json(200, kAnthropicOk)},
         2,
         {500ms},
         2,
         {}},
        {"http date falls back to backoff",
         {json(429, "busy", {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}})},
         2,
         {2000ms, 4000ms},
         3,
         429},
        {"400 is not retried", {json(400, "bad")}, 2, {}, 1, 400},
        {"no retries", {json(500, "down")}, 0, {}, 1, 500},
        {"negative retry-after ignored",
         {json(503, "", {{"Retry-After", "-3"}}), json(200, kAnthropicOk)},
         2,
         {2000ms},
         2,
         {}},
        {"waits capped at the request timeout",
         {json(429, "", {{"Retry-After", "100"}}), json(429, "", {{"Retry-After", "30"}})},
         2,
         {100000ms},
         2,
         429},
        {"one wait beyond the timeout", {json(429, "", {{"Retry-After", "150"}})}, 2, {}, 1, 429},
    };
    for (const auto& c : cases) {
        ScriptedServer server(c.replies);
        RecordingSleeper sleeper;
        auto settings = *AnthropicSettings::fromEnvironment(std::string("key"), {});
        settings.maxRetries = c.maxRetries;
        AnthropicProvider provider(settings, server.dataTransport(), server.streamTransport(),
                                   sleeper);
        if (c.failure) {
            auto error = captureError([&] { provider.completion(kMessages, {}, {}, {}); });
            EXPECT_EQ(error.status(), *c.failure) << c.name;
        } else {
            EXPECT_EQ(provider.completion(kMessages, {}, {}, {}).first.content, "ok") << c.name;
        }
        EXPECT_EQ(sleeper.waits(), c.waits) << c.name;
        EXPECT_EQ(server.requests().size(), c.requests) << c.name;
    }
}

TEST(StatusRetry, InvalidUtf8BodyIsEmpty) {
    ScriptedServer server({json(500, "\xFF\xFE")});
    RecordingSleeper sleeper;
    AnthropicProvider provider(*AnthropicSettings::fromEnvironment(std::string("k"), {}),
                               server.dataTransport(), server.streamTransport(), sleeper);
    EXPECT_EQ(captureError([&] { provider.completion(kMessages, {}, {}, {}); }),
              KimiServiceError::http(500, ""));
}

TEST(AnthropicProvider, RequestHeadersAndBody) {
    ScriptedServer server({json(200, kAnthropicOk)});
    RecordingSleeper sleeper;
    AnthropicProvider provider(*AnthropicSettings::fromEnvironment(std::string("sk-ant-x"), {}),
                               server.dataTransport(), server.streamTransport(), sleeper);
    provider.completion(kMessages, {}, {}, {});
    auto request = server.requests().at(0);
    EXPECT_EQ(request.url, "https://api.anthropic.com/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant-x");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.timeout, 120s);
    EXPECT_EQ(nlohmann::json::parse(request.body)["model"], "claude-opus-4-8");
}

// Every field but the key may be changed once the provider is made: the next completion is
// built from the changed fields and goes through the replaced exchange.
TEST(AnthropicProvider, EveryFieldButTheKeyChangesAfterConstruction) {
    static_assert(!KeyAssignable<AnthropicProvider>);
    RecordingSleeper sleeper;
    ScriptedServer built({json(200, kAnthropicOk)});
    ScriptedServer replaced({json(503, "busy")});
    AnthropicProvider provider(*AnthropicSettings::fromEnvironment(std::string("sk-ant"), {}),
                               built.dataTransport(), built.streamTransport(), sleeper);
    provider.model = "claude-haiku-9";
    provider.baseURL = "https://anthropic.example/api";
    provider.maxTokens = 77;
    provider.version = "2099-01-01";
    provider.maxRetries = 0;
    provider.transport = replaced.dataTransport();
    EXPECT_EQ(captureError([&] { provider.completion(kMessages, {}, {}, {}); }),
              KimiServiceError::http(503, "busy"));
    EXPECT_TRUE(built.requests().empty());
    EXPECT_TRUE(sleeper.waits().empty());
    ASSERT_EQ(replaced.requests().size(), 1u);
    const auto request = replaced.requests()[0];
    EXPECT_EQ(request.url, "https://anthropic.example/api/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant");
    EXPECT_EQ(request.header("anthropic-version"), "2099-01-01");
    const auto body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body["model"], "claude-haiku-9");
    EXPECT_EQ(body["max_tokens"], 77);
    EXPECT_EQ(provider.apiKey(), "sk-ant");
}

std::vector<std::string> anthropicLines(bool stop) {
    std::vector<std::string> lines{
        "event: message_start",
        R"(data: {"type":"message_start","message":{"usage":{"input_tokens":3}}})",
        "",
        ": comment",
        R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})",
        "",
        R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"lo"}})",
        ""};
    if (stop)
        lines.push_back(R"(data: {"type":"message_stop"})");
    return lines;
}

TEST(AnthropicProvider, StreamEndings) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        Items items;
        std::optional<KimiServiceError> error;
    };
    auto cut = sse(anthropicLines(false));
    cut.cutAfterChunks = true;
    auto withError = sse(
        {R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})",
         R"(data: {"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"});
    auto longError = sse(std::vector<std::string>(20, std::string(100, 'e')), 401);
    const Case cases[] = {
        {"whole", sse(anthropicLines(true)), {text("Hel"), text("lo"), done()}, std::nullopt},
        {"ended before message_stop",
         sse(anthropicLines(false)),
         {text("Hel"), text("lo")},
         KimiServiceError::decode("Anthropic stream ended before message_stop")},
        // The connection's own failure is what is reported, not a stream that merely ended.
        {"connection cut before message_stop",
         cut,
         {text("Hel"), text("lo")},
         KimiServiceError::transport("connection reset by peer")},
        {"error event",
         withError,
         {text("Hel")},
         KimiServiceError::http(200, "overloaded_error: Overloaded")},
        {"error status body capped",
         longError,
         {},
         KimiServiceError::http(401, std::string(600, 'e'))},
    };
    for (const auto& c : cases) {
        ScriptedServer server({c.reply});
        RecordingSleeper sleeper;
        AnthropicProvider provider(*AnthropicSettings::fromEnvironment(std::string("k"), {}),
                                   server.dataTransport(), server.streamTransport(), sleeper);
        Items items;
        std::optional<KimiServiceError> error;
        try {
            provider.produceCompletionStream(kMessages, {}, {},
                                             [&](StreamOutput i) { items.push_back(i); }, {});
        } catch (const KimiServiceError& e) {
            error = e;
        } catch (const std::exception& e) {
            error = KimiServiceError::transport(e.what());
        }
        EXPECT_EQ(items, c.items) << c.name;
        if (c.error) {
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(*error, *c.error) << c.name;
        } else {
            EXPECT_FALSE(error) << c.name << ": " << error->what();
        }
    }
}

TEST(AnthropicProvider, ReplyStreamFailsWhenCutOrInterrupted) {
    auto run = [](ScriptedReply reply, std::string& text) -> std::optional<std::string> {
        ScriptedServer server({std::move(reply)});
        RecordingSleeper sleeper;
        AnthropicProvider provider(*AnthropicSettings::fromEnvironment(std::string("k"), {}),
                                   server.dataTransport(), server.streamTransport(), sleeper);
        try {
            provider.produceReply("sys", {{"ASSISTANT", "earlier"}},
                                  [&](std::string t) { text += t; }, {});
        } catch (const std::exception& e) {
            return e.what();
        }
        return std::nullopt;
    };
    std::string text;
    EXPECT_EQ(run(sse(anthropicLines(true)), text), std::nullopt);
    EXPECT_EQ(text, "Hello");
    text.clear();
    EXPECT_EQ(run(sse(anthropicLines(false)), text),
              "Kimi decode error: Anthropic stream ended before message_stop");
    EXPECT_EQ(text, "Hello");  // what arrived stays delivered
    text.clear();
    auto interrupted = anthropicLines(false);
    interrupted.push_back(
        R"(data: {"type":"error","error":{"type":"api_error","message":"boom"}})");
    EXPECT_EQ(run(sse(interrupted), text), "Kimi API error 200: api_error: boom");
}

TEST(OpenAIProvider, ResponsesStreamAndReplay) {
    auto settings = *OpenAISettings::fromEnvironment(std::string("sk-x"), {});
    RecordingSleeper sleeper;
    {
        auto cut = sse({"data: {\"type\":\"response.output_text.delta\",\"delta\":\"Hi\"}", ""});
        ScriptedServer server({cut});
        OpenAIProvider provider(settings, server.dataTransport(), server.streamTransport(),
                                sleeper);
        Items items;
        auto error = captureError([&] {
            provider.produceCompletionStream(kMessages, {}, {},
                                             [&](StreamOutput i) { items.push_back(i); }, {});
        });
        EXPECT_EQ(items, Items{text("Hi")});
        EXPECT_EQ(error, KimiServiceError::decode(
                             "OpenAI /v1/responses stream ended before a terminal response event"));
        auto body = nlohmann::json::parse(server.requests().at(0).body);
        EXPECT_EQ(body["stream"], true);
        EXPECT_EQ(server.requests().at(0).url, "https://api.openai.com/v1/responses");
        EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer sk-x");
    }
    {
        ScriptedServer server({sse(
            {"data: {\"type\":\"error\",\"code\":\"server_error\",\"message\":\"oops\"}", ""})});
        OpenAIProvider provider(settings, server.dataTransport(), server.streamTransport(),
                                sleeper);
        EXPECT_EQ(captureError([&] {
                      provider.produceCompletionStream(kMessages, {}, {}, [](StreamOutput) {}, {});
                  }),
                  KimiServiceError::http(200, "server_error: oops"));
    }
    {
        // Events delivered together: the later error's text is the one reported.
        ScriptedReply reply;
        reply.chunks = {
            "data: {\"type\":\"error\",\"code\":\"server_error\",\"message\":\"first\"}\n\n"
            "data: {\"type\":\"error\",\"code\":\"server_error\",\"message\":\"last\"}\n\n"};
        ScriptedServer server({reply});
        OpenAIProvider provider(settings, server.dataTransport(), server.streamTransport(),
                                sleeper);
        EXPECT_EQ(captureError([&] {
                      provider.produceCompletionStream(kMessages, {}, {}, [](StreamOutput) {}, {});
                  }),
                  KimiServiceError::http(200, "server_error: last"));
    }
    {
        // Cut short at the output limit after some text: the text is the answer.
        ScriptedServer server(
            {sse({"data: {\"type\":\"response.output_text.delta\",\"delta\":\"Hi\"}", "",
                  "data: {\"type\":\"response.incomplete\",\"response\":{\"status\":\"incomplete\","
                  "\"incomplete_details\":{\"reason\":\"max_output_tokens\"}}}",
                  ""})});
        OpenAIProvider provider(settings, server.dataTransport(), server.streamTransport(),
                                sleeper);
        Items items;
        EXPECT_NO_THROW(provider.produceCompletionStream(
            kMessages, {}, {}, [&](StreamOutput i) { items.push_back(i); }, {}));
        EXPECT_EQ(items, (Items{text("Hi"), done()}));
    }
    {
        settings.reasoningEffort = "none";
        ScriptedServer server({json(200, R"({"choices":[{"message":{"content":"","tool_calls":[
            {"id":"a","function":{"name":"x"}},{"id":"b","function":{"name":"y","arguments":"{}"}}]}}]})")});
        OpenAIProvider provider(settings, server.dataTransport(), server.streamTransport(),
                                sleeper);
        Items items;
        provider.produceCompletionStream(kMessages, {}, {},
                                         [&](StreamOutput i) { items.push_back(i); }, {});
        EXPECT_EQ(items, (Items{completed("a", "x", "{}"), completed("b", "y", "{}"), done()}));
        EXPECT_EQ(server.requests().at(0).url, "https://api.openai.com/v1/chat/completions");
    }
}

TEST(OpenAIProvider, ReplyStream) {
    auto settings = *OpenAISettings::fromEnvironment(std::string("sk-x"), {});
    RecordingSleeper sleeper;
    auto run = [&](ScriptedReply reply, std::string& text,
                   std::vector<ProviderRequest>* requests = nullptr) -> std::optional<std::string> {
        ScriptedServer server({std::move(reply)});
        OpenAIProvider provider(settings, server.dataTransport(), server.streamTransport(),
                                sleeper);
        std::optional<std::string> error;
        try {
            provider.produceReply("sys", {{"assistant", "a"}, {"user", "u"}, {"tool", "t"}},
                                  [&](std::string t) { text += t; }, {});
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (requests)
            *requests = server.requests();
        return error;
    };
    const std::string chunk = R"(data: {"choices":[{"delta":{"content":"Hi"}}]})";
    std::string text;
    std::vector<ProviderRequest> requests;
    EXPECT_EQ(run(sse({": c", "data:", chunk, "data: [DONE]", chunk}), text, &requests),
              std::nullopt);
    EXPECT_EQ(text, "Hi");
    auto messages = nlohmann::json::parse(requests.at(0).body)["messages"];
    std::vector<std::string> roles;
    for (const auto& m : messages)
        roles.push_back(m["role"]);
    EXPECT_EQ(roles, (std::vector<std::string>{"system", "assistant", "user", "user"}));

    text.clear();
    EXPECT_EQ(run(sse({chunk}), text), "Kimi decode error: OpenAI chat stream ended before [DONE]");
    EXPECT_EQ(text, "Hi");
    text.clear();
    EXPECT_EQ(run(sse({chunk, R"(data: {"error":{"type":"server_error","message":"overloaded"}})"}),
                  text),
              "Kimi API error 200: server_error: overloaded");
    EXPECT_EQ(run(sse({"line one", "line two", "line three"}, 500), text),
              "Kimi API error 500: line oneline twoline three");
}

// The key and the model stay as built; the other fields may be changed once the provider is
// made, and the next request of either kind uses them.
TEST(OpenAIProvider, SettableFieldsChangeAfterConstruction) {
    static_assert(!KeyAssignable<OpenAIProvider> && !ModelAssignable<OpenAIProvider>);
    RecordingSleeper sleeper;
    ScriptedServer built({json(200, "{}")});
    ScriptedServer replaced(
        {json(503, "busy"),
         sse({R"(data: {"choices":[{"delta":{"content":"Hi"}}]})", "data: [DONE]"})});
    OpenAIProvider provider(*OpenAISettings::fromEnvironment(std::string("sk-x"), {}),
                            built.dataTransport(), built.streamTransport(), sleeper);
    ASSERT_TRUE(provider.usesResponsesAPI());
    provider.baseURL = "https://openai.example/v9";
    provider.maxTokens = 55;
    provider.temperature = 0.25;
    provider.maxRetries = 0;
    provider.reasoningEffort = "none";
    provider.transport = replaced.dataTransport();
    provider.streamTransport = replaced.streamTransport();
    EXPECT_FALSE(provider.usesResponsesAPI());
    EXPECT_EQ(captureError([&] { provider.completion(kMessages, {}, {}, {}); }),
              KimiServiceError::http(503, "busy"));
    EXPECT_TRUE(sleeper.waits().empty());
    std::string text;
    provider.produceReply("s", {}, [&](std::string piece) { text += piece; }, {});
    EXPECT_EQ(text, "Hi");
    EXPECT_TRUE(built.requests().empty());
    ASSERT_EQ(replaced.requests().size(), 2u);
    for (const auto& request : replaced.requests()) {
        EXPECT_EQ(request.url, "https://openai.example/v9/chat/completions");
        EXPECT_EQ(request.header("Authorization"), "Bearer sk-x");
        const auto body = nlohmann::json::parse(request.body);
        EXPECT_EQ(body["model"], "gpt-5.6-luna");
        EXPECT_EQ(body["max_completion_tokens"], 55);
        EXPECT_EQ(body["temperature"], 0.25);
        EXPECT_EQ(body["reasoning_effort"], "none");
    }
    EXPECT_EQ(provider.apiKey(), "sk-x");
    EXPECT_EQ(provider.model(), "gpt-5.6-luna");
}

TEST(KimiAgentProvider, CompletionRetriesAndModelFallback) {
    RecordingSleeper sleeper;
    const std::string ok = R"({"choices":[{"message":{"content":"done"}}]})";
    {
        ScriptedServer server({json(503, ""), json(200, ok)});
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), sleeper);
        EXPECT_EQ(provider.completion(kMessages, {}, KimiAgentConfig{}, {}).first.content, "done");
        EXPECT_EQ(sleeper.waits(), std::vector<std::chrono::milliseconds>{2000ms});
    }
    {
        ScriptedServer server({json(429, "", {{"Retry-After", "30"}})});
        RecordingSleeper waits;
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), waits);
        EXPECT_EQ(captureError([&] { provider.completion(kMessages, {}, KimiAgentConfig{}, {}); }),
                  KimiServiceError::rateLimited(std::nullopt));
        EXPECT_EQ(waits.waits(), (std::vector<std::chrono::milliseconds>{30000ms, 30000ms}));
    }
    {
        // A server-requested wait never takes the waits of one request past its timeout.
        ScriptedServer server({json(503, "", {{"Retry-After", "100"}})});
        RecordingSleeper waits;
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), waits);
        EXPECT_EQ(captureError([&] { provider.completion(kMessages, {}, KimiAgentConfig{}, {}); }),
                  KimiServiceError::http(503, ""));
        EXPECT_EQ(waits.waits(), std::vector<std::chrono::milliseconds>{100000ms});
        EXPECT_EQ(server.requests().size(), 2u);
        std::vector<AgentEvent> events;
        EXPECT_EQ(captureError([&] {
                      provider.produceEvents(kMessages, {}, KimiAgentConfig{}, [](AgentEvent) {},
                                             {});
                  }),
                  KimiServiceError::http(503, ""));
        EXPECT_EQ(waits.waits().size(), 2u);
    }
    {
        ScriptedServer server({json(404, "model kimi-k3 not found"), json(404, "Model not found")});
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), sleeper);
        EXPECT_EQ(captureError([&] { provider.completion(kMessages, {}, KimiAgentConfig{}, {}); }),
                  KimiServiceError::http(404, "Model not found"));
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        auto second = nlohmann::json::parse(requests[1].body);
        EXPECT_EQ(second["model"], "kimi-k2.6");
        EXPECT_TRUE(second.contains("thinking"));
        EXPECT_FALSE(second.contains("reasoning_effort"));
    }
    EXPECT_FALSE(KimiAgentProvider::make(std::string(""), nullptr, nullptr, sleeper));
}

// Every field but the key may be changed once the provider is made: a replaced network carries
// the completion alone, and the reply stream takes the changed model, effort and endpoint.
TEST(KimiAgentProvider, EveryFieldButTheKeyChangesAfterConstruction) {
    static_assert(!KeyAssignable<KimiAgentProvider>);
    RecordingSleeper sleeper;
    ScriptedServer built({json(500, "the network it was built with")});
    ScriptedServer replaced({json(200, R"({"choices":[{"message":{"content":"done"}}]})")});
    auto provider = *KimiAgentProvider::make(std::string("k"), built.dataTransport(),
                                             built.streamTransport(), sleeper);
    provider.dataTransport = replaced.dataTransport();
    EXPECT_EQ(provider.completion(kMessages, {}, KimiAgentConfig{}, {}).first.content, "done");
    EXPECT_TRUE(built.requests().empty());
    EXPECT_EQ(replaced.requests().at(0).header("Authorization"), "Bearer k");
    EXPECT_EQ(provider.apiKey(), "k");

    provider.model = "kimi-k2.6";
    provider.reasoningEffort = "high";
    provider.endpoint = "https://kimi.example/v2/chat";
    EXPECT_EQ(captureError([&] { provider.produceReply("s", {}, [](std::string) {}, {}); }),
              KimiServiceError::http(500, "the network it was built with"));
    const auto reply = built.requests().at(0);
    EXPECT_EQ(reply.url, "https://kimi.example/v2/chat");
    const auto body = nlohmann::json::parse(reply.body);
    EXPECT_EQ(body["model"], "kimi-k2.6");
    EXPECT_EQ(body["reasoning_effort"], "high");
}

TEST(KimiAgentProvider, EventStreamAndReply) {
    RecordingSleeper sleeper;
    {
        auto rateLimited = json(429, "slow down", {{"Retry-After", "5"}});
        ScriptedServer server({rateLimited});
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), sleeper);
        auto config = KimiAgentConfig{};
        config.maxRetries = 0;
        auto error = captureError(
            [&] { provider.produceEvents(kMessages, {}, config, [](AgentEvent) {}, {}); });
        EXPECT_STREQ(error.what(), "Kimi rate limited (retry after 5.0s)");
    }
    {
        ScriptedServer server(
            {json(500, ""),
             sse({R"(data: {"choices":[{"delta":{"content":"x"},"finish_reason":"stop"}]})",
                  "data: [DONE]"})});
        RecordingSleeper waits;
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), waits);
        std::vector<AgentEvent> events;
        provider.produceEvents(kMessages, {}, KimiAgentConfig{},
                               [&](AgentEvent e) { events.push_back(e); }, {});
        EXPECT_EQ(events,
                  (std::vector<AgentEvent>{AgentEventText{"x"}, AgentEventFinished{"stop"}}));
        EXPECT_EQ(waits.waits(), std::vector<std::chrono::milliseconds>{2000ms});
    }
    {
        ScriptedServer server({json(429, "busy")});
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), sleeper);
        std::string text;
        EXPECT_EQ(captureError([&] {
                      provider.produceReply("", {}, [&](std::string t) { text += t; }, {});
                  }),
                  KimiServiceError::http(429, "busy"));
        auto body = nlohmann::json::parse(server.requests().at(0).body);
        EXPECT_EQ(body, nlohmann::json::parse(
                            R"({"model":"kimi-k3","messages":[{"role":"system","content":""}],
            "reasoning_effort":"low","stream":true})"));
        EXPECT_EQ(server.requests().size(), 1u);
    }
    {
        ScriptedServer server({sse({R"(data: {"choices":[{"delta":{"content":"part"}}]})"})});
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), sleeper);
        std::string text;
        EXPECT_EQ(captureError([&] {
                      provider.produceReply("s", {}, [&](std::string t) { text += t; }, {});
                  }),
                  KimiServiceError::decode("Kimi stream ended before [DONE]"));
        EXPECT_EQ(text, "part");
    }
}

TEST(SelfHostProvider, OneAttemptAndOptionalBearer) {
    auto settings =
        *SelfHostSettings::fromEnvironment({{"VELNOR_SELFHOST_ENDPOINT", "http://127.0.0.1:9/v1"}});
    ScriptedServer server({json(503, "later")});
    SelfHostProvider provider(settings, server.dataTransport());
    EXPECT_EQ(captureError([&] { provider.completion(kMessages, {}, {}, {}); }),
              KimiServiceError::http(503, "later"));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt);

    ScriptedServer empty({json(200, R"({"choices":[{"message":{"content":""}}]})")});
    SelfHostProvider quiet(settings, empty.dataTransport());
    int pieces = 0;
    quiet.produceReply("s", {}, [&](std::string) { ++pieces; }, {});
    EXPECT_EQ(pieces, 0);
}

// Every field but the server may be changed once the provider is made, and the next request
// uses them. A token given afterwards is held to the same rule as one from the environment: never
// in clear to another computer.
TEST(SelfHostProvider, EveryFieldButTheServerChangesAfterConstruction) {
    static_assert(!BaseURLAssignable<SelfHostProvider>);
    const auto noRefusal = [](std::string_view) { return std::optional<std::string>(); };
    auto settings =
        *SelfHostSettings::fromEnvironment({{"VELNOR_SELFHOST_ENDPOINT", "http://127.0.0.1:9/v1"}});
    ScriptedServer built({json(200, "{}")});
    ScriptedServer replaced({json(200, R"({"choices":[{"message":{"content":"done"}}]})")});
    SelfHostProvider provider(settings, built.dataTransport(), noRefusal);
    provider.model = "org/other-model";
    provider.token = "tok";
    provider.maxTokens = 99;
    provider.transport = replaced.dataTransport();
    EXPECT_EQ(provider.completion(kMessages, {}, {}, {}).first.content, "done");
    EXPECT_TRUE(built.requests().empty());
    ASSERT_EQ(replaced.requests().size(), 1u);
    const auto request = replaced.requests()[0];
    EXPECT_EQ(request.url, "http://127.0.0.1:9/v1/chat/completions");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    const auto body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body["model"], "org/other-model");
    EXPECT_EQ(body["max_tokens"], 99);
    EXPECT_EQ(provider.baseURL(), "http://127.0.0.1:9/v1");

    ScriptedServer remote({json(200, "{}")});
    SelfHostProvider clear(
        *SelfHostSettings::fromEnvironment({{"VELNOR_SELFHOST_ENDPOINT", "http://gpu.example/v1"}}),
        remote.dataTransport());
    clear.token = "tok";
    EXPECT_EQ(captureError([&] { clear.completion(kMessages, {}, {}, {}); }),
              KimiServiceError::tokenWithheld("the model server's address is neither https "
                                              "nor this computer, so its token was not sent"));
    EXPECT_TRUE(remote.requests().empty());
}

}  // namespace
}  // namespace velnor
