/*
 * Builds the JSON body of a chat request, choosing the one tuning member that fits the model's
 * family and leaving the members for messages, tools and streaming to a shared helper.
 */
#include "core/services/providers/kimi/kimi_request_body.h"

namespace velnor {

nlohmann::json kimiChatRequestBody(const KimiAgentConfig& config, const std::string& model,
                                   bool stream, const std::vector<AgentMessage>& messages,
                                   const std::vector<ToolSpec>& tools) {
    nlohmann::json body = nlohmann::json::object();
    body["model"] = model;
    body["max_tokens"] = config.maxTokens;
    // Goes by the `model` argument, not config.model, so a fallback model gets the member of its
    // own family.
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
    setChatCompletionMembers(body, stream, messages, tools);
    return body;
}

}  // namespace velnor
