// Request bodies, settings and reply reading of the vendor dialects.
#include <gtest/gtest.h>

#include "core/services/providers/anthropic/anthropic_messages.h"
#include "core/services/providers/common/chat_completion_reply.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/openai/openai_settings.h"
#include "tests/core/services/providers/error_capture.h"

namespace velnor {
namespace {

using nlohmann::json;
using testing::captureError;

// Builds an assistant turn that holds tool calls and no text, which is a different case from one
// with empty text.
AgentMessage withCalls(std::vector<AgentToolCall> calls) {
    return AgentMessage{AgentRole::assistant, std::nullopt, std::move(calls), std::nullopt,
                        std::nullopt};
}

TEST(AnthropicMessages, ConversationMapping) {
    // The list mixes the cases that need special handling: an assistant turn before any user turn,
    // blank system texts, arguments that are not an object, a tool result with no id or content,
    // and an empty user message.
    std::vector<AgentMessage> messages{
        AgentMessage::assistant("dropped: leading assistant"),
        AgentMessage::system("  Be brief.  "),
        AgentMessage::system(""),
        AgentMessage::system("Cite."),
        AgentMessage::user("find it"),
        withCalls({{"c1", "search", "[1]"}, {"c2", "lookup", " {\"b\":1} "}}),
        AgentMessage::toolResult("c1", "search", "r1"),
        AgentMessage{AgentRole::tool, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        AgentMessage::user(""),
        AgentMessage::user("thanks"),
    };
    auto [system, list] = AnthropicMessages::splitSystemAndMessages(messages);
    // System texts are trimmed, empty ones are skipped, and the rest are joined with a blank line
    // between them.
    EXPECT_EQ(system, "Be brief.\n\nCite.");
    // Neighbouring tool results and user text merge into one user turn, to which the empty user
    // message adds nothing. The arguments "[1]" are valid JSON but no object, so the input becomes
    // {}. The result without an id is kept with empty strings.
    EXPECT_EQ(list, json::parse(R"([
        {"role":"user","content":[{"type":"text","text":"find it"}]},
        {"role":"assistant","content":[
            {"type":"tool_use","id":"c1","name":"search","input":{}},
            {"type":"tool_use","id":"c2","name":"lookup","input":{"b":1}}]},
        {"role":"user","content":[
            {"type":"tool_result","tool_use_id":"c1","content":"r1"},
            {"type":"tool_result","tool_use_id":"","content":""},
            {"type":"text","text":"thanks"}]}])"));

    // A system text of blanks leaves no system prompt at all, and a conversation of nothing but a
    // leading assistant turn leaves an empty list.
    auto [noSystem, empty] = AnthropicMessages::splitSystemAndMessages(
        {AgentMessage::system(" "), AgentMessage::assistant("a")});
    EXPECT_EQ(noSystem, std::nullopt);
    EXPECT_EQ(empty, json::array());
}

TEST(AnthropicMessages, RequestBodyTools) {
    // The empty parameters text is replaced by the schema of an object without properties, so
    // input_schema is still present.
    auto body =
        AnthropicMessages::requestBody("m", 10, true, {AgentMessage::user("x")}, {{"t", "d", ""}});
    EXPECT_EQ(
        body["tools"],
        json::parse(
            R"([{"name":"t","description":"d","input_schema":{"type":"object","properties":{}}}])"));
    EXPECT_EQ(body["tool_choice"], json::parse(R"({"type":"auto"})"));
    EXPECT_EQ(body["stream"], true);
    // Unused options are left out of the body; stream is missing when off, not sent as false.
    auto plain = AnthropicMessages::requestBody("m", 10, false, {}, {});
    EXPECT_FALSE(plain.contains("tools") || plain.contains("tool_choice") ||
                 plain.contains("stream") || plain.contains("system"));
}

TEST(AnthropicMessages, ParseCompletion) {
    // Blocks lacking a needed field are passed over: the text without a type and the tool use
    // without an id leave no trace in the result.
    auto [message, usage] = AnthropicMessages::parseCompletion(R"({"content":[
        {"type":"text","text":"a"},{"text":"no type"},{"type":"text","text":"b"},
        {"type":"tool_use","id":"t","name":"n","input":{"z":1,"a":2}},{"type":"tool_use","name":"n"},
        {"type":"tool_use","id":"u","name":"m","input":[1]}],
        "usage":{"input_tokens":10,"output_tokens":5,"cache_read_input_tokens":3}})");
    EXPECT_EQ(message.content, "ab");
    // Input objects are written back as text with sorted keys, so z and a change places. The input
    // [1] is not an object and becomes "{}", but the call itself stays.
    EXPECT_EQ(message.toolCalls,
              (std::vector<AgentToolCall>{{"t", "n", R"({"a":2,"z":1})"}, {"u", "m", "{}"}}));
    // The total is 10 + 5 = 15. The 3 cached tokens are reported in their own field and not added.
    EXPECT_EQ(usage, (ChatUsage{10, 5, 15, std::nullopt, 3}));

