#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// The Moonshot chat-completions request body; the model family of `model` decides whether it
// carries "reasoning_effort" (k3), "thinking" (k2x) or "temperature" (other).
nlohmann::json kimiChatRequestBody(const KimiAgentConfig& config, const std::string& model,
                                   bool stream, const std::vector<AgentMessage>& messages,
                                   const std::vector<ToolSpec>& tools);

}  // namespace velnor
