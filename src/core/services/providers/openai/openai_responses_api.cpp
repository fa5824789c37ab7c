/*
 * Translates between conversation records and the JSON of OpenAI's Responses API, keeping no state
 * between calls. On the way out, system messages are set apart as instructions and the other
 * messages become a flat list of input items. On the way back, the output items are folded into
 * one assistant message with optional token counts. The stream parser uses the same usage and
 * call-ID helpers, so both ways of reading a response agree on those values.
 */
#include "core/services/providers/openai/openai_responses_api.h"

#include <algorithm>

#include "core/platform/text/ascii.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

using namespace providers;

// The effort is trimmed and lowercased before the comparison: " None " counts as "none" and a
// blank string as not set, while "High" passes. The model prefix is compared case-sensitively, so
// "gpt-5-mini" matches and "GPT-5" does not.
bool OpenAIResponsesAPI::handles(std::string_view model,
                                 const std::optional<std::string>& reasoningEffort) {
    if (!model.starts_with("gpt-5") || !reasoningEffort)
        return false;
    const std::string effort = text::asciiLowercased(trimWhitespace(*reasoningEffort));
    return !effort.empty() && effort != "none";
}

nlohmann::json OpenAIResponsesAPI::requestBody(const std::string& model, std::int64_t maxTokens,
                                               std::optional<double> temperature,
                                               const std::vector<AgentMessage>& messages,
                                               const std::vector<ToolSpec>& tools,
                                               const std::optional<std::string>& reasoningEffort,
                                               bool stream) {
    auto [instructions, input] = splitInstructionsAndInput(messages);
    nlohmann::json body = nlohmann::json::object();
    body["model"] = model;
    body["input"] = std::move(input);
    // Reasoning tokens count towards this limit, so a low one could be used up before any answer
    // is written. A maxTokens of 4096 is sent as 25000, and one of 40000 is sent unchanged.
    body["max_output_tokens"] = std::max(maxTokens, reasoningOutputFloor);
    if (instructions)
        body["instructions"] = *instructions;
    if (temperature)
        body["temperature"] = *temperature;
    if (reasoningEffort && !reasoningEffort->empty())
        body["reasoning"] = {{"effort", *reasoningEffort}};
    if (!tools.empty()) {
        nlohmann::json wires = nlohmann::json::array();
        for (const auto& tool : tools)
            wires.push_back(toolWire(tool));
        body["tools"] = std::move(wires);
        body["tool_choice"] = "auto";
    }
    if (stream)
        body["stream"] = true;
    return body;
}

// One message can give several items: an assistant turn with text and two tool calls becomes
// three, the text first and then the calls in their order. User and assistant turns without text
// add no text item. Message order is kept, so that a tool's output still follows the call it
// answers.
std::pair<std::optional<std::string>, std::vector<nlohmann::json>>
OpenAIResponsesAPI::splitInstructionsAndInput(const std::vector<AgentMessage>& messages) {
    std::vector<nlohmann::json> input;
    for (const auto& message : messages) {
        switch (message.role) {
            case AgentRole::system:  // joined apart from the turns
                break;
            case AgentRole::user:
                if (message.content && !message.content->empty())
                    input.push_back({{"role", "user"}, {"content", *message.content}});
                break;
            case AgentRole::assistant:
                if (message.content && !message.content->empty())
                    input.push_back({{"role", "assistant"}, {"content", *message.content}});
                if (message.toolCalls) {
                    for (const auto& call : *message.toolCalls) {
                        // The API takes arguments as JSON text, not as an object. A call with
                        // empty arguments is sent with "{}", so that the text still parses.
                        input.push_back({{"type", "function_call"},
                                         {"call_id", call.id},
                                         {"name", call.name},
                                         {"arguments", call.arguments.empty() ? std::string("{}")
                                                                              : call.arguments}});
                    }
                }
                break;
            case AgentRole::tool:
                // Sent even when the tool returned nothing, as the API expects an output for each
                // function call in the input; missing content becomes an empty string.
                input.push_back({{"type", "function_call_output"},
                                 {"call_id", message.toolCallID.value_or("")},
                                 {"output", message.content.value_or("")}});
                break;
        }
    }
    return {joinedSystemText(messages), std::move(input)};
}

// The name and schema sit at the top level here, not under a "function" object as in Chat
// Completions. A schema that does not parse as an object is replaced by one without properties, so
// the tool is still offered. Strict mode is turned off because it would refuse schemas that break
// its extra rules, such as those with optional properties.
nlohmann::json OpenAIResponsesAPI::toolWire(const ToolSpec& tool) {
    auto parameters = parseJsonObject(tool.parametersJSON);
    return {{"type", "function"},
            {"name", tool.name},
            {"description", tool.description},
            {"parameters", parameters ? std::move(*parameters)
                                      : nlohmann::json{{"type", "object"},
                                                       {"properties", nlohmann::json::object()}}},
            {"strict", false}};
}