    // An empty content list is a valid reply with neither text nor calls, and an empty usage
    // object counts as no usage, not as zeros.
    auto [empty, none] = AnthropicMessages::parseCompletion(R"({"content":[],"usage":{}})");
    EXPECT_FALSE(empty.content || empty.toolCalls || none);
    // A list holding something other than an object fails just like a missing list or a body that
    // is not JSON.
    for (const char* body : {"{}", "not json", R"({"content":[1]})"})
        EXPECT_EQ(captureError([&] { AnthropicMessages::parseCompletion(body); }),
                  KimiServiceError::decode("no content[] in Anthropic response"));
}

TEST(AnthropicMessages, StreamEventReaders) {
    EXPECT_EQ(AnthropicMessages::textDelta(
                  R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"hi"}})"),
              "hi");
    // A piece of tool input comes under the same event type but is not text, so it must not reach
    // the reader as such.
    EXPECT_EQ(
        AnthropicMessages::textDelta(
            R"({"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"{"}})"),
        std::nullopt);
    // A fractional index does not stop the read, and the escaped quote comes back decoded.
    EXPECT_EQ(
        AnthropicMessages::textDelta(
            R"({"type":"content_block_delta","index":0.5,"delta":{"type":"text_delta","text":"a\"b"}})"),
        "a\"b");
    // Empty text, a delta that is not an object, and a text delta under another event type all
    // read as no text.
    for (const char* p :
         {R"({"type":"content_block_delta","delta":{"type":"text_delta","text":""}})",
          R"({"type":"content_block_delta","delta":"text_delta"})",
          R"({"type":"message_delta","delta":{"type":"text_delta","text":"x"}})"})
        EXPECT_EQ(AnthropicMessages::textDelta(p), std::nullopt) << p;
    // Blanks around the object are tolerated, and the result joins the error type and the message
    // with a colon.
    EXPECT_EQ(
        AnthropicMessages::streamError(
            R"( {"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}} )"),
        "overloaded_error: Overloaded");
    // The text gets shorter as fields go missing: first the type alone, then the plain word
    // "error". An event that is no error gives nullopt, so a caller can tell the two apart.
    EXPECT_EQ(AnthropicMessages::streamError(R"({"type":"error","error":{"type":"api_error"}})"),
              "api_error");
    EXPECT_EQ(AnthropicMessages::streamError(R"({"type":"error"})"), "error");
    EXPECT_EQ(AnthropicMessages::streamError(R"({"type":"ping"})"), std::nullopt);
}

