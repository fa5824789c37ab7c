/*
 * Builds provider-neutral messages, writes them and the tools as Chat Completions JSON, and reads
 * usage counts back from it; it also reads the environment and the model family. The factories
 * fill an AgentMessage, wire() gives its JSON, and setChatCompletionMembers() gathers the results
 * into a request body. The functions keep no state between calls, and an absent message field is
 * left out of the JSON rather than sent as null.
 */
#include "core/services/providers/common/agent_messaging.h"

#include <unistd.h>

#include "core/platform/json/json_support.h"
#include "core/platform/text/text.h"
#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/common/provider_text.h"

// POSIX leaves this declaration to the program. It stands outside the namespace because inside it
// would name a different variable, velnor::environ.
extern char** environ;

namespace velnor {

using providers::integerMember;
using providers::objectMember;

std::optional<AgentRole> agentRoleFromRawValue(std::string_view raw) {
    return enumFromName<AgentRole>(raw);
}

std::string_view rawValue(AgentRole role) {
    return enumName(role);
}

AgentMessage AgentMessage::system(std::string text) {
    return AgentMessage{AgentRole::system, std::move(text), std::nullopt, std::nullopt,
                        std::nullopt};
}
AgentMessage AgentMessage::user(std::string text) {
    return AgentMessage{AgentRole::user, std::move(text), std::nullopt, std::nullopt, std::nullopt};
}
// Keeps an empty text as present content, whereas assistantReply() leaves it absent; the two then
// compare unequal and differ on the wire.
AgentMessage AgentMessage::assistant(std::string text) {
    return AgentMessage{AgentRole::assistant, std::move(text), std::nullopt, std::nullopt,
                        std::nullopt};
}
AgentMessage AgentMessage::assistantReply(std::string text, std::vector<AgentToolCall> calls) {
    AgentMessage message;
    message.role = AgentRole::assistant;
    if (!text.empty())
        message.content = std::move(text);
    if (!calls.empty())
        message.toolCalls = std::move(calls);
    return message;
}
// The fields are filled by position: role, content, toolCalls, toolCallID, name. The last two have
// the same type, so swapping them in the struct would still compile and send the tool's name as
// the call id.
AgentMessage AgentMessage::toolResult(std::string callID, std::string toolName,
                                      std::string result) {
    return AgentMessage{AgentRole::tool, std::move(result), std::nullopt, std::move(callID),
                        std::move(toolName)};
}

nlohmann::json AgentMessage::wire() const {
    nlohmann::json out = nlohmann::json::object();
    out["role"] = std::string(rawValue(role));
    if (content)
        out["content"] = *content;
    if (toolCalls && !toolCalls->empty()) {
        nlohmann::json calls = nlohmann::json::array();
        for (const auto& call : *toolCalls) {
            // The arguments go out as a string holding JSON text, the form Chat Completions uses,
            // not as a nested object.
            calls.push_back({{"id", call.id},
                             {"type", "function"},
                             {"function", {{"name", call.name}, {"arguments", call.arguments}}}});
        }
        out["tool_calls"] = std::move(calls);
    }
    if (toolCallID)
        out["tool_call_id"] = *toolCallID;
    if (role == AgentRole::tool && name)
        out["name"] = *name;
    return out;
}

nlohmann::json ToolSpec::wire() const {
    // A schema that does not parse as an object is sent as {}, so the tool is still offered.
    auto parameters = providers::parseJsonObject(parametersJSON);
    return {{"type", "function"},
            {"function",
             {{"name", name},
              {"description", description},
              {"parameters", parameters ? std::move(*parameters) : nlohmann::json::object()}}}};
}

void setChatCompletionMembers(nlohmann::json& body, bool stream,
                              const std::vector<AgentMessage>& messages,
                              const std::vector<ToolSpec>& tools) {
    // body must be an object or null: setting a member by key turns null into an object and throws
    // on other JSON types. Members not named here are kept.
    nlohmann::json wires = nlohmann::json::array();
    for (const auto& message : messages)
        wires.push_back(message.wire());
    body["messages"] = std::move(wires);
    if (!tools.empty()) {
        nlohmann::json toolWires = nlohmann::json::array();
        for (const auto& tool : tools)
            toolWires.push_back(tool.wire());
        body["tools"] = std::move(toolWires);
        body["tool_choice"] = "auto";
    }
    if (stream) {
        body["stream"] = true;
        body["stream_options"] = {{"include_usage", true}};
    }
}

// Only the total is required: {"total_tokens":30,"prompt_tokens":20} gives 30, 20 and 0 completion
// tokens. Reasoning and cached counts stay absent when not reported, which keeps unknown apart
// from zero.
std::optional<ChatUsage> ChatUsage::parse(const nlohmann::json& usage) {
    auto total = integerMember(usage, "total_tokens");
    if (!total)
        return std::nullopt;
    ChatUsage out;
    out.totalTokens = *total;
    out.promptTokens = integerMember(usage, "prompt_tokens").value_or(0);
    out.completionTokens = integerMember(usage, "completion_tokens").value_or(0);
    if (const auto* details = objectMember(usage, "completion_tokens_details"))
        out.reasoningTokens = integerMember(*details, "reasoning_tokens");
    if (const auto* details = objectMember(usage, "prompt_tokens_details"))
        out.cachedTokens = integerMember(*details, "cached_tokens");
    return out;
}

KimiModelFamily resolveKimiModelFamily(std::string_view model) {
    // Lower-cased in full Unicode, as identifiers people type are: a Kelvin sign is a k.
    const std::string lower = text::lowercased(model);
    // The match is on the start of the name: "Kimi-K2-x" is k2x, while "vendor/kimi-k2" is other.
    if (lower.starts_with("kimi-k3"))
        return KimiModelFamily::k3;
    if (lower.starts_with("kimi-k2"))
        return KimiModelFamily::k2x;
    return KimiModelFamily::other;
}

Environment processEnvironment() {
    Environment out;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        // Splits at the first '=', as a value may hold more: A=b=c gives A and b=c. If a name
        // occurs twice, emplace keeps the first.
        auto eq = text.find('=');
        if (eq == std::string_view::npos)
            continue;
        out.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
    return out;
}

std::optional<std::string> joinedSystemText(const std::vector<AgentMessage>& messages) {
    std::string joined;
    for (const auto& message : messages) {
        if (message.role != AgentRole::system || !message.content)
            continue;
        auto trimmed = providers::trimWhitespace(*message.content);
        if (trimmed.empty())
            continue;
        // joined stays empty until the first non-blank text, so no separator leads or trails: " A
        // ", " " and "B" give A, a blank line, then B.
        if (!joined.empty())
            joined += "\n\n";
        joined += trimmed;
    }
    if (joined.empty())
        return std::nullopt;
    return joined;
}

std::vector<AgentMessage> replyConversation(const std::string& system,
                                            const std::vector<AgentTurn>& history) {
    std::vector<AgentMessage> messages;
    messages.reserve(history.size() + 1);
    // Added even when the text is empty, hence the extra slot reserved. Below, a turn marked
    // "system" or "Assistant" goes as user.
    messages.push_back(AgentMessage::system(system));
    for (const auto& turn : history) {
        messages.push_back(turn.role == "assistant" ? AgentMessage::assistant(turn.content)
                                                    : AgentMessage::user(turn.content));
    }
    return messages;
}

}  // namespace velnor
