#include "core/services/providers/kimi/kimi_event_stream_parser.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

std::vector<AgentEvent> run(const std::vector<std::string>& lines) {
    KimiEventStreamParser parser;
    std::vector<AgentEvent> events;
    for (const auto& line : lines) {
        if (parser.sawDone())
            break;
        for (auto& e : parser.ingest(line))
            events.push_back(e);
    }
    for (auto& e : parser.finish())
        events.push_back(e);
    return events;
}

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

TEST(KimiEventStreamParser, EndWithoutDoneStillFinishesWithStop) {
    auto events = run({R"(data: {"choices":[{"delta":{"content":"x"}}]})"});
    EXPECT_EQ(events, (std::vector<AgentEvent>{AgentEventText{"x"}, AgentEventFinished{"stop"}}));
}

}  // namespace
}  // namespace velnor
