#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// Reads a non-streamed chat-completions reply (OpenAI, Moonshot, self-hosted servers): the first
// choice's message, its tool calls and the usage. Throws KimiServiceError::decode("no
// choices[0].message") when there is no first choice message.
std::pair<AgentMessage, std::optional<ChatUsage>> parseChatCompletion(std::string_view body);

// The tool-call entry rule of chat-completions replies: a "function" object with a text "name"
// is required; the id defaults to the name and "_0", the arguments to "{}".
std::optional<AgentToolCall> chatToolCallEntry(const nlohmann::json& entry);

}  // namespace velnor
