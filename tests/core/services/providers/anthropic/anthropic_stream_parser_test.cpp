#include "core/services/providers/anthropic/anthropic_stream_parser.h"

#include <gtest/gtest.h>

#include "tests/core/services/providers/stream_test_support.h"

namespace velnor {
namespace {

Items feed(AnthropicStreamParser& parser, const std::vector<std::string>& lines) {
    Items all;
    for (const auto& line : lines)
        for (auto& item : parser.ingest(line))
            all.push_back(std::move(item));
    return all;
}

TEST(AnthropicStreamParser, IgnoresNonDataNoiseAndReadsData) {
    AnthropicStreamParser parser;
    auto items = feed(
        parser,
        {
            "event: content_block_delta",
            ": comment",
            "",
            "data: [DONE]",
            "data: {not json",
            R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})",
            R"({"type":"content_block_delta","delta":{"type":"text_delta","text":" there"}})",
            R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":""}})",
            R"(data: {"type":"error","error":{"type":"overloaded_error","message":"busy"}})",
        });
    EXPECT_EQ(items, (Items{text("Hi"), text(" there")}));
    EXPECT_FALSE(parser.sawMessageStop());
    EXPECT_EQ(parser.assistantMessage().content, "Hi there");
}

TEST(AnthropicStreamParser, ToolCallLifecycle) {
    struct Case {
        const char* name;
        std::vector<std::string> fragments;
        std::string arguments;
    };
    const Case cases[] = {
        {"no fragments", {}, "{}"},
        {"sorted keys", {R"({"b": 1,)", R"( "a": {"d":2,"c":1}})"}, R"({"a":{"c":1,"d":2},"b":1})"},
        {"malformed is trimmed text", {"  {\"a\": ", "1  "}, "{\"a\": 1"},
        {"array stays text", {"[1, 2]"}, "[1, 2]"},
    };
    for (const auto& c : cases) {
        AnthropicStreamParser parser;
        std::vector<std::string> lines{
            R"(data: {"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"tu_1","name":"search"}})"};
        for (const auto& f : c.fragments)
            lines.push_back(
                nlohmann::json{{"type", "content_block_delta"},
                               {"index", 1},
                               {"delta", {{"type", "input_json_delta"}, {"partial_json", f}}}}
                    .dump());
        lines.push_back(R"(data: {"type":"content_block_stop","index":1})");
        lines.push_back(R"(data: {"type":"content_block_stop","index":1})");
        auto items = feed(parser, lines);
        EXPECT_EQ(items,
                  (Items{started("tu_1", "search"), completed("tu_1", "search", c.arguments)}))
            << c.name;
    }
}

TEST(AnthropicStreamParser, ToolUseWithoutIdNeverCompletes) {
    AnthropicStreamParser parser;
    auto items = feed(
        parser,
        {
            R"(data: {"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"","name":"x"}})",
            R"(data: {"type":"content_block_stop","index":0})",
        });
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(parser.assistantMessage().toolCalls.has_value());
}

TEST(AnthropicStreamParser, UsageAccumulatesAcrossEvents) {
    AnthropicStreamParser parser;
    auto items = feed(
        parser,
        {
            R"(data: {"type":"message_delta","usage":{}})",
            R"(data: {"type":"message_start","message":{"usage":{"input_tokens":12,"cache_read_input_tokens":4}}})",
            R"(data: {"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":30}})",
            R"(data: {"type":"message_stop"})",
        });
    EXPECT_EQ(items, (Items{usage(12, 30, 42, std::nullopt, 4), done()}));
    EXPECT_TRUE(parser.sawMessageStop());
}

TEST(AnthropicStreamParser, AssistantMessageOrdersBlocksByIndex) {
    AnthropicStreamParser parser;
    feed(
        parser,
        {
            R"(data: {"type":"content_block_start","index":2,"content_block":{"type":"text","text":"world"}})",
            R"(data: {"type":"content_block_start","index":0,"content_block":{"type":"text","text":"hello "}})",
            R"(data: {"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"t","name":"n"}})",
            R"(data: {"type":"content_block_stop","index":1})",
            R"(data: {"type":"content_block_start","index":3,"content_block":{"type":"tool_use","id":"u","name":"n"}})",
        });
    auto message = parser.assistantMessage();
    EXPECT_EQ(message.role, AgentRole::assistant);
    EXPECT_EQ(message.content, "hello world");
    EXPECT_EQ(message.toolCalls, (std::vector<AgentToolCall>{{"t", "n", "{}"}}));
}

}  // namespace
}  // namespace velnor
