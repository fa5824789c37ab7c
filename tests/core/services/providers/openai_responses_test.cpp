/*
 * Exercises OpenAIResponsesAPI, which decides when the Responses endpoint applies, builds its
 * request and reads a whole reply, and OpenAIResponsesStreamParser, which turns the streamed form
 * into items. Stream tests pass bytes to ingest(), which returns the items that are ready, and
 * call finish() where a last unterminated event matters. The parser's failure(),
 * sawTerminalEvent() and usage() then tell how the stream went. Both paths share conventions for
 * made-up call ids, blank arguments and totals computed from the two token counts.
 */
#include <gtest/gtest.h>

#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_responses_api.h"
#include "core/services/providers/openai/openai_responses_stream_parser.h"
#include "tests/core/services/providers/stream_test_support.h"

namespace velnor {
namespace {

using nlohmann::json;

// Routing needs a matching model and a real reasoning effort. " None " is trimmed and compared
// without regard to case, and so counts as no effort, like an empty or absent one. The model name
// itself is case-sensitive.
TEST(OpenAIResponsesAPI, Routing) {
    EXPECT_TRUE(OpenAIResponsesAPI::handles("gpt-5", std::string("low")));
    EXPECT_FALSE(OpenAIResponsesAPI::handles("gpt-5", std::string(" None ")));
    EXPECT_FALSE(OpenAIResponsesAPI::handles("gpt-5", std::string("")));
    EXPECT_FALSE(OpenAIResponsesAPI::handles("gpt-5", std::nullopt));
    EXPECT_FALSE(OpenAIResponsesAPI::handles("GPT-5", std::string("low")));
}

TEST(OpenAIResponsesAPI, RequestBody) {
    // Empty arguments are sent as "{}", so the field always holds a JSON object here.
    AgentMessage call{AgentRole::assistant, std::nullopt,
                      std::vector<AgentToolCall>{{"c1", "lookup", ""}}, std::nullopt, std::nullopt};
    // A tool result with neither call id nor content is still sent, with empty strings in both
    // places.
    AgentMessage orphanResult{AgentRole::tool, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt};
    // System messages leave the input and become "instructions": the first is trimmed, the blank
    // one is dropped. User text keeps its spaces.
    std::vector<AgentMessage> messages{AgentMessage::system("  Be brief. "),
                                       AgentMessage::system(" \n"), AgentMessage::user(" hi "),
                                       call, orphanResult};
    // The limit of 100 is raised to 25000. The tool schema "broken" is not JSON and is replaced by
    // an empty object schema. The absent temperature leaves no key in the body.
    auto body = OpenAIResponsesAPI::requestBody("gpt-5.6-luna", 100, std::nullopt, messages,
                                                {{"t", "d", "broken"}}, std::string("high"), true);
    EXPECT_EQ(body, json::parse(R"({
        "model":"gpt-5.6-luna","max_output_tokens":25000,"instructions":"Be brief.",
        "input":[{"role":"user","content":" hi "},
                 {"type":"function_call","call_id":"c1","name":"lookup","arguments":"{}"},
                 {"type":"function_call_output","call_id":"","output":""}],
        "reasoning":{"effort":"high"},
        "tools":[{"type":"function","name":"t","description":"d",
                  "parameters":{"type":"object","properties":{}},"strict":false}],
        "tool_choice":"auto","stream":true})"));

    // A limit of 40000 is already above the minimum and stays. Options that are off leave their
    // key out altogether: streaming, for example, is absent rather than false.
    auto plain =
        OpenAIResponsesAPI::requestBody("gpt-5", 40000, 0.5, {}, {}, std::string(""), false);
    EXPECT_EQ(plain["max_output_tokens"], 40000);
    EXPECT_EQ(plain["temperature"], 0.5);
    EXPECT_FALSE(plain.contains("reasoning") || plain.contains("tools") ||
                 plain.contains("stream") || plain.contains("instructions"));
}

TEST(OpenAIResponsesAPI, ParseCompletionFailures) {
    struct Case {
        const char* body;
        const char* message;
    };
    // "[1]" is valid JSON but not an object, so it gets the same message as unparsable text. An
    // output array without objects counts as no output at all. For an empty one, the reason comes
    // from incomplete_details or error.message, else "no reason given"; a missing status reads
    // "unknown".
    const Case cases[] = {
        {"[1]", "OpenAI /v1/responses: body was not a JSON object"},
        {"nope", "OpenAI /v1/responses: body was not a JSON object"},
        {"{}", "no output[] in OpenAI Responses payload"},
        {R"({"output":[1]})", "no output[] in OpenAI Responses payload"},
        {R"({"output":[],"status":"incomplete","incomplete_details":{"reason":"max_output_tokens"}})",
         "OpenAI /v1/responses returned no usable output (status: incomplete, reason: "
         "max_output_tokens)"},
        {R"({"output":[],"error":{"message":"boom"}})",
         "OpenAI /v1/responses returned no usable output (status: unknown, reason: boom)"},
        {R"({"output":[],"status":"failed"})",
         "OpenAI /v1/responses returned no usable output (status: failed, reason: no reason "
         "given)"},
    };
    for (const auto& c : cases) {
        try {
            OpenAIResponsesAPI::parseCompletion(c.body);
            // Reached only when parsing returned normally, which is a failure for these bodies.
            ADD_FAILURE() << c.body;
        } catch (const KimiServiceError& e) {
            EXPECT_EQ(e, KimiServiceError::decode(c.message)) << c.body;
        }
    }
}

// Entries of other or no type are skipped, and only output_text parts are joined: "Hel" + "lo",
// without the refusal's "x". A call with an empty name is dropped. An incomplete status is no
// error here, because usable output came.
TEST(OpenAIResponsesAPI, ParseCompletionReadsTextCallsAndUsage) {
    auto [message, usage] = OpenAIResponsesAPI::parseCompletion(R"({
        "status":"incomplete",
        "output":[{"type":"reasoning"},{"no":"type"},
          {"type":"message","content":[{"type":"output_text","text":"Hel"},{"type":"refusal","text":"x"},
                                       {"type":"output_text","text":"lo"}]},
          {"type":"function_call","name":"lookup","arguments":""},
          {"type":"function_call","name":"","call_id":"skip"},
          {"type":"function_call","name":"f","id":"fid"}],
        "usage":{"output_tokens":7}})");
    EXPECT_EQ(message.content, "Hello");
    // The first call has no id of its own, so one is made from its name and a counter; its place
    // in the output array would have been 3, not 0. The second falls back to the item's "id".
    // Arguments given as "" are kept, while absent ones become "{}".
    EXPECT_EQ(message.toolCalls,
              (std::vector<AgentToolCall>{{"lookup_0", "lookup", ""}, {"fid", "f", "{}"}}));
    // The flag separates made-up ids from those the service sent.
    EXPECT_TRUE(message.toolCalls->at(0).idSynthesized);
    EXPECT_FALSE(message.toolCalls->at(1).idSynthesized);
    // Only 7 output tokens are given, so input counts as 0 and the total is 0 + 7.
    EXPECT_EQ(usage, (ChatUsage{0, 7, 7, std::nullopt, std::nullopt}));

