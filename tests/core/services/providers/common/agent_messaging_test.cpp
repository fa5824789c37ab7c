#include "core/services/providers/common/agent_messaging.h"

#include <gtest/gtest.h>

#include "core/services/providers/common/tool_call_assembler.h"
#include "core/services/providers/kimi/kimi_request_body.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {
namespace {

using nlohmann::json;

TEST(AgentRole, RawValueIsExactAndCaseSensitive) {
    EXPECT_EQ(agentRoleFromRawValue("tool"), AgentRole::tool);
    EXPECT_EQ(agentRoleFromRawValue("Assistant"), std::nullopt);
    EXPECT_EQ(agentRoleFromRawValue(""), std::nullopt);
}

TEST(KimiModelFamily, ResolvesByCaseInsensitivePrefix) {
    EXPECT_EQ(resolveKimiModelFamily("KIMI-K3-preview"), KimiModelFamily::k3);
    EXPECT_EQ(resolveKimiModelFamily("kimi-k2.6"), KimiModelFamily::k2x);
    EXPECT_EQ(resolveKimiModelFamily("gpt-5.6-luna"), KimiModelFamily::other);
    // Lower-cased as Unicode lower-cases: the Kelvin sign K (U+212A) is a k, and I-dot (U+0130)
    // is an i followed by a combining dot, which no prefix here matches.
    EXPECT_EQ(resolveKimiModelFamily("\u212Aimi-K3"), KimiModelFamily::k3);
    EXPECT_EQ(resolveKimiModelFamily("\u212AIMI-\u212A2-turbo"), KimiModelFamily::k2x);
    EXPECT_EQ(resolveKimiModelFamily("K\u0130MI-K3"), KimiModelFamily::other);
}

TEST(AgentMessage, ToolResultAndEqualityDistinguishAbsentFromEmptyCalls) {
    auto result = AgentMessage::toolResult("c1", "web_search", "found");
    EXPECT_EQ(result.role, AgentRole::tool);
    EXPECT_EQ(result.content, "found");
    EXPECT_EQ(result.toolCallID, "c1");
    EXPECT_FALSE(result.toolCalls.has_value());

    auto a = AgentMessage::assistant("x");
    auto b = a;
    b.toolCalls = std::vector<AgentToolCall>{};
    EXPECT_NE(a, b);
}

TEST(KimiAgentConfig, DefaultsAndEndpoints) {
    KimiAgentConfig config;
    EXPECT_EQ(config.model, "kimi-k3");
    EXPECT_EQ(config.fallbackModel, "kimi-k2.6");
    EXPECT_EQ(config.reasoningEffort, "low");
    EXPECT_DOUBLE_EQ(config.temperature, 0.6);
    EXPECT_EQ(config.maxTokens, 16000);
    EXPECT_EQ(config.maxRetries, 2);
    EXPECT_TRUE(config.chatEndpoint().ends_with("/v1/chat/completions"));
    EXPECT_TRUE(config.modelsEndpoint().ends_with("/v1/models"));
    EXPECT_EQ(KimiAgentConfig::resolve(Environment{}), config);
}

TEST(KimiAgentConfig, ResolveFromEnvironment) {
    struct Case {
        Environment env;
        std::string model;
        std::int64_t maxTokens;
        std::string baseURL;
    };
    const std::string base(KimiAgentConfig::defaultBaseURL);
    const Case cases[] = {
        {{{"MOONSHOT_MODEL", "   "}}, "kimi-k3", 16000, base},
        {{{"MOONSHOT_MODEL", " \tkimi-k2.6 "}}, "kimi-k2.6", 16000, base},
        {{{"MOONSHOT_MAX_TOKENS", "8000"}}, "kimi-k3", 8000, base},
        {{{"MOONSHOT_MAX_TOKENS", "+8000"}}, "kimi-k3", 8000, base},
        {{{"MOONSHOT_MAX_TOKENS", "-5"}}, "kimi-k3", -5, base},
        {{{"MOONSHOT_MAX_TOKENS", " 8000"}}, "kimi-k3", 16000, base},
        {{{"MOONSHOT_MAX_TOKENS", "8k"}}, "kimi-k3", 16000, base},
        {{{"MOONSHOT_BASE_URL", ""}}, "kimi-k3", 16000, base},
        {{{"MOONSHOT_BASE_URL", " https://kimi.example/v9 "}},
         "kimi-k3",
         16000,
         "https://kimi.example/v9"},
        // Horizontal white space of any kind is trimmed; a line break is part of the value.
        {{{"MOONSHOT_MODEL", "\u00A0kimi-k2.6\u3000\t"}}, "kimi-k2.6", 16000, base},
        {{{"MOONSHOT_MODEL", "kimi-k2.6\n"}}, "kimi-k2.6\n", 16000, base},
        {{{"MOONSHOT_BASE_URL", "\u2003https://kimi.example/v9\u00A0"}},
         "kimi-k3",
         16000,
         "https://kimi.example/v9"},
        // Whatever parses as a URL is taken, without a host or with user information.
        {{{"MOONSHOT_BASE_URL", "https://user:pw@kimi.example/v1"}},
         "kimi-k3",
         16000,
         "https://user:pw@kimi.example/v1"},
        {{{"MOONSHOT_BASE_URL", "unix:/run/kimi.sock"}}, "kimi-k3", 16000, "unix:/run/kimi.sock"},
        {{{"MOONSHOT_BASE_URL", "not a url"}}, "kimi-k3", 16000, base},
    };
    for (const auto& c : cases) {
        auto config = KimiAgentConfig::resolve(c.env);
        EXPECT_EQ(config.model, c.model) << c.env.begin()->second;
        EXPECT_EQ(config.maxTokens, c.maxTokens) << c.env.begin()->second;
        EXPECT_EQ(config.baseURL, c.baseURL) << c.env.begin()->second;
    }
}

TEST(ChatCompletionsWire, MessageForms) {
    auto tool = AgentMessage::toolResult("c1", "search", "r");
    EXPECT_EQ(tool.wire(),
              json::parse(R"({"role":"tool","content":"r","tool_call_id":"c1","name":"search"})"));

    auto user = AgentMessage::user("hi");
    user.name = "ignored";
    EXPECT_EQ(user.wire(), json::parse(R"({"role":"user","content":"hi"})"));

    AgentMessage calls{AgentRole::assistant, std::nullopt,
                       std::vector<AgentToolCall>{{"a", "x", "{}"}, {"b", "y", "{\"q\":1}"}},
                       std::nullopt, std::nullopt};
    EXPECT_EQ(calls.wire(), json::parse(R"({"role":"assistant","tool_calls":[
        {"id":"a","type":"function","function":{"name":"x","arguments":"{}"}},
        {"id":"b","type":"function","function":{"name":"y","arguments":"{\"q\":1}"}}]})"));

