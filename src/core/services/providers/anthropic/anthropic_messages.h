#pragma once

// The Anthropic Messages dialect: the provider's settings, the request body built from the
// provider-neutral conversation, and the reading of replies and stream events.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

struct AnthropicSettings {
    static constexpr std::string_view defaultModel = "claude-opus-4-8";
    static constexpr std::string_view defaultBaseURL = "https://api.anthropic.com";
    static constexpr std::string_view defaultVersion = "2023-06-01";

    std::string apiKey;
    std::string model = std::string(defaultModel);
    std::string baseURL = std::string(defaultBaseURL);
    std::int64_t maxTokens = 4096;
    std::string version = std::string(defaultVersion);
    std::int64_t maxRetries = 2;

    // Nothing when the key is absent or empty (not trimmed); other unusable values fall back to
    // their defaults.
    static std::optional<AnthropicSettings> fromEnvironment(
        const std::optional<std::string>& apiKey, const Environment& environment);

    std::string messagesURL() const { return messagesURL(baseURL); }
    static std::string messagesURL(std::string_view baseURL);
};

struct AnthropicMessages {
    static std::pair<std::optional<std::string>, nlohmann::json> splitSystemAndMessages(
        const std::vector<AgentMessage>& messages);
    static nlohmann::json requestBody(const std::string& model, std::int64_t maxTokens, bool stream,
                                      const std::vector<AgentMessage>& messages,
                                      const std::vector<ToolSpec>& tools);
    // Throws KimiServiceError::decode("no content[] in Anthropic response").
    static std::pair<AgentMessage, std::optional<ChatUsage>> parseCompletion(std::string_view body);
    static std::optional<ChatUsage> parseUsage(const nlohmann::json& usage);
    // Usage from the token counts Anthropic reports; nothing without input or output tokens.
    static std::optional<ChatUsage> usage(std::optional<std::int64_t> inputTokens,
                                          std::optional<std::int64_t> outputTokens,
                                          std::optional<std::int64_t> cacheReadInputTokens);
    // The text of a "text_delta" event, or nothing.
    static std::optional<std::string> textDelta(std::string_view payload);
    // "kind: message" of an "error" event, or nothing.
    static std::optional<std::string> streamError(std::string_view payload);
};

}  // namespace velnor
