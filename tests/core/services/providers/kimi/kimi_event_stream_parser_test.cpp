/*
 * Feeds lines of a chat completion event stream to KimiEventStreamParser and compares the whole
 * resulting AgentEvent sequence. The `run` helper gives each script a fresh parser, collects what
 * ingest() returns line by line and then adds what finish() returns. Comparing complete sequences
 * pins the order of events as well as their content.
 */
#include "core/services/providers/kimi/kimi_event_stream_parser.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

// Lines are passed without their line endings. finish() is called whether or not a [DONE] line
// came, since closing events may still be due.
std::vector<AgentEvent> run(const std::vector<std::string>& lines) {
    KimiEventStreamParser parser;
    std::vector<AgentEvent> events;
    for (const auto& line : lines) {
        // Checked before each line, so nothing after [DONE] reaches the parser; the "after done"
        // text below depends on this.
        if (parser.sawDone())
            break;
        for (auto& e : parser.ingest(line))
            events.push_back(e);
    }
    for (auto& e : parser.finish())
        events.push_back(e);
    return events;
}

// The first four lines and the empty content yield no events, and bad JSON does not stop the
// stream. Within one delta, reasoning comes before text. Usage is read both at the top level and
// inside a choice, with absent counts as 0, so a lone total of 4 gives {0, 0, 4}. The tool call
// arrives before the usage but is emitted after it, just ahead of the finish event. Spaces around
// [DONE] are tolerated.
TEST(KimiEventStreamParser, EventsInOrderAndToolCallsAtTheEnd) {
    auto events = run({
        "event: chunk",
        ": ping",
        "data:",
        "data: not json",
        R"(data: {"choices":[{"delta":{"role":"assistant","content":""}}]})",
        R"(data: {"choices":[{"delta":{"reasoning_content":"think","content":"Hi"}}]})",
        R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c","function":{"name":"s","arguments":"{}"}}]},"finish_reason":"tool_calls"}]})",
        R"(data: {"choices":[],"usage":{"total_tokens":3,"prompt_tokens":1,"completion_tokens":2}})",
        R"(data: {"choices":[{"delta":{},"usage":{"total_tokens":4}}]})",
        "data:  [DONE] ",
        R"(data: {"choices":[{"delta":{"content":"after done"}}]})",
    });
    EXPECT_EQ(events, (std::vector<AgentEvent>{
                          AgentEventReasoning{"think"}, AgentEventText{"Hi"},
                          AgentEventUsage{ChatUsage{1, 2, 3, std::nullopt, std::nullopt}},
                          AgentEventUsage{ChatUsage{0, 0, 4, std::nullopt, std::nullopt}},
                          AgentEventToolCall{AgentToolCall{"c", "s", "{}"}},
                          AgentEventFinished{"tool_calls"}}));
}

// The choice is the first element of "choices", whatever its "index" says; a refusal is the text
// where no content comes, never beside it.
TEST(KimiEventStreamParser, TheFirstElementIsTheChoiceAndARefusalIsTheTextWithoutContent) {
    // Builds a chunk with a single choice. `delta` and `finish` are raw JSON, so a caller can pass
    // either null or a quoted string.
    const auto chunk = [](int index, const std::string& delta, const std::string& finish) {
        return R"(data: {"id":"chatcmpl-1","object":"chat.completion.chunk","created":1,)"
               R"("model":"m","choices":[{"index":)" +
               std::to_string(index) + R"(,"delta":)" + delta + R"(,"finish_reason":)" + finish +
               "}]}";
    };
    // Indexes 0, 1 and 2 all count when they come first in the array. " not these" is dropped
    // although its index is 0, because it is the second element.
    auto events = run({
        chunk(0, R"({"content":"Wor"})", "null"),
        chunk(1, R"({"content":"ds"})", "null"),
        R"(data: {"choices":[{"index":1,"delta":{"content":" and"}},)"
        R"({"index":0,"delta":{"content":" not these"}}]})",
        R"(data: {"choices":[{"index":2,"delta":{"tool_calls":[{"index":0,"id":"c1",)"
        R"("function":{"name":"search","arguments":"{}"}}]}},{"index":0,"delta":{}}]})",
        chunk(1, "{}", R"("length")"),
        "data: [DONE]",
    });
    EXPECT_EQ(events,
              (std::vector<AgentEvent>{
                  AgentEventText{"Wor"}, AgentEventText{"ds"}, AgentEventText{" and"},
                  AgentEventToolCall{{"c1", "search", "{}"}}, AgentEventFinished{"length"}}));

    const std::string declined = "I can't help with that.";
    // Covers a refusal beside a null content and one with no content key. Neither gives a finish
    // reason, so "stop" is filled in.
    for (const auto& line :
         {chunk(0, R"({"content":null,"refusal":")" + declined + R"("})", "null"),
          R"(data: {"choices":[{"delta":{"refusal":")" + declined + R"("}}]})"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run({line, "data: [DONE]"}),
                  (std::vector<AgentEvent>{AgentEventText{declined}, AgentEventFinished{"stop"}}));
    }
    EXPECT_EQ(
        run({R"(data: {"choices":[{"delta":{"content":"Yes","refusal":"No"}}]})", "data: [DONE]"}),
        (std::vector<AgentEvent>{AgentEventText{"Yes"}, AgentEventFinished{"stop"}}));
}

// A stream that simply ends, with no finish_reason and no [DONE], still gets its closing event.
TEST(KimiEventStreamParser, EndWithoutDoneStillFinishesWithStop) {
    auto events = run({R"(data: {"choices":[{"delta":{"content":"x"}}]})"});
    EXPECT_EQ(events, (std::vector<AgentEvent>{AgentEventText{"x"}, AgentEventFinished{"stop"}}));
}

}  // namespace
}  // namespace velnor