    calls.toolCalls = std::vector<AgentToolCall>{};
    EXPECT_EQ(calls.wire(), json::parse(R"({"role":"assistant"})"));
    EXPECT_EQ(AgentMessage::assistant("").wire(),
              json::parse(R"({"role":"assistant","content":""})"));
}

TEST(ChatCompletionsWire, ToolParametersFallBackToEmptyObject) {
    for (const char* params : {"not json", "[1,2]", "3", ""}) {
        ToolSpec spec{"t", "d", params};
        EXPECT_EQ(spec.wire()["function"]["parameters"], json::object()) << params;
    }
    ToolSpec spec{"t", "d", R"({"type":"object"})"};
    EXPECT_EQ(spec.wire(),
              json::parse(R"({"type":"function","function":{"name":"t","description":"d",
        "parameters":{"type":"object"}}})"));
}

TEST(ChatCompletionsWire, UsageParse) {
    EXPECT_EQ(ChatUsage::parse(json::parse(R"({"prompt_tokens":10,"completion_tokens":5})")),
              std::nullopt);
    EXPECT_EQ(ChatUsage::parse(json::object()), std::nullopt);
    EXPECT_EQ(ChatUsage::parse(
                  json::parse(R"({"prompt_tokens":10,"completion_tokens":5,"total_tokens":15})")),
              (ChatUsage{10, 5, 15, std::nullopt, std::nullopt}));
    EXPECT_EQ(ChatUsage::parse(json::parse(R"({"total_tokens":15.0,"prompt_tokens":"x",
        "completion_tokens_details":{"reasoning_tokens":4},"prompt_tokens_details":[1]})")),
              (ChatUsage{0, 0, 15, 4, std::nullopt}));
}

TEST(ToolCallAssembler, MergesFragmentsByIndexInFirstSeenOrder) {
    ToolCallAssembler assembler;
    assembler.ingest(json::parse(
        R"([{"index":1,"id":"b","function":{"name":"lookup","arguments":"{\"q\":"}}])"));
    assembler.ingest(json::parse(R"([{"index":0,"function":{"name":"search","arguments":""}},
                                     {"index":1,"function":{"arguments":"1}"}}])"));
    assembler.ingest(
        json::parse(R"([{"function":{"name":"search2"}},{"index":2,"function":{"name":"s"}}])"));
    auto calls = assembler.finish();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (AgentToolCall{"b", "lookup", "{\"q\":1}"}));
    EXPECT_EQ(calls[1], (AgentToolCall{"search2_0", "search2", ""}));
    EXPECT_EQ(calls[2], (AgentToolCall{"s_2", "s", ""}));
    // Only the ids made up here are marked so, for the tool loop to tell them from the server's.
    EXPECT_FALSE(calls[0].idSynthesized);
    EXPECT_TRUE(calls[1].idSynthesized);
    EXPECT_TRUE(calls[2].idSynthesized);
    EXPECT_EQ(assembler.finish(), calls);  // finish does not change the assembler
}