TEST(AnthropicSettings, FromEnvironment) {
    // An empty key and a missing key both mean that the provider is not configured.
    EXPECT_FALSE(AnthropicSettings::fromEnvironment(std::string(""), {}));
    EXPECT_FALSE(AnthropicSettings::fromEnvironment(std::nullopt, {}));
    // Blanks do count as a key: it is neither trimmed nor tested for being blank, unlike the base
    // URL and the model further down.
    EXPECT_EQ(AnthropicSettings::fromEnvironment(std::string("  "), {})->apiKey, "  ");
    struct Case {
        const char* maxTokens;
        std::int64_t expected;
    };
    // The number must fill the whole text, so a leading space already brings back the default of
    // 4096. A minus sign is accepted and no lower bound applies, so -3 stays -3. The 20-digit
    // value does not fit in 64 bits and also gives the default.
    for (auto c : {Case{" 100", 4096}, Case{"abc", 4096}, Case{"-3", -3},
                   Case{"99999999999999999999", 4096}}) {
        auto s = AnthropicSettings::fromEnvironment(std::string("k"),
                                                    {{"ANTHROPIC_MAX_TOKENS", c.maxTokens}});
        EXPECT_EQ(s->maxTokens, c.expected) << c.maxTokens;
    }
    // The base URL is blank and falls back to the default, while the model is trimmed of its space
    // and line feed.
    auto s = AnthropicSettings::fromEnvironment(
        std::string("k"), {{"ANTHROPIC_BASE_URL", "   "}, {"ANTHROPIC_MODEL", " claude-x\n"}});
    EXPECT_EQ(s->baseURL, AnthropicSettings::defaultBaseURL);
    EXPECT_EQ(s->model, "claude-x");
    EXPECT_EQ(s->version, "2023-06-01");
    EXPECT_TRUE(s->messagesURL().ends_with("/v1/messages"));
}

TEST(OpenAISettings, FromEnvironment) {
    // With no variables set the effort is "high", and that selects the responses endpoint; both
    // endpoint URLs can be built either way.
    auto defaults = OpenAISettings::fromEnvironment(std::string("k"), {});
    EXPECT_EQ(defaults->model, "gpt-5.6-luna");
    EXPECT_EQ(defaults->maxTokens, 4096);
    EXPECT_EQ(defaults->temperature, std::nullopt);
    EXPECT_EQ(defaults->reasoningEffort, "high");
    EXPECT_TRUE(defaults->usesResponsesAPI());
    EXPECT_TRUE(defaults->chatURL().ends_with("/v1/chat/completions"));
    EXPECT_TRUE(defaults->responsesURL().ends_with("/v1/responses"));

    // Neither a leading space nor a trailing letter is forgiven: " 8000" and "8k" both give 4096,
    // not 8000 or 8.
    EXPECT_EQ(OpenAISettings::fromEnvironment(std::string("k"), {{"OPENAI_MAX_TOKENS", " 8000"}})
                  ->maxTokens,
              4096);
    EXPECT_EQ(
        OpenAISettings::fromEnvironment(std::string("k"), {{"OPENAI_MAX_TOKENS", "8k"}})->maxTokens,
        4096);
    // A leading plus sign is accepted as part of the number.
    EXPECT_EQ(OpenAISettings::fromEnvironment(std::string("k"), {{"OPENAI_MAX_TOKENS", "+8000"}})
                  ->maxTokens,
              8000);
    EXPECT_EQ(OpenAISettings::fromEnvironment(std::string("k"), {{"OPENAI_TEMPERATURE", "0.2"}})
                  ->temperature,
              0.2);
    // One trailing space makes the number invalid, and the temperature is then left unset instead
    // of getting a default.
    EXPECT_EQ(OpenAISettings::fromEnvironment(std::string("k"), {{"OPENAI_TEMPERATURE", "0.2 "}})
                  ->temperature,
              std::nullopt);
    // Unlike the numbers, the effort is trimmed before use. The value "none" turns the responses
    // endpoint off, so the choice of endpoint hangs on this setting.
    auto none =
        OpenAISettings::fromEnvironment(std::string("k"), {{"OPENAI_REASONING_EFFORT", " none "}});
    EXPECT_EQ(none->reasoningEffort, "none");
    EXPECT_FALSE(none->usesResponsesAPI());
    EXPECT_FALSE(OpenAISettings::fromEnvironment(std::string(""), {}));
}

