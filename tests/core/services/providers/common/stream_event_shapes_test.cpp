#include "core/services/providers/common/stream_event_shapes.h"

#include <gtest/gtest.h>

#include "core/services/providers/anthropic/anthropic_messages.h"
#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "core/services/providers/kimi/kimi_event_stream_parser.h"
#include "core/services/providers/openai/openai_responses_stream_parser.h"
#include "core/services/providers/openai/openai_settings.h"
#include "core/services/providers/relay/inference_relay_stream_decoder.h"

namespace velnor::providers {
namespace {

constexpr const char* kAnthropic =
    R"({"type":"content_block_delta","index":2,"delta":{"type":"text_delta","text":"a\u00e9\n"}})";
constexpr const char* kResponses =
    R"({"type":"response.output_text.delta","sequence_number":4,"item_id":"msg_1","output_index":1,"content_index":0,"delta":"a\u00e9\n","logprobs":[],"obfuscation":"Zx"})";
constexpr const char* kChat =
    R"({"id":"chatcmpl-1","object":"chat.completion.chunk","created":1,"model":"kimi-k3","choices":[{"index":0,"delta":{"content":"a\u00e9\n"},"logprobs":null,"finish_reason":null}],"obfuscation":"Zx"})";
constexpr const char* kRelay = R"({"type":"text","text":"a\u00e9\n"})";

// The same event written another way (spaces, another order, an extra member, a fraction): never
// read by the fixed shapes, so the general readers take it.
std::string spaced(std::string_view json) {
    std::string out;
    for (char c : json) {
        out += c;
        if (c == ',')
            out += ' ';
    }
    return out;
}

TEST(StreamEventShapes, ReadTheVendorFormAndNothingElse) {
    std::int64_t index = -1;
    FastJson::Node text;
    ASSERT_TRUE(readAnthropicTextDelta(kAnthropic, index, text));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(FastJson::decoded(text), "a\xC3\xA9\n");
    ASSERT_TRUE(readResponsesTextDelta(kResponses, index, text));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FastJson::decoded(text), "a\xC3\xA9\n");
    ASSERT_TRUE(readChatContentChunk(kChat, index, text));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(FastJson::decoded(text), "a\xC3\xA9\n");
    ASSERT_TRUE(readRelayText(kRelay, text));
    EXPECT_EQ(FastJson::decoded(text), "a\xC3\xA9\n");

    const std::string refused[] = {
        spaced(kAnthropic),
        R"({"type":"content_block_delta","index":1.0,"delta":{"type":"text_delta","text":"a"}})",
        R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"a"}})"
        " ",
        R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"a","x":1}})",
        "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\","
        "\"text\":\"\xC3\"}}",
        R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"a)",
    };
    for (const auto& payload : refused)
        EXPECT_FALSE(readAnthropicTextDelta(payload, index, text)) << payload;
    EXPECT_FALSE(readResponsesTextDelta(spaced(kResponses), index, text));
    EXPECT_FALSE(readChatContentChunk(spaced(kChat), index, text));
    EXPECT_FALSE(readChatContentChunk(
        R"({"id":"c","object":"chat.completion.chunk","created":1,"model":"m","choices":[{"index":0,"delta":{"content":"a"},"finish_reason":null},{"index":1,"delta":{"content":"b"},"finish_reason":null}]})",
        index, text));
    EXPECT_FALSE(readRelayText(R"({"type":"text","text":"a","text":"b"})", text));
}

// Each stream parser gives the same results whether the event takes its fixed-shape road or the
// general one.
TEST(StreamEventShapes, ParsersReadBothRoadsAlike) {
    for (const std::string& anthropic : {std::string(kAnthropic), spaced(kAnthropic)}) {
        AnthropicStreamParser parser;
        EXPECT_EQ(parser.ingest("data: " + anthropic),
                  std::vector<StreamOutput>{OutputText{"a\xC3\xA9\n"}});
        EXPECT_EQ(parser.assistantMessage().content, "a\xC3\xA9\n");
        EXPECT_EQ(AnthropicMessages::textDelta(anthropic), "a\xC3\xA9\n");
    }
    for (const std::string& responses : {std::string(kResponses), spaced(kResponses)}) {
        OpenAIResponsesStreamParser parser;
        EXPECT_EQ(parser.ingest("data: " + responses + "\n\n"),
                  std::vector<StreamOutput>{OutputText{"a\xC3\xA9\n"}});
        EXPECT_EQ(parser.assistantMessage().content, "a\xC3\xA9\n");
        InferenceRelayStreamDecoder relay;
        EXPECT_EQ(relay.ingest("data: " + responses + "\n\n"),
                  std::vector<StreamOutput>{OutputText{"a\xC3\xA9\n"}});
        EXPECT_EQ(relay.assistantMessage().content, "a\xC3\xA9\n");
    }
    for (const std::string& chat : {std::string(kChat), spaced(kChat)}) {
        KimiEventStreamParser parser;
        EXPECT_EQ(parser.ingest("data: " + chat),
                  std::vector<AgentEvent>{AgentEventText{"a\xC3\xA9\n"}});
        EXPECT_EQ(parser.finish(), std::vector<AgentEvent>{AgentEventFinished{"stop"}});
        EXPECT_EQ(KimiSupport::contentDelta(chat), "a\xC3\xA9\n");
    }
    for (const std::string& relayText : {std::string(kRelay), spaced(kRelay)}) {
        InferenceRelayStreamDecoder relay;
        EXPECT_EQ(relay.ingest("data: " + relayText + "\n\n"),
                  std::vector<StreamOutput>{OutputText{"a\xC3\xA9\n"}});
    }
}

}  // namespace
}  // namespace velnor::providers