TEST(KimiRequestBody, FamilyDecidesTheSettingKeys) {
    KimiAgentConfig config;
    std::vector<AgentMessage> messages{AgentMessage::user("hi")};
    std::vector<ToolSpec> tools{{"t", "d", "{}"}};

    auto k3 = kimiChatRequestBody(config, "KIMI-K3", false, messages, tools);
    std::vector<std::string> keys;
    for (auto& [k, v] : k3.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"max_tokens", "messages", "model", "reasoning_effort",
                                              "tool_choice", "tools"}));

    auto k2 = kimiChatRequestBody(config, "kimi-k2.6", true, messages, {});
    EXPECT_EQ(k2["thinking"], json::parse(R"({"type":"enabled"})"));
    EXPECT_FALSE(k2.contains("temperature"));
    EXPECT_FALSE(k2.contains("tools"));
    EXPECT_EQ(k2["stream_options"], json::parse(R"({"include_usage":true})"));

    auto other = kimiChatRequestBody(config, "llama", false, {}, {});
    EXPECT_DOUBLE_EQ(other["temperature"].get<double>(), 0.6);
    EXPECT_EQ(other["messages"], json::array());
    EXPECT_FALSE(other.contains("reasoning_effort") || other.contains("thinking") ||
                 other.contains("stream"));
}

TEST(KimiServiceError, Descriptions) {
    EXPECT_STREQ(KimiServiceError::http(404, "nope").what(), "Kimi API error 404: nope");
    EXPECT_STREQ(KimiServiceError::rateLimited(5.0).what(), "Kimi rate limited (retry after 5.0s)");
    EXPECT_STREQ(KimiServiceError::rateLimited(1.5).what(), "Kimi rate limited (retry after 1.5s)");
    EXPECT_STREQ(KimiServiceError::rateLimited(std::nullopt).what(), "Kimi rate limited");
    EXPECT_STREQ(KimiServiceError::decode("m").what(), "Kimi decode error: m");
    EXPECT_STREQ(KimiServiceError::transport("m").what(), "Kimi transport error: m");
    EXPECT_STREQ(KimiServiceError::timeout().what(), "Kimi request timed out");
    EXPECT_STREQ(KimiServiceError::cancelled().what(), "Kimi request cancelled");
    EXPECT_STREQ(KimiServiceError::noResponse().what(), "Kimi: no HTTP response");
}

}  // namespace
}  // namespace velnor

#include "core/platform/json/json_support.h"
#include "core/services/providers/common/agent_provider_backend.h"

namespace velnor {
namespace {

TEST(AgentProviderChoice, OrderAndSwitches) {
    using B = AgentProviderBackend;
    struct Case {
        const char* value;
        std::vector<B> order;
    };
    for (const auto& c : {Case{" Claude ", {B::anthropic}}, Case{"CHATGPT", {B::openai}},
                          Case{"moonshot", {B::kimi}}, Case{"vllm\n", {B::selfhost}},
                          // Lower-cased in full Unicode: the Kelvin sign is a k.
                          Case{"\u212AIMI", {B::kimi}}, Case{"\u212A3", {B::kimi}},
                          Case{"foo", {B::selfhost, B::openai, B::anthropic}},
                          Case{"", {B::selfhost, B::openai, B::anthropic}}})
        EXPECT_EQ(AgentProviderChoice::order({{"VELNOR_MODEL_PROVIDER", c.value}}), c.order)
            << c.value;
    EXPECT_EQ(AgentProviderChoice::order({}),
              (std::vector<B>{B::selfhost, B::openai, B::anthropic}));
    EXPECT_EQ(enumFromName<AgentProviderBackend>("Kimi"), std::nullopt);

    EXPECT_TRUE(AgentProviderChoice::fallbackSwitchedOff({{"VELNOR_AGENT_FALLBACK", " OFF "}}));
    EXPECT_FALSE(AgentProviderChoice::fallbackSwitchedOff({{"VELNOR_AGENT_FALLBACK", "disabled"}}));
    EXPECT_TRUE(AgentProviderChoice::kimiRungEnabled({{"VELNOR_ENABLE_KIMI_RUNG", "yes"}}));
    EXPECT_FALSE(AgentProviderChoice::kimiRungEnabled({{"VELNOR_ENABLE_KIMI_RUNG", "2"}}));
    EXPECT_TRUE(AgentProviderChoice::providerNamed({{"VELNOR_MODEL_PROVIDER", "foo"}}));
    EXPECT_FALSE(AgentProviderChoice::providerNamed({{"VELNOR_MODEL_PROVIDER", "  "}}));
}

}  // namespace
}  // namespace velnor
