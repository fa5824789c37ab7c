/*
 * Translates between the provider-neutral conversation and Anthropic's JSON in both directions. On
 * the way out, requestBody has splitSystemAndMessages regroup the messages into turns and adds the
 * tool declarations. On the way back, parseCompletion reads a whole reply, while textDelta and
 * streamError each look at one stream event and answer with nothing when it is not theirs. The
 * functions keep no conversation state between calls, so a caller that reads a stream must itself
 * track whether it ended properly. Replies that cannot be used are thrown as KimiServiceError, the
 * error type shared with the Kimi provider.
 */
#include "core/services/providers/anthropic/anthropic_messages.h"

#include "core/platform/http/url.h"
#include "core/platform/json/fast_json.h"
#include "core/platform/text/decimal.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/common/stream_event_shapes.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

using namespace providers;

std::optional<AnthropicSettings> AnthropicSettings::fromEnvironment(
    const std::optional<std::string>& apiKey, const Environment& environment) {
    if (!apiKey || apiKey->empty())
        return std::nullopt;
    AnthropicSettings settings;
    settings.apiKey = *apiKey;
    // Points into the environment map instead of copying; null means the variable is not set,
    // which the checks below treat like a blank value.
    auto value = [&](const char* key) -> const std::string* {
        auto it = environment.find(key);
        return it == environment.end() ? nullptr : &it->second;
    };
    if (const auto* v = value("ANTHROPIC_MODEL"); v && !trimWhitespace(*v).empty())
        settings.model = std::string(trimWhitespace(*v));
    // The value must also parse as a URL, so a mistyped address leaves the default in place
    // instead of failing on the first request.
    if (const auto* v = value("ANTHROPIC_BASE_URL");
        v && !trimWhitespace(*v).empty() && Url::parse(trimWhitespace(*v)))
        settings.baseURL = std::string(trimWhitespace(*v));
    // The value goes to the strict parser untrimmed; when that gives nothing, maxTokens stays at
    // 4096.
    if (const auto* v = value("ANTHROPIC_MAX_TOKENS"))
        if (auto parsed = text::parseStrictInteger(*v))
            settings.maxTokens = *parsed;
    if (const auto* v = value("ANTHROPIC_VERSION"); v && !trimWhitespace(*v).empty())
        settings.version = std::string(trimWhitespace(*v));
    return settings;
}

// The static form serves the provider, which keeps the base URL but not the settings object.
std::string AnthropicSettings::messagesURL(std::string_view baseURL) {
    return appendingPathComponent(baseURL, "v1/messages");
}

// Works in three passes: each message becomes a turn of content blocks, neighbouring turns of one
// role are merged, and turns before the first user turn are dropped. For example, assistant "Hi",
// user "A", user "B" ends as one user turn with the two text blocks "A" and "B". System messages
// take no part in this and come back joined as the first element of the pair.
std::pair<std::optional<std::string>, nlohmann::json> AnthropicMessages::splitSystemAndMessages(
    const std::vector<AgentMessage>& messages) {
    struct Turn {
        std::string role;
        nlohmann::json blocks;
    };
    std::vector<Turn> turns;
    auto textBlock = [](const std::string& text) {
        return nlohmann::json{{"type", "text"}, {"text", text}};
    };
    for (const auto& message : messages) {
        switch (message.role) {
            case AgentRole::system:  // joined apart from the turns
                break;
            case AgentRole::user:
                // Messages without text add no turn, so no empty text block is sent.
                if (message.content && !message.content->empty())
                    turns.push_back({"user", nlohmann::json::array({textBlock(*message.content)})});
                break;
            case AgentRole::assistant: {
                // Text goes in before the tool calls, and both share one turn, so a reply that
                // spoke and then called a tool stays a single assistant message.
                nlohmann::json blocks = nlohmann::json::array();
                if (message.content && !message.content->empty())
                    blocks.push_back(textBlock(*message.content));
                if (message.toolCalls) {
                    for (const auto& call : *message.toolCalls) {
                        auto trimmed = trimWhitespace(call.arguments);
                        // The neutral form keeps arguments as a string, but tool_use needs a JSON
                        // object. Arguments that are blank or do not parse as an object are sent
                        // as {}, which keeps the call and its id in place for the matching
                        // tool_result.
                        std::optional<nlohmann::json> input;
                        if (!trimmed.empty())
                            input = parseJsonObject(trimmed);
                        blocks.push_back(
                            {{"type", "tool_use"},
                             {"id", call.id},
                             {"name", call.name},
                             {"input", input ? std::move(*input) : nlohmann::json::object()}});
                    }
                }
                // An assistant message with neither text nor calls leaves no trace, which lets the
                // user turns on either side of it merge.
                if (!blocks.empty())
                    turns.push_back({"assistant", std::move(blocks)});
                break;
            }
            case AgentRole::tool:
                // Anthropic has no tool role: results travel in a user turn and are tied to their
                // call by tool_use_id.
                turns.push_back({"user", nlohmann::json::array(
                                             {{{"type", "tool_result"},
                                               {"tool_use_id", message.toolCallID.value_or("")},
                                               {"content", message.content.value_or("")}}})});
                break;
        }
    }
    // Merging puts the results of parallel tool calls into one user turn: two tool messages in a
    // row become one turn with two tool_result blocks, in their original order. User text that
    // follows them joins the same turn.
    std::vector<Turn> merged;
    for (auto& turn : turns) {
        if (!merged.empty() && merged.back().role == turn.role) {
            for (auto& block : turn.blocks)
                merged.back().blocks.push_back(std::move(block));
        } else {
            merged.push_back(std::move(turn));
        }
    }
    // The list has to open with a user turn. If there is none, first reaches the end and the list
    // is an empty array.
    std::size_t first = 0;
    while (first < merged.size() && merged[first].role != "user")
        ++first;
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = first; i < merged.size(); ++i)
        list.push_back({{"role", merged[i].role}, {"content", std::move(merged[i].blocks)}});
    return {joinedSystemText(messages), std::move(list)};
}

