/*
 * Checks how the bytes of the relay's event stream become items. The decoder gathers bytes into
 * lines and lines into frames; a blank line closes a frame and releases its items, and finish()
 * does the same for a last frame left open. State builds up across calls to ingest: known tool
 * call ids, usage, failure text, the assistant message and whether a terminal event came. Tests
 * therefore take a new decoder wherever earlier input could change the result.
 */
#include "core/services/providers/relay/inference_relay_stream_decoder.h"

#include <gtest/gtest.h>

#include "tests/core/services/providers/stream_test_support.h"

namespace velnor {
namespace {

// Passes the chunks to one decoder in order and joins the items. finish() is not called, so a
// frame without its blank line yields nothing here.
Items feed(InferenceRelayStreamDecoder& decoder, const std::vector<std::string>& chunks) {
    Items all;
    for (const auto& chunk : chunks)
        for (auto& item : decoder.ingest(chunk))
            all.push_back(std::move(item));
    return all;
}

TEST(InferenceRelayStreamDecoder, ItemsArriveOnlyWithTheirBlankLine) {
    InferenceRelayStreamDecoder decoder;
    EXPECT_TRUE(decoder.ingest("data: {\"type\":\"te").empty());
    // This CRLF ends the data line but not the frame; the next one makes the blank line that does.
    EXPECT_TRUE(decoder.ingest("xt\",\"text\":\"Hi\"}\r\n").empty());
    EXPECT_EQ(decoder.ingest("\r\n"), (Items{text("Hi")}));
}

TEST(InferenceRelayStreamDecoder, EveryLineEndingIsReadWholeOrCut) {
    // The line that starts with a colon yields nothing. The usage event gives no total, so 3 is
    // the sum of 1 and 2.
    expectEveryLineEndingReads(
        {R"(data: {"type":"text","text":"Hi"})", "", ": ping", "", "event: usage",
         R"(data: {"promptTokens":1,"completionTokens":2})", "", "data: [DONE]", ""},
        {text("Hi"), usage(1, 2, 3), done()}, [] { return InferenceRelayStreamDecoder(); });
}

// Only a line feed ends a line: a carriage return elsewhere is part of the line.
TEST(InferenceRelayStreamDecoder, ALoneCarriageReturnStaysInItsLine) {
    // The empty cut puts the chunk border just before the carriage return and the other just after
    // it. JSON allows the character as white space between tokens, so the object still parses with
    // it inside.
    for (const std::string cut : {"", "\r"}) {
        InferenceRelayStreamDecoder decoder;
        const std::string body = "data: {\"type\":\"text\",\r\"text\":\"Hi\"}\n\n";
        const auto at = body.find('\r') + cut.size();
        EXPECT_EQ(feed(decoder, {body.substr(0, at), body.substr(at)}), (Items{text("Hi")}));
    }
    // Two carriage returns form no blank line, so the frame stays open.
    InferenceRelayStreamDecoder decoder;
    EXPECT_TRUE(feed(decoder, {"data: {\"type\":\"text\",\"text\":\"a\"}\r\r"}).empty());
}

TEST(InferenceRelayStreamDecoder, FramesTable) {
    struct Case {
        const char* name;
        std::string bytes;
        Items items;
    };
    // Several rows rest on small rules. Data lines of one frame are joined before parsing. A total
    // in the event is kept, so a prompt of 1 with a total of 3 reads as 1, 0, 3; without a total,
    // an input of 1 reads as 1, 0, 1. A call without an id gets one from its name and a number, as
    // in search_0, and arguments given as an object are written with sorted keys.
    const Case cases[] = {
        {"no space after colon", "data:{\"type\":\"text\",\"text\":\"a\"}\n\n", {text("a")}},
        {"two spaces keep one", "data:  {\"type\":\"text\",\"text\":\"a\"}\n\n", {text("a")}},
        {"object split over two data lines",
         "data: {\"type\":\"text\",\ndata: \"text\":\"b\"}\n\n",
         {text("b")}},
        {"type from event name", "event: text\ndata: {\"delta\":\"d\"}\n\n", {text("d")}},
        {"blank line clears event name",
         "event: usage\n\ndata: {\"promptTokens\":1,\"completionTokens\":2}\n\n",
         {}},
        {"usage event",
         "event: usage\ndata: {\"promptTokens\":1,\"completionTokens\":2}\n\n",
         {usage(1, 2, 3)}},
        {"usage unavailable",
         "data: {\"type\":\"usage\",\"usage\":{\"usageAvailable\":false,\"total_tokens\":3}}\n\n",
         {}},
        {"snake usage",
         "data: {\"type\":\"usage\",\"usage\":{\"total_tokens\":3,\"prompt_tokens\":1}}\n\n",
         {usage(1, 0, 3)}},
        {"responses usage",
         "data: {\"type\":\"usage\",\"usage\":{\"input_tokens\":1}}\n\n",
         {usage(1, 0, 1)}},
        {"done sentinel", "data: [DONE]\n\n", {done()}},
        {"array and garbage are dropped",
         "data: [1]\n\ndata: nope\n\nid: 4\nretry: 1\ndata: "
         "{\"type\":\"text\",\"text\":\"ok\"}\n\n",
         {text("ok")}},
        {"empty text dropped", "data: {\"type\":\"text\",\"text\":\"\"}\n\n", {}},
        {"tool call from function object",
         "data: "
         "{\"type\":\"tool_call\",\"tool_call\":{\"function\":{\"name\":\"search\",\"arguments\":{"
         "\"q\":1,\"a\":2}}}}\n\n",
         {completed("search_0", "search", "{\"a\":2,\"q\":1}")}},
        {"tool call arguments text kept untrimmed",
         "data: "
         "{\"type\":\"tool_call_completed\",\"call_id\":\"c\",\"name\":\"n\",\"arguments\":\" {} "
         "\"}\n\n",
         {completed("c", "n", " {} ")}},
        {"tool call without name", "data: {\"type\":\"tool_call\",\"arguments\":\"{}\"}\n\n", {}},
        {"passthrough responses event",
         "data: {\"type\":\"response.output_text.delta\",\"delta\":\"r\"}\n\n",
         {text("r")}},
        {"event name is not passed to the responses parser",
         "event: response.output_text.delta\ndata: {\"delta\":\"r\"}\n\n",
         {}},
        {"invalid UTF-8 replaced, valid kept",
         "data: {\"type\":\"text\",\"text\":\"\xC3\x96l\xFF\xC3\"}\r\n\r\n",
         {text("\xC3\x96l\xEF\xBF\xBD\xEF\xBF\xBD")}},
    };
    // Whole, and one line per chunk as the transports often deliver it.
    auto lineChunks = [](const std::string& bytes) {
        std::vector<std::string> chunks;
        for (std::size_t start = 0; start < bytes.size();) {
            // When no line feed is left, find gives npos and min turns it into the last index, so
            // the rest forms the final chunk: "ab\ncd" gives "ab\n" and then "cd".
            const auto end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
            chunks.push_back(bytes.substr(start, end - start));
            start = end;
        }
        return chunks;
    };
    for (const auto& c : cases) {
        // Each way of feeding gets its own decoder, since state left by one pass could change the
        // next.
        InferenceRelayStreamDecoder whole;
        EXPECT_EQ(feed(whole, {c.bytes}), c.items) << c.name;
        InferenceRelayStreamDecoder byLine;
        EXPECT_EQ(feed(byLine, lineChunks(c.bytes)), c.items) << c.name << " (line by line)";
    }
}

TEST(InferenceRelayStreamDecoder, RepeatedToolCallIdIsDeliveredOnce) {
    InferenceRelayStreamDecoder decoder;
    const std::string call =
        "data: "
        "{\"type\":\"tool_call\",\"id\":\"c1\",\"name\":\"send_email\",\"arguments\":\"{}\"}\n\n";
    // The same call in another event format and without arguments; c1 is already known, so it adds
    // nothing.
    const std::string viaResponses =
        "data: "
        "{\"type\":\"response.output_item.done\",\"output_index\":0,\"item\":{\"type\":\"function_"
        "call\",\"call_id\":\"c1\",\"name\":\"send_email\"}}\n\n";
    auto items = feed(decoder, {call, call, viaResponses});
    EXPECT_EQ(items, (Items{completed("c1", "send_email", "{}")}));
    EXPECT_EQ(decoder.assistantMessage().toolCalls->size(), 1u);
}

TEST(InferenceRelayStreamDecoder, TerminalUsageAndFailure) {
    InferenceRelayStreamDecoder decoder;
    auto items = feed(
        decoder,
        {
            "data: "
            "{\"type\":\"usage\",\"usage\":{\"promptTokens\":120,\"completionTokens\":30}}\n\n",
            "data: {\"type\":\"done\",\"usage\":{\"promptTokens\":1,\"completionTokens\":1}}\n\n",
        });
    // The counts in the done event, 1 and 1, give no item and do not replace the earlier report of
    // 120 and 30.
    EXPECT_EQ(items, (Items{usage(120, 30, 150), done()}));
    EXPECT_TRUE(decoder.sawTerminalEvent());
    EXPECT_EQ(decoder.usage(), (ChatUsage{120, 30, 150, std::nullopt, std::nullopt}));

    InferenceRelayStreamDecoder failing;
    feed(failing,
         {"data: "
          "{\"type\":\"error\",\"error\":{\"type\":\"overloaded\",\"message\":\"busy\"}}\n\n"});
    EXPECT_EQ(failing.failure(), "overloaded: busy");
    // A later error replaces the earlier text, and with neither type nor message the text is just
    // "error".
    feed(failing, {"data: {\"type\":\"error\"}\n\n"});
    EXPECT_EQ(failing.failure(), "error");
    // A failure is kept apart from the terminal flag, so a caller has to look at both.
    EXPECT_FALSE(failing.sawTerminalEvent());
}

TEST(InferenceRelayStreamDecoder, FinishHandlesUnterminatedLastFrame) {
    InferenceRelayStreamDecoder decoder;
    // The line has no ending yet, so its text is held back until finish().
    EXPECT_TRUE(decoder.ingest("data: {\"type\":\"text\",\"text\":\"tail\"}").empty());
    EXPECT_EQ(decoder.finish(), (Items{text("tail")}));
    EXPECT_EQ(decoder.assistantMessage().content, "tail");
    // Closing the last frame does not count as a proper ending; the provider reports such a stream
    // as ended before a terminal event.
    EXPECT_FALSE(decoder.sawTerminalEvent());
}

TEST(InferenceRelayStreamDecoder, TotalTokensDoNotOverflow) {
    InferenceRelayStreamDecoder decoder;
    auto items = feed(
        decoder,
        {"data: "
         "{\"type\":\"usage\",\"promptTokens\":9223372036854775807,\"completionTokens\":5}\n\n"});
    // Ends the test if the item is missing, since items[0] would then read past the end.
    ASSERT_EQ(items.size(), 1u);
    // The prompt count is already the largest signed 64-bit value, so adding 5 would overflow; the
    // total stops at the maximum.
    EXPECT_EQ(std::get<OutputUsage>(items[0]).usage.totalTokens, INT64_MAX);
}

}  // namespace
}  // namespace velnor
