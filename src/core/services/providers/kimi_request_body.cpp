/*
 * Builds the JSON body of a Kimi chat request from the model name, the conversation and the
 * offered tools. The model family picks exactly one tuning field, and the tool and stream fields
 * are added only when they apply.
 */
#include "core/services/providers/kimi_request_body.h"

namespace velnor {

nlohmann::json kimiChatRequestBody(const KimiAgentConfig& config, const std::string& model,
                                   bool stream, const std::vector<AgentMessage>& messages,
                                   const std::vector<ToolSpec>& tools) {
    nlohmann::json body = nlohmann::json::object();
    body["model"] = model;
    nlohmann::json wires = nlohmann::json::array();
    for (const auto& message : messages)
        wires.push_back(message.wire());
    body["messages"] = std::move(wires);
    body["max_tokens"] = config.maxTokens;
    // A body carries just one of reasoning_effort, thinking and temperature, so config.temperature
    // has no effect on a k3 or k2x model.
    switch (resolveKimiModelFamily(model)) {
        case KimiModelFamily::k3:
            body["reasoning_effort"] = config.reasoningEffort;
            break;
        case KimiModelFamily::k2x:
            body["thinking"] = {{"type", "enabled"}};
            break;
        case KimiModelFamily::other:
            body["temperature"] = config.temperature;
            break;
    }
    // tool_choice goes out only beside a tools array; an empty list leaves both keys out.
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
    return body;
}

}  // namespace velnor