nlohmann::json AnthropicMessages::requestBody(const std::string& model, std::int64_t maxTokens,
                                              bool stream,
                                              const std::vector<AgentMessage>& messages,
                                              const std::vector<ToolSpec>& tools) {
    auto [system, list] = splitSystemAndMessages(messages);
    nlohmann::json body = nlohmann::json::object();
    body["model"] = model;
    body["max_tokens"] = maxTokens;
    body["messages"] = std::move(list);
    // The system text is a top-level field in this dialect, not a message, and is left out when
    // there is none.
    if (system)
        body["system"] = *system;
    // tool_choice is set only together with tools, so a request without tools carries neither
    // field.
    if (!tools.empty()) {
        nlohmann::json declarations = nlohmann::json::array();
        for (const auto& tool : tools) {
            // A schema that does not parse as an object is replaced by one for an object without
            // properties, so the tool is still declared.
            auto schema = parseJsonObject(tool.parametersJSON);
            declarations.push_back(
                {{"name", tool.name},
                 {"description", tool.description},
                 {"input_schema", schema
                                      ? std::move(*schema)
                                      : nlohmann::json{{"type", "object"},
                                                       {"properties", nlohmann::json::object()}}}});
        }
        body["tools"] = std::move(declarations);
        body["tool_choice"] = {{"type", "auto"}};
    }
    if (stream)
        body["stream"] = true;
    return body;
}

// Joins the text blocks in order with nothing between them and collects the tool calls beside
// them. Text "Let me " and "look" with one tool_use between them gives "Let me look" and one call.
std::pair<AgentMessage, std::optional<ChatUsage>> AnthropicMessages::parseCompletion(
    std::string_view body) {
    auto root = parseJsonObject(body);
    const Json* content = root ? arrayMember(*root, "content") : nullptr;
    // One element that is not an object rejects the whole reply, so the loop can read members of
    // each block without checking again. A non-null content also proves that root holds a value,
    // which the later reads of *root rely on.
    if (!content || !isArrayOfObjects(*content))
        throw KimiServiceError::decode("no content[] in Anthropic response");
    std::string text;
    std::vector<AgentToolCall> calls;
    for (const auto& block : *content) {
        const std::string* type = textMember(block, "type");
        if (!type)
            continue;
        if (*type == "text") {
            if (const auto* t = textMember(block, "text"))
                text += *t;
        } else if (*type == "tool_use") {
            const auto* id = textMember(block, "id");
            const auto* name = textMember(block, "name");
            // Without an id no result could be matched to the call, and without a name nothing
            // could be run, so such a block is skipped.
            if (!id || !name)
                continue;
            const Json* input = objectMember(block, "input");
            calls.push_back(AgentToolCall{*id, *name, input ? compactSortedJson(*input) : "{}"});
        }
    }
    // The output limit inside a tool call leaves that call unfinished: never run it.
    if (const auto* reason = textMember(*root, "stop_reason"); reason && *reason == "max_tokens")
        if (!content->empty())
            if (const auto* last = textMember(content->back(), "type"); last && *last == "tool_use")
                throw KimiServiceError::decode("Anthropic stopped at max_tokens inside the " +
                                               (textMember(content->back(), "name")
                                                    ? *textMember(content->back(), "name")
                                                    : std::string("tool")) +
                                               " call; the unfinished call was not run");
    std::optional<ChatUsage> usage;
    if (const Json* u = objectMember(*root, "usage"))
        usage = parseUsage(*u);
    return {AgentMessage::assistantReply(std::move(text), std::move(calls)), usage};
}

