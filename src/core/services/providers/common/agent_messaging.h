#pragma once

// The provider-neutral vocabulary shared by every model provider and the agent runtime: messages,
// tool calls and declarations, usage, the items of a streamed completion, the model settings, and
// the Chat Completions wire forms of these records.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/kimi_agent_config.h"

namespace velnor {

enum class AgentRole { system, user, assistant, tool };

constexpr auto enumNames(AgentRole) {
    return std::array{std::pair{AgentRole::system, "system"}, std::pair{AgentRole::user, "user"},
                      std::pair{AgentRole::assistant, "assistant"},
                      std::pair{AgentRole::tool, "tool"}};
}

// Exact, case-sensitive match of the raw value.
std::optional<AgentRole> agentRoleFromRawValue(std::string_view raw);
std::string_view rawValue(AgentRole role);

struct AgentToolCall {
    std::string id;
    std::string name;
    std::string arguments;  // JSON text, normally an object
    // The server sent no id and the parser made one up from the name and position; such ids
    // repeat from turn to turn, so the tool loop gives a repeat its own id. Bookkeeping only: not
    // part of the call's value.
    bool idSynthesized = false;

    bool operator==(const AgentToolCall& other) const {
        return id == other.id && name == other.name && arguments == other.arguments;
    }
};

struct AgentMessage {
    AgentRole role = AgentRole::user;
    std::optional<std::string> content;
    std::optional<std::vector<AgentToolCall>> toolCalls;  // absent (not empty) when there are none
    std::optional<std::string> toolCallID;
    std::optional<std::string> name;

    static AgentMessage system(std::string text);
    static AgentMessage user(std::string text);
    static AgentMessage assistant(std::string text);
    // A model's reply; content and tool calls are left absent when empty.
    static AgentMessage assistantReply(std::string text, std::vector<AgentToolCall> calls);
    static AgentMessage toolResult(std::string callID, std::string toolName, std::string result);

    // The Chat Completions message object.
    nlohmann::json wire() const;

    bool operator==(const AgentMessage&) const = default;
};

struct ToolSpec {
    std::string name;
    std::string description;
    std::string parametersJSON;  // a JSON Schema object

    // The Chat Completions tool object.
    nlohmann::json wire() const;

    bool operator==(const ToolSpec&) const = default;
};

// Sets the members every Chat Completions body has, whichever vendor serves it: "messages", the
// tools offered (with "tool_choice": "auto") when there are any, and for a streamed request
// "stream" with usage asked for in the last chunk.
void setChatCompletionMembers(nlohmann::json& body, bool stream,
                              const std::vector<AgentMessage>& messages,
                              const std::vector<ToolSpec>& tools);

struct ChatUsage {
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    std::int64_t totalTokens = 0;
    std::optional<std::int64_t> reasoningTokens;
    std::optional<std::int64_t> cachedTokens;

    // Reads a Chat Completions usage object; nothing without an integral "total_tokens".
    static std::optional<ChatUsage> parse(const nlohmann::json& usage);

    bool operator==(const ChatUsage&) const = default;
};

// ---- the item of every streamed completion, whichever vendor produced it ----------------------

struct OutputText {
    std::string text;
    bool operator==(const OutputText&) const = default;
};
struct OutputToolCallStarted {
    std::string id;
    std::string name;
    bool operator==(const OutputToolCallStarted&) const = default;
};
struct OutputToolCallCompleted {
    AgentToolCall call;
    bool operator==(const OutputToolCallCompleted&) const = default;
};
struct OutputUsage {
    ChatUsage usage;
    bool operator==(const OutputUsage&) const = default;
};
struct OutputDone {
    bool operator==(const OutputDone&) const = default;
};

using StreamOutput = std::variant<OutputText, OutputToolCallStarted, OutputToolCallCompleted,
                                  OutputUsage, OutputDone>;

// ---- the item of the Moonshot event stream ----------------------------------------------------

struct AgentEventReasoning {
    std::string text;
    bool operator==(const AgentEventReasoning&) const = default;
};
struct AgentEventText {
    std::string text;
    bool operator==(const AgentEventText&) const = default;
};
struct AgentEventToolCall {
    AgentToolCall call;
    bool operator==(const AgentEventToolCall&) const = default;
};
struct AgentEventUsage {
    ChatUsage usage;
    bool operator==(const AgentEventUsage&) const = default;
};
struct AgentEventFinished {
    std::string reason;
    bool operator==(const AgentEventFinished&) const = default;
};

using AgentEvent = std::variant<AgentEventReasoning, AgentEventText, AgentEventToolCall,
                                AgentEventUsage, AgentEventFinished>;

// ---- model settings ---------------------------------------------------------------------------

enum class KimiModelFamily { k3, k2x, other };

// Lower-cases the identifier: "kimi-k3..." is k3, else "kimi-k2..." is k2x, else other.
KimiModelFamily resolveKimiModelFamily(std::string_view model);

using Environment = std::map<std::string, std::string>;
// A snapshot of the process environment.
Environment processEnvironment();

// ---- plain replies ----------------------------------------------------------------------------

struct AgentTurn {
    std::string role;  // "assistant" marks the agent's own earlier turns
    std::string content;
    bool operator==(const AgentTurn&) const = default;
};

struct AgentReplyUsage {
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    bool operator==(const AgentReplyUsage&) const = default;
};

// The texts of the system messages, trimmed, blank ones left out, a blank line apart; nothing when
// none is left. Vendors that take the system prompt apart from the turns send this.
std::optional<std::string> joinedSystemText(const std::vector<AgentMessage>& messages);

// The conversation of a plain reply: the system prompt, then one message per turn, "assistant"
// (exactly) as assistant and every other role text as user.
std::vector<AgentMessage> replyConversation(const std::string& system,
                                            const std::vector<AgentTurn>& history);

}  // namespace velnor