// A base URL or endpoint is any text that parses as a URL: one without a host, or with a user and
// password in it, is taken as given.
TEST(ProviderSettings, AnEndpointIsAnyTextThatParsesAsAURL) {
    const struct {
        const char* url;
        bool taken;
    } cases[] = {
        {" https://user:pw@proxy.example/v1 ", true},
        {"http:///v1", true},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // What is expected is the trimmed text, otherwise unchanged: the user, the password and
        // the missing host stay as they were given.
        const std::string given = c.taken ? std::string(providers::trimWhitespace(c.url)) : "";
        auto anthropic =
            AnthropicSettings::fromEnvironment(std::string("k"), {{"ANTHROPIC_BASE_URL", c.url}});
        EXPECT_EQ(anthropic->baseURL,
                  c.taken ? given : std::string(AnthropicSettings::defaultBaseURL));
        auto openAI =
            OpenAISettings::fromEnvironment(std::string("k"), {{"OPENAI_BASE_URL", c.url}});
        // A rejected URL brings back the built-in base, the same one a default-constructed
        // settings object has.
        EXPECT_EQ(openAI->baseURL, c.taken ? given : OpenAISettings{}.baseURL);
        auto selfHost = SelfHostSettings::fromEnvironment({{"VELNOR_SELFHOST_ENDPOINT", c.url}});
        EXPECT_EQ(selfHost.has_value(), c.taken);
        if (selfHost) {
            EXPECT_EQ(selfHost->baseURL, given);
        }
    }
}

TEST(OpenAISettings, ChatRequestBodyEffort) {
    std::vector<ToolSpec> tools{{"a", "", "{}"}, {"b", "", "{}"}};
    // The caller asks for "low", but for this model the presence of tools turns the effort into
    // "none". The two cases below change one condition each: without tools "low" is kept, and
    // another model keeps its effort even with tools.
    auto withTools = OpenAISettings::chatRequestBody("gpt-5.6-luna", 10, std::nullopt, false, {},
                                                     tools, std::string("low"));
    EXPECT_EQ(withTools["reasoning_effort"], "none");
    EXPECT_EQ(withTools["tools"].size(), 2u);
    EXPECT_EQ(withTools["tool_choice"], "auto");
    auto noTools = OpenAISettings::chatRequestBody("gpt-5.6-luna", 10, std::nullopt, true, {}, {},
                                                   std::string("low"));
    EXPECT_EQ(noTools["reasoning_effort"], "low");
    // Streaming adds the request for usage counts; the body without streaming, checked last, has
    // neither key.
    EXPECT_EQ(noTools["stream_options"], json::parse(R"({"include_usage":true})"));
    auto other =
        OpenAISettings::chatRequestBody("o-model", 10, 0.5, false, {}, tools, std::string("high"));
    EXPECT_EQ(other["reasoning_effort"], "high");
    EXPECT_FALSE(other.contains("stream") || other.contains("stream_options"));
}

TEST(ChatCompletionReply, Parse) {
    // The first call has no id and no arguments, the second is complete, and the third has no
    // function and is dropped.
    auto [message, usage] =
        parseChatCompletion(R"({"choices":[{"message":{"content":null,"tool_calls":[
        {"function":{"name":"s"}},{"id":"x","function":{"name":"t","arguments":"{\"a\":1}"}},{"id":"skip"}]}}],
        "usage":{"total_tokens":3}})");
    EXPECT_EQ(message.content, std::nullopt);
    // The missing id is made from the function name and the position, giving s_0, and missing
    // arguments become "{}".
    EXPECT_EQ(message.toolCalls,
              (std::vector<AgentToolCall>{{"s_0", "s", "{}"}, {"x", "t", "{\"a\":1}"}}));
    // The flag tells an id made while parsing from one that the reply itself gave.
    EXPECT_TRUE(message.toolCalls->at(0).idSynthesized);
    EXPECT_FALSE(message.toolCalls->at(1).idSynthesized);
    // Missing counts read as 0, while the given total of 3 is kept and not recomputed from them.
    EXPECT_EQ(usage, (ChatUsage{0, 0, 3, std::nullopt, std::nullopt}));
    // Empty is not the same as absent: an empty string and an empty list come through as such,
    // whereas the null content above became nullopt.
    auto [emptyCalls, _] =
        parseChatCompletion(R"({"choices":[{"message":{"content":"","tool_calls":[]}}]})");
    EXPECT_EQ(emptyCalls.content, "");
    EXPECT_EQ(emptyCalls.toolCalls, std::vector<AgentToolCall>{});
    // Missing choices, an empty list, text that is not JSON and a choice without a message all end
    // in the same error, so callers have one case to handle.
    for (const char* body : {"{}", R"({"choices":[]})", "nope", R"({"choices":[{"text":"x"}]})"})
        EXPECT_EQ(captureError([&] { parseChatCompletion(body); }),
                  KimiServiceError::decode("no choices[0].message"));
}