// A broken outer structure throws, while an item inside output that is of another type or lacks
// what is needed is skipped. Text from several parts or message items is joined without a
// separator.
std::pair<AgentMessage, std::optional<ChatUsage>> OpenAIResponsesAPI::parseCompletion(
    std::string_view body) {
    auto root = parseJsonObject(body);
    if (!root)
        throw KimiServiceError::decode("OpenAI /v1/responses: body was not a JSON object");
    const Json* output = arrayMember(*root, "output");
    if (!output || !isArrayOfObjects(*output))
        throw KimiServiceError::decode("no output[] in OpenAI Responses payload");

    std::string text;
    std::vector<AgentToolCall> calls;
    for (const auto& item : *output) {
        const std::string* type = textMember(item, "type");
        if (!type)
            continue;
        if (*type == "message") {
            const Json* content = arrayMember(item, "content");
            if (!content || !isArrayOfObjects(*content))
                continue;
            for (const auto& part : *content) {
                const std::string* partType = textMember(part, "type");
                if (!partType || *partType != "output_text")
                    continue;
                if (const auto* partText = textMember(part, "text"))
                    text += *partText;
            }
        } else if (*type == "function_call") {
            // A call without a name cannot be matched to a tool, so it is dropped.
            const auto* name = nonEmptyTextMember(item, "name");
            if (!name)
                continue;
            const auto* arguments = textMember(item, "arguments");
            // The last field marks an ID that was made from the name, such as "search_0" for
            // "search". Missing arguments become "{}", but an empty string is kept as it came.
            calls.push_back(AgentToolCall{functionCallID(item, *name), *name,
                                          arguments ? *arguments : "{}",
                                          !hasOwnFunctionCallID(item)});
        }
    }

    // Failure is looked for only when there is neither text nor a call, so an incomplete response
    // with some text is returned as an ordinary reply. An empty response that reports no failure
    // gives an empty message.
    if (text.empty() && calls.empty()) {
        const std::string* status = textMember(*root, "status");
        const Json* error = objectMember(*root, "error");
        if ((status && (*status == "incomplete" || *status == "failed")) || error) {
            // The reason from incomplete_details wins over the error's message. A response cut at
            // its limit gives "(status: incomplete, reason: max_output_tokens)".
            std::string reason = "no reason given";
            const Json* details = objectMember(*root, "incomplete_details");
            if (const auto* r = details ? textMember(*details, "reason") : nullptr)
                reason = *r;
            else if (const auto* m = error ? textMember(*error, "message") : nullptr)
                reason = *m;
            throw KimiServiceError::decode(
                "OpenAI /v1/responses returned no usable output (status: " +
                (status ? *status : std::string("unknown")) + ", reason: " + reason + ")");
        }
    }

    std::optional<ChatUsage> usage;
    if (const auto* usageObject = objectMember(*root, "usage"))
        usage = parseUsage(*usageObject);

    return {AgentMessage::assistantReply(std::move(text), std::move(calls)), usage};
}

// One of the two counts is enough, and the other is then 0; with neither, the result is none,
// which differs from a usage of zero. If the total is missing it is summed: 120 input and 30
// output tokens give 150. The detail counts stay unset when they are not reported.
std::optional<ChatUsage> OpenAIResponsesAPI::parseUsage(const nlohmann::json& usage) {
    auto input = integerMember(usage, "input_tokens");
    auto output = integerMember(usage, "output_tokens");
    if (!input && !output)
        return std::nullopt;
    ChatUsage out;
    out.promptTokens = input.value_or(0);
    out.completionTokens = output.value_or(0);
    out.totalTokens = integerMember(usage, "total_tokens")
                          .value_or(saturatingAdd(out.promptTokens, out.completionTokens));
    if (const auto* details = objectMember(usage, "output_tokens_details"))
        out.reasoningTokens = integerMember(*details, "reasoning_tokens");
    if (const auto* details = objectMember(usage, "input_tokens_details"))
        out.cachedTokens = integerMember(*details, "cached_tokens");
    return out;
}

// Must accept the same members as functionCallID, or the mark for a made-up ID would no longer fit
// the ID in use.
bool OpenAIResponsesAPI::hasOwnFunctionCallID(const nlohmann::json& item) {
    return textMember(item, "call_id") || textMember(item, "id");
}

std::string OpenAIResponsesAPI::functionCallID(const nlohmann::json& item,
                                               const std::string& name) {
    // "call_id" comes first because a function_call_output refers to its call by that value; "id"
    // names the output item itself.
    if (const auto* callID = textMember(item, "call_id"))
        return *callID;
    if (const auto* id = textMember(item, "id"))
        return *id;
    return name + "_0";
}

}  // namespace velnor