std::optional<ChatUsage> AnthropicMessages::parseUsage(const nlohmann::json& usage) {
    return AnthropicMessages::usage(integerMember(usage, "input_tokens"),
                                    integerMember(usage, "output_tokens"),
                                    integerMember(usage, "cache_read_input_tokens"));
}

std::optional<ChatUsage> AnthropicMessages::usage(
    std::optional<std::int64_t> inputTokens, std::optional<std::int64_t> outputTokens,
    std::optional<std::int64_t> cacheReadInputTokens) {
    // One count is enough, and the other then reads as zero: 120 input tokens without an output
    // count give a total of 120. Cached tokens are reported beside the total and not added to it.
    if (!inputTokens && !outputTokens)
        return std::nullopt;
    ChatUsage out;
    out.promptTokens = inputTokens.value_or(0);
    out.completionTokens = outputTokens.value_or(0);
    out.totalTokens = saturatingAdd(out.promptTokens, out.completionTokens);
    out.cachedTokens = cacheReadInputTokens;
    return out;
}

std::optional<std::string> AnthropicMessages::textDelta(std::string_view payload) {
    // Text deltas are nearly every line of a reply: read them without building a JSON document
    // when the fast reader handles the payload.
    std::int64_t index;
    FastJson::Node shapeText;
    // First of three readings, from cheapest to most general. A match settles the matter, even
    // with empty text, which counts as no delta.
    if (readAnthropicTextDelta(payload, index, shapeText)) {
        if (shapeText.raw.empty())
            return std::nullopt;
        return FastJson::decoded(shapeText);
    }
    // One reader per thread, reused from event to event. The text is decoded into its own string
    // before returning, so the next parse cannot disturb a result.
    thread_local FastJson fast;
    // Once this parse succeeds its answer is final; only a payload the fast reader cannot handle
    // goes on to the full parser below.
    if (!payload.empty() && payload.front() == '{' && fast.parse(payload)) {
        const auto& root = fast.root();
        const auto* delta = fast.member(root, "delta");
        if (!fast.textEquals(root, "type", "content_block_delta") || !delta ||
            delta->kind != FastJson::Kind::object || !fast.textEquals(*delta, "type", "text_delta"))
            return std::nullopt;
        const auto* text = fast.text(*delta, "text");
        if (!text || text->raw.empty())
            return std::nullopt;
        return FastJson::decoded(*text);
    }
    // Applies the same conditions as the fast path, so the result does not depend on which reader
    // took the payload.
    auto object = parseJsonObject(payload);
    if (!object)
        return std::nullopt;
    const auto* type = textMember(*object, "type");
    const Json* delta = objectMember(*object, "delta");
    if (!type || *type != "content_block_delta" || !delta)
        return std::nullopt;
    const auto* deltaType = textMember(*delta, "type");
    const auto* text = nonEmptyTextMember(*delta, "text");
    if (!deltaType || *deltaType != "text_delta" || !text)
        return std::nullopt;
    return *text;
}

std::optional<std::string> AnthropicMessages::streamError(std::string_view payload) {
    auto object = parseJsonObject(trimWhitespace(payload));
    if (!object)
        return std::nullopt;
    const auto* type = textMember(*object, "type");
    if (!type || *type != "error")
        return std::nullopt;
    const Json* error = objectMember(*object, "error");
    // Defaults for an event with missing parts: kind "overloaded_error" with message "Overloaded"
    // gives "overloaded_error: Overloaded", and an event without an error object gives just
    // "error".
    std::string kind = "error";
    std::string message;
    if (error) {
        if (const auto* k = textMember(*error, "type"))
            kind = *k;
        if (const auto* m = textMember(*error, "message"))
            message = *m;
    }
    return message.empty() ? kind : kind + ": " + message;
}

}  // namespace velnor
