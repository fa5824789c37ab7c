#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// Pure operations of the OpenAI Responses API ("v1/responses"): routing, the request body, and
// the reading of a non-streamed response.
struct OpenAIResponsesAPI {
    static constexpr std::int64_t reasoningOutputFloor = 25000;

    // True for a "gpt-5" model with a reasoning effort that is neither blank nor "none".
    static bool handles(std::string_view model, const std::optional<std::string>& reasoningEffort);

    static nlohmann::json requestBody(const std::string& model, std::int64_t maxTokens,
                                      std::optional<double> temperature,
                                      const std::vector<AgentMessage>& messages,
                                      const std::vector<ToolSpec>& tools,
                                      const std::optional<std::string>& reasoningEffort,
                                      bool stream);

    static std::pair<std::optional<std::string>, std::vector<nlohmann::json>>
    splitInstructionsAndInput(const std::vector<AgentMessage>& messages);

    static nlohmann::json toolWire(const ToolSpec& tool);

    // Throws KimiServiceError::decode when the body has no usable output.
    static std::pair<AgentMessage, std::optional<ChatUsage>> parseCompletion(std::string_view body);

    static std::optional<ChatUsage> parseUsage(const nlohmann::json& usage);

    // The ID of a "function_call" output item named `name`: its "call_id", else its "id", else
    // the name with "_0".
    static std::string functionCallID(const nlohmann::json& item, const std::string& name);
    // Whether the item carries an ID of its own ("call_id" or "id").
    static bool hasOwnFunctionCallID(const nlohmann::json& item);
};

}  // namespace velnor