    // An empty output is valid when the status is "completed", in contrast to the failed and
    // incomplete bodies above. Missing usage stays absent instead of turning into zeros.
    auto [empty, none] =
        OpenAIResponsesAPI::parseCompletion(R"({"output":[],"status":"completed"})");
    EXPECT_EQ(empty, (AgentMessage{AgentRole::assistant, std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt}));
    EXPECT_EQ(none, std::nullopt);
}

// Does not call finish(), so a test can see what ingest() alone released. The parser is taken by
// reference, and a later call continues the same stream.
Items feed(OpenAIResponsesStreamParser& parser, const std::vector<std::string>& chunks) {
    Items all;
    for (const auto& chunk : chunks)
        for (auto& item : parser.ingest(chunk))
            all.push_back(std::move(item));
    return all;
}

// The blank line is what ends the event and lets the parser act on it.
std::string event(const std::string& payload) {
    return "data: " + payload + "\n\n";
}

// One JSON object is spread over two data lines that must be joined before parsing, with CRLF
// endings throughout that event.
TEST(OpenAIResponsesStreamParser, FramingSplitsCharactersLinesAndFrames) {
    OpenAIResponsesStreamParser parser;
    const std::string frame =
        "event: response.output_text.delta\r\ndata: {\"type\":\"response.output_text.delta\",\r\n"
        "data: \"delta\":\"caf\xC3\xA9\"}\r\n\r\n: keepalive\n\ndata: [DONE]\n\n";
    // The first piece ends in \xC3, half of the "é", so the parser has to hold bytes back until
    // the rest arrives.
    const auto cut = frame.find("\xA9");  // inside the two-byte character
    auto items = feed(parser, {frame.substr(0, cut), frame.substr(cut)});
    // A single item means that the keepalive comment and [DONE] produce none.
    EXPECT_EQ(items, (Items{text("caf\xC3\xA9")}));
    // A last event without its blank line or line feed still counts at finish.
    feed(parser, {"data: {\"type\":\"response.completed\"}"});
    EXPECT_EQ(parser.finish(), (Items{done()}));
    EXPECT_TRUE(parser.sawTerminalEvent());
}

// Lines are given without endings, and the lambda supplies a new parser on request so that runs
// share no state. The total 7 is 3 + 4, as the payload has none.
TEST(OpenAIResponsesStreamParser, EveryLineEndingIsReadWholeOrCut) {
    expectEveryLineEndingReads(
        {"event: response.output_text.delta",
         R"(data: {"type":"response.output_text.delta","output_index":0,"delta":"Hi"})", "",
         ": keepalive", "",
         R"(data: {"type":"response.completed","response":{"usage":{"input_tokens":3,"output_tokens":4}}})",
         ""},
        {text("Hi"), usage(3, 4, 7), done()}, [] { return OpenAIResponsesStreamParser(); });
}

// Only a line feed ends a line: a carriage return elsewhere is part of the line, however the
// bytes are cut.
TEST(OpenAIResponsesStreamParser, ALoneCarriageReturnStaysInItsLine) {
    // In the first case the carriage return falls between JSON tokens, where it is mere
    // whitespace, so the object still parses. In the second, both objects end up in one line that
    // is not valid JSON, and nothing comes out.
    const struct {
        const char* name;
        std::string body;
        Items items;
    } cases[] = {
        {"inside a data line",
         "data: {\"type\":\"response.output_text.delta\",\r\"delta\":\"Hi\"}\n\n",
         {text("Hi")}},
        {"CR alone never ends an event",
         "data: {\"type\":\"response.output_text.delta\",\"delta\":\"a\"}\r\r"
         "data: {\"type\":\"response.output_text.delta\",\"delta\":\"b\"}\r\r\n\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs up to and including the full size, so an empty first piece and an empty last piece
        // are covered too.
        for (std::size_t cut = 0; cut <= c.body.size(); ++cut) {
            OpenAIResponsesStreamParser parser;
            auto items = feed(parser, {c.body.substr(0, cut), c.body.substr(cut)});
            // Items released only at the end must count as well, or the empty expectation of the
            // second case would prove little.
            for (auto& item : parser.finish())
                items.push_back(std::move(item));
            EXPECT_EQ(items, c.items) << "cut at " << cut;
        }
    }
}

// Call 1 is announced without an id and gets "lookup_0". Its arguments.done text replaces the
// partial delta and completes it, so the later item.done with "{}" adds nothing. The delta for
// index 9 belongs to no known call and is dropped. Call 2 was never announced, so it completes
// without a started item, and its blank arguments become "{}".
TEST(OpenAIResponsesStreamParser, ToolCallsCompleteOnce) {
    OpenAIResponsesStreamParser parser;
    auto items = feed(
        parser,
        {
            event(
                R"({"type":"response.output_item.added","output_index":1,"item":{"type":"function_call","name":"lookup"}})"),
            event(
                R"({"type":"response.function_call_arguments.delta","output_index":1,"delta":"{\"q\":"})"),
            event(
                R"({"type":"response.function_call_arguments.delta","output_index":9,"delta":"lost"})"),
            event(
                R"({"type":"response.function_call_arguments.done","output_index":1,"arguments":"{\"q\":2}"})"),
            event(
                R"({"type":"response.output_item.done","output_index":1,"item":{"type":"function_call","name":"lookup","arguments":"{}"}})"),
            event(
                R"({"type":"response.output_item.done","output_index":2,"item":{"type":"function_call","call_id":"c2","name":"f","arguments":"  "}})"),
        });
    EXPECT_EQ(items,
              (Items{started("lookup_0", "lookup"), completed("lookup_0", "lookup", "{\"q\":2}"),
                     completed("c2", "f", "{}")}));
}

// Output 0 was already streamed, so its done message would repeat "Hi" and is suppressed. Output 1
// had no deltas, so its text is taken from the done message.
TEST(OpenAIResponsesStreamParser, MessageDoneTextOnlyWhenNotStreamed) {
    OpenAIResponsesStreamParser parser;
    const std::string messageDone0 =
        R"({"type":"response.output_item.done","output_index":0,"item":{"type":"message","content":[{"type":"output_text","text":"Hi"}]}})";
    const std::string messageDone1 =
        R"({"type":"response.output_item.done","output_index":1,"item":{"type":"message","content":[{"type":"output_text","text":"Only"}]}})";
    auto items = feed(
        parser,
        {
            event(R"({"type":"response.output_text.delta","output_index":0,"delta":"Hi"})"),
            event(messageDone0),
            event(messageDone1),
            event(
                R"({"type":"response.completed","response":{"usage":{"input_tokens":3,"output_tokens":4,"output_tokens_details":{"reasoning_tokens":1}}}})"),
        });
    // Reasoning tokens are reported separately and not added to the total: 3 + 4 = 7.
    EXPECT_EQ(items, (Items{text("Hi"), text("Only"), usage(3, 4, 7, 1), done()}));
    // Texts of separate outputs are joined without a separator.
    EXPECT_EQ(parser.assistantMessage().content, "HiOnly");
    EXPECT_EQ(parser.usage(), (ChatUsage{3, 4, 7, 1, std::nullopt}));
}

TEST(OpenAIResponsesStreamParser, TerminalAndErrorFailures) {
    struct Case {
        std::vector<std::string> events;
        Items items;
        // Empty when what arrived can be used as the answer.
        std::optional<std::string> failure;
        // An "error" event alone does not count as terminal; the row that pairs one with
        // response.failed is true because of the latter.
        bool terminal;
    };
    // The status shown comes from the response object when it has one, so a response.failed event
    // can read "incomplete". An error event after response.failed replaces the failure text. Such
    // an event is rendered as code and message, else by its nested type, else as plain "error".
    const Case cases[] = {
        // Cut short after some text or a finished call: what came is the answer, as if completed.
        {{R"({"type":"response.output_text.delta","delta":"x"})",
          R"({"type":"response.incomplete","response":{"status":"incomplete","incomplete_details":{"reason":"max_output_tokens"},"usage":{"input_tokens":2,"output_tokens":5}}})"},
         {text("x"), usage(2, 5, 7), done()},
         std::nullopt,
         true},
        {{R"({"type":"response.output_item.done","output_index":0,"item":{"type":"function_call","name":"f","call_id":"c0","arguments":"{}"}})",
          R"({"type":"response.incomplete","response":{"status":"incomplete"}})"},
         {completed("c0", "f", "{}"), done()},
         std::nullopt,
         true},
        // A function call still pending when the limit hit is reported, never run, even after text.
        {{R"({"type":"response.output_text.delta","delta":"x"})",
          R"({"type":"response.output_item.added","output_index":1,"item":{"type":"function_call","name":"web_search","call_id":"c1"}})",
          R"({"type":"response.function_call_arguments.delta","output_index":1,"delta":"{\"q\":\"ve"})",
          R"({"type":"response.incomplete","response":{"status":"incomplete","incomplete_details":{"reason":"max_output_tokens"}}})"},
         {text("x"), started("c1", "web_search")},
         "OpenAI /v1/responses stream ended incomplete (reason: max_output_tokens); the "
         "unfinished web_search call was not run",
         true},
        {{R"({"type":"response.incomplete"})"},
         {},
         "OpenAI /v1/responses stream produced no usable output (status: incomplete, reason: no "
         "reason given)",
         true},
        {{R"({"type":"response.failed","response":{"status":"incomplete","incomplete_details":{"reason":"content_filter"}}})"},
         {},
         "OpenAI /v1/responses stream produced no usable output (status: incomplete, reason: "
         "content_filter)",
         true},
        {{R"({"type":"response.failed","response":{"status":"failed"}})",
          R"({"type":"error","code":"server_error","message":"later"})"},
         {},
         "server_error: later",
         true},
        {{R"({"type":"response.failed","response":{"status":"failed","error":{"message":"boom"}}})"},
         {},
         "OpenAI /v1/responses stream produced no usable output (status: failed, reason: boom)",
         true},
        {{R"({"type":"error","code":"rate_limit","message":"slow down"})"},
         {},
         "rate_limit: slow down",
         false},
        {{R"({"type":"error","error":{"type":"server_error"}})"}, {}, "server_error", false},
        {{R"({"type":"error"})"}, {}, "error", false},
    };
    for (const auto& c : cases) {
        // A new parser for each row, since failure and terminal state persist across events.
        // finish() is not called, so the state compared below comes from ingest() alone.
        OpenAIResponsesStreamParser parser;
        Items items;
        for (const auto& e : c.events)
            for (auto& item : parser.ingest(event(e)))
                items.push_back(item);
        // The last event is printed on a mismatch to identify the row.
        EXPECT_EQ(items, c.items) << c.events.back();
        EXPECT_EQ(parser.failure(), c.failure) << c.events.back();
        EXPECT_EQ(parser.sawTerminalEvent(), c.terminal) << c.events.back();
    }
}

}  // namespace
}  // namespace velnor
