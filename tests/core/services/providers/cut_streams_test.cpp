// Streams cut short or failing inside: the turn fails, and no unfinished tool call is delivered.

#include <gtest/gtest.h>

#include "core/services/providers/anthropic/anthropic_messages.h"
#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "core/services/providers/kimi/kimi_agent_provider.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/relay/inference_relay_provider.h"
#include "tests/core/services/providers/provider_fakes.h"
#include "tests/core/services/providers/stream_test_support.h"
#include "tests/support/fake_access_tokens.h"

namespace velnor {
namespace {

using testing::RecordingSleeper;
using testing::ScriptedServer;
using testing::sse;

const std::string kHalfToolCall =
    R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c","function":{"name":"web_search","arguments":"{\"query\":\"ve"}}]}}]})";

TEST(KimiCompletionStream, ACutOrFailingStreamEndsWithAnErrorAndNoToolCall) {
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        KimiServiceError error;
    };
    const std::vector<Case> cases = {
        {"cut before [DONE]",
         {R"(data: {"choices":[{"delta":{"content":"Let me look"}}]})", kHalfToolCall},
         KimiServiceError::decode("Kimi stream ended before [DONE]")},
        {"error payload",
         {R"(data: {"choices":[{"delta":{"content":"Let me look"}}]})",
          R"(data: {"error":{"message":"server overloaded","type":"server_error"}})",
          "data: [DONE]"},
         KimiServiceError::decode(
             "the model provider reported an error in its stream: server overloaded")},
        {"rate limit payload",
         {R"(data: {"error":{"message":"slow down","type":"rate_limit_exceeded"}})"},
         KimiServiceError::rateLimited(std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({sse(c.lines)});
        RecordingSleeper sleeper;
        auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                                 server.streamTransport(), sleeper);
        std::vector<AgentEvent> events;
        try {
            provider.produceEvents({AgentMessage::user("hi")}, {}, KimiAgentConfig{},
                                   [&](AgentEvent e) { events.push_back(std::move(e)); }, {});
            ADD_FAILURE() << "the stream ended as if complete";
        } catch (const KimiServiceError& e) {
            EXPECT_EQ(e, c.error);
        }
        for (const auto& event : events) {
            EXPECT_FALSE(std::holds_alternative<AgentEventToolCall>(event));
            EXPECT_FALSE(std::holds_alternative<AgentEventFinished>(event));
        }
    }
    // A whole stream still delivers its calls and its end.
    ScriptedServer server({sse(
        {kHalfToolCall,
         R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"lnor\"}"}}]},"finish_reason":"tool_calls"}]})",
         "data: [DONE]"})});
    RecordingSleeper sleeper;
    auto provider = *KimiAgentProvider::make(std::string("k"), server.dataTransport(),
                                             server.streamTransport(), sleeper);
    std::vector<AgentEvent> events;
    provider.produceEvents({AgentMessage::user("hi")}, {}, KimiAgentConfig{},
                           [&](AgentEvent e) { events.push_back(std::move(e)); }, {});
    EXPECT_EQ(events, (std::vector<AgentEvent>{AgentEventToolCall{AgentToolCall{
                                                   "c", "web_search", R"({"query":"velnor"})"}},
                                               AgentEventFinished{"tool_calls"}}));
}

std::vector<std::string> anthropicToolStream(const std::string& stopReason) {
    return {
        R"(data: {"type":"message_start","message":{"usage":{"input_tokens":10}}})",
        R"(data: {"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})",
        R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Searching."}})",
        R"(data: {"type":"content_block_stop","index":0})",
        R"(data: {"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"t1","name":"web_search"}})",
        R"(data: {"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"query\": \"vel"}})",
        R"(data: {"type":"content_block_stop","index":1})",
        R"(data: {"type":"message_delta","delta":{"stop_reason":")" + stopReason +
            R"("},"usage":{"output_tokens":4}})",
        R"(data: {"type":"message_stop"})",
    };
}

TEST(AnthropicCompletionStream, TheOutputLimitInsideAToolCallFailsTheTurn) {
    ScriptedServer server({sse(anthropicToolStream("max_tokens"))});
    RecordingSleeper sleeper;
    AnthropicProvider provider(AnthropicSettings{.apiKey = "k"}, server.dataTransport(),
                               server.streamTransport(), sleeper);
    Items items;
    try {
        provider.produceCompletionStream({AgentMessage::user("hi")}, {}, KimiAgentConfig{},
                                         [&](StreamOutput i) { items.push_back(i); }, {});
        ADD_FAILURE() << "the cut turn ended as done";
    } catch (const KimiServiceError& e) {
        EXPECT_EQ(e, KimiServiceError::decode("Anthropic stopped at max_tokens inside the "
                                              "web_search call; the unfinished call was not run"));
    }
    EXPECT_EQ(
        std::ranges::count_if(
            items, [](const StreamOutput& i) { return std::holds_alternative<OutputDone>(i); }),
        0);

    // The same stream that stopped for the tool ends normally, with its call.
    AnthropicStreamParser parser;
    Items whole;
    for (const auto& line : anthropicToolStream("tool_use"))
        for (auto& item : parser.ingest(line))
            whole.push_back(item);
    EXPECT_EQ(parser.stopReason(), "tool_use");
    EXPECT_FALSE(parser.endedInsideToolCall());
    EXPECT_TRUE(std::holds_alternative<OutputDone>(whole.back()));

    // A non-streamed answer cut the same way is refused too.
    EXPECT_THROW(
        AnthropicMessages::parseCompletion(
            R"({"content":[{"type":"text","text":"x"},{"type":"tool_use","id":"t","name":"web_search","input":{}}],"stop_reason":"max_tokens"})"),
        KimiServiceError);
}

TEST(InferenceRelayUsage, EachReplyReadsTheUsageOfItsOwnStream) {
    const auto stream = [](int prompt, int completion) {
        return sse({R"(data: {"type":"text","text":"Hi"})", "",
                    R"(data: {"type":"usage","usage":{"promptTokens":)" + std::to_string(prompt) +
                        R"(,"completionTokens":)" + std::to_string(completion) + "}}",
                    "", R"(data: {"type":"done"})", ""});
    };
    ScriptedServer server({stream(100, 10), stream(200, 20)});
    RecordingSleeper sleeper;
    auto tokens = std::make_shared<testing::FakeTokens>();
    tokens->current = "tok";
    InferenceRelayProvider relay(
        InferenceRelayConfig{"https://relay.example/v1/", TenantID<WorkspaceScope>{Uuid::random()},
                             tokens},
        server.streamTransport(), sleeper);
    // Run A's stream ends after run B's: each still reads its own.
    std::optional<AgentReplyUsage> b;
    const auto a = relay.produceMeasuredReply(
        "s", {{"user", "a"}},
        [&](std::string) {
            if (!b)
                b = relay.produceMeasuredReply("s", {{"user", "b"}}, [](std::string) {}, {});
        },
        {});
    EXPECT_EQ(a, (AgentReplyUsage{100, 10}));
    EXPECT_EQ(b, (AgentReplyUsage{200, 20}));
}

}  // namespace
}  // namespace velnor