TEST(SelfHostSettings, FromEnvironmentAndBody) {
    // The endpoint is what switches this provider on: a blank one, or a token without any, gives
    // no settings, whatever else is set.
    EXPECT_FALSE(SelfHostSettings::fromEnvironment(
        {{"VELNOR_SELFHOST_ENDPOINT", "  "}, {"VELNOR_SELFHOST_MODEL", "m"}}));
    EXPECT_FALSE(SelfHostSettings::fromEnvironment({{"VELNOR_SELFHOST_TOKEN", "t"}}));
    // The blank token counts as none, so this plain http endpoint is accepted; the next test shows
    // plain http to a remote host being refused once a real token is set.
    auto s = SelfHostSettings::fromEnvironment(
        {{"VELNOR_SELFHOST_ENDPOINT", " http://10.0.0.5:8000/v1 "},
         {"VELNOR_SELFHOST_TOKEN", "  "}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->token, std::nullopt);
    // No model variable was given, so this is the default.
    EXPECT_EQ(s->model, "moonshotai/Kimi-K2-Instruct");
    EXPECT_EQ(s->chatURL(), "http://10.0.0.5:8000/v1/chat/completions");

    // The model name is sent with its prefix, although the part after the slash is what decides
    // the extra fields.
    auto body = SelfHostSettings::requestBody(s->model, 16000, false, {}, {});
    EXPECT_EQ(body["model"], "moonshotai/Kimi-K2-Instruct");
    EXPECT_EQ(body["thinking"],
              json::parse(R"({"type":"enabled"})"));  // family of Kimi-K2-Instruct
    // A name outside the known families gets a temperature.
    EXPECT_TRUE(SelfHostSettings::requestBody("plain", 5, false, {}, {}).contains("temperature"));
    // The trailing slashes go out unchanged, and yet the name is still recognised as one that
    // takes reasoning_effort.
    EXPECT_EQ(SelfHostSettings::requestBody("kimi-k3//", 5, false, {}, {})["model"], "kimi-k3//");
    EXPECT_TRUE(
        SelfHostSettings::requestBody("kimi-k3//", 5, false, {}, {}).contains("reasoning_effort"));
}

TEST(SelfHostSettings, BearerTokenNeverTravelsInClearToARemoteHost) {
    struct Case {
        const char* endpoint;
        bool provider;
    };
    for (auto c :
         {Case{"http://gpu-box.example:8000/v1", false}, Case{"https://gpu-box.example/v1", true},
          Case{"http://127.0.0.1:8000/v1", true}, Case{"http://localhost:8000/v1", true},
          Case{"http://[::1]:8000/v1", true}, Case{"https://user:pw@gpu-box.example/v1", true},
          Case{"http://user@gpu-box.example/v1", false}, Case{"http:///v1", false},
          Case{"ftp://127.0.0.1/v1", false}}) {
        auto s = SelfHostSettings::fromEnvironment(
            {{"VELNOR_SELFHOST_ENDPOINT", c.endpoint}, {"VELNOR_SELFHOST_TOKEN", "secret"}});
        // A refused endpoint gives no settings at all; the token is not silently dropped to let
        // the request go ahead without it.
        EXPECT_EQ(s.has_value(), c.provider) << c.endpoint;
    }
}

TEST(KimiSupport, ModelErrorContentDeltaAndBackoff) {
    // Two conditions must hold: the word "model" in any letter case, and a fitting status. The 400
    // lacks the word, and the 500 has it but is a server failure.
    EXPECT_TRUE(KimiSupport::isModelError(404, "The MODEL was not found"));
    EXPECT_FALSE(KimiSupport::isModelError(400, "bad request"));
    EXPECT_FALSE(KimiSupport::isModelError(500, "model"));
    EXPECT_EQ(KimiSupport::contentDelta(R"({"choices":[{"delta":{"content":"hi"}}]})"), "hi");
    // All of these give no text. A malformed element later in the list spoils the whole chunk,
    // even when the first one holds valid text.
    for (const char* p : {R"({"choices":[{"delta":{"content":""}}]})",
                          R"({"choices":[{"delta":{"content":null}}]})",
                          R"({"choices":[{"delta":{"role":"assistant"}}]})", R"({"choices":[]})",
                          R"({"choices":[{"nodelta":1}]})", "[DONE]",
                          // every element must carry a delta whose content is text or null
                          R"({"choices":[{"delta":{"content":"a"}},{"nodelta":1}]})",
                          R"({"choices":[{"delta":{"content":"a"}},{"delta":{"content":7}}]})",
                          R"({"choices":[{"delta":{"content":"a"}},3]})",
                          R"({"choices":{"delta":{"content":"a"}}})",
                          // the same rules where the fast reader hands over to the full parser
                          R"({"created":1.5,"choices":[{"delta":{"content":""}}]})",
                          R"({"created":1.5,"choices":[{"delta":{"role":"assistant"}}]})"})
        EXPECT_EQ(KimiSupport::contentDelta(p), std::nullopt) << p;
    // Escapes are decoded; a chunk the fast reader leaves to the full parser (a fraction) reads
    // the same.
    EXPECT_EQ(KimiSupport::contentDelta(R"({"choices":[{"delta":{"content":"h\u00e9\n"}}]})"),
              "h\xC3\xA9\n");
    EXPECT_EQ(KimiSupport::contentDelta(
                  R"({"created":1.5,"choices":[{"delta":{"content":"x"},"logprobs":null}]})"),
              "x");
    // The first element is the choice whatever its "index" says, and a refusal is the text where
    // no content comes: in the vendor's exact layout, in a plain one, and where the fast reader
    // hands over (fraction).
    struct Case {
        // An empty text in a case means that contentDelta must give nothing for that payload.
        const char* payload;
        std::optional<std::string> text;
    };
    for (
        const auto& c : {
            // In the row whose first delta is empty the result is nothing, although the second
            // element has text: later elements are not searched. Content wins over a refusal when
            // both are there, and an empty refusal counts as no text.
            Case{
                R"({"id":"c","object":"chat.completion.chunk","created":1,"model":"m","choices":[{"index":1,"delta":{"content":"other"},"finish_reason":null}]})",
                "other"},
            Case{R"({"choices":[{"index":1,"delta":{"content":"other"}}]})", "other"},
            Case{R"({"created":1.5,"choices":[{"index":1,"delta":{"content":"other"}}]})", "other"},
            Case{
                R"({"choices":[{"index":1,"delta":{"content":"b"}},{"index":0,"delta":{"content":"a"}}]})",
                "b"},
            Case{
                R"({"created":1.5,"choices":[{"index":1,"delta":{"content":"b"}},{"index":0,"delta":{"content":"a"}}]})",
                "b"},
            Case{R"({"choices":[{"delta":{}},{"index":0,"delta":{"content":"a"}}]})", std::nullopt},
            Case{R"({"choices":[{"delta":{"content":null,"refusal":"No."}}]})", "No."},
            Case{R"({"created":1.5,"choices":[{"delta":{"refusal":"No."}}]})", "No."},
            Case{R"({"choices":[{"delta":{"content":"","refusal":""}}]})", std::nullopt},
            Case{R"({"choices":[{"delta":{"content":"Yes","refusal":"No."}}]})", "Yes"},
            Case{R"({"created":1.5,"choices":[{"delta":{"content":"Yes","refusal":"No."}}]})",
                 "Yes"},
        })
        EXPECT_EQ(KimiSupport::contentDelta(c.payload), c.text) << c.payload;
    // The first argument counts down as waits grow: 2, 1 and 0 give 2, 4 and 8 seconds. Carrying
    // the halving on to 5 would give 0.25, but the result there is 1.
    EXPECT_EQ(KimiSupport::backoffSeconds(2, std::nullopt), 2.0);
    EXPECT_EQ(KimiSupport::backoffSeconds(1, std::nullopt), 4.0);
    EXPECT_EQ(KimiSupport::backoffSeconds(0, std::nullopt), 8.0);
    EXPECT_EQ(KimiSupport::backoffSeconds(5, std::nullopt), 1.0);
    // A given wait replaces the computed one entirely: 30 s is returned where 2 s would have been.
    EXPECT_EQ(KimiSupport::backoffSeconds(2, 30.0), 30.0);
}

}  // namespace
}  // namespace velnor
