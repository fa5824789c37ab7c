#include "core/services/providers/common/chat_completion_reply.h"

#include "core/services/providers/common/provider_json.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

using namespace providers;

std::optional<AgentToolCall> chatToolCallEntry(const nlohmann::json& entry) {
    const Json* function = objectMember(entry, "function");
    const std::string* name = function ? textMember(*function, "name") : nullptr;
    if (!name)
        return std::nullopt;
    const std::string* id = textMember(entry, "id");
    const std::string* arguments = textMember(*function, "arguments");
    return AgentToolCall{id ? *id : *name + "_0", *name, arguments ? *arguments : "{}", !id};
}

std::pair<AgentMessage, std::optional<ChatUsage>> parseChatCompletion(std::string_view body) {
    auto root = parseJsonObject(body);
    const Json* choices = root ? arrayMember(*root, "choices") : nullptr;
    if (!choices || choices->empty() || !isArrayOfObjects(*choices) ||
        !objectMember(choices->front(), "message"))
        throw KimiServiceError::decode("no choices[0].message");
    const Json& message = *objectMember(choices->front(), "message");

    AgentMessage out;
    out.role = AgentRole::assistant;
    if (const auto* content = textMember(message, "content"))
        out.content = *content;
    // A model that declines gives its words in "refusal" and no content: they are the answer.
    if (!out.content || out.content->empty())
        if (const auto* refusal = nonEmptyTextMember(message, "refusal"))
            out.content = *refusal;
    if (const Json* calls = arrayMember(message, "tool_calls"); calls && isArrayOfObjects(*calls)) {
        std::vector<AgentToolCall> parsed;
        for (const auto& entry : *calls)
            if (auto call = chatToolCallEntry(entry))
                parsed.push_back(std::move(*call));
        out.toolCalls = std::move(parsed);
    }
    std::optional<ChatUsage> usage;
    if (const Json* usageObject = objectMember(*root, "usage"))
        usage = ChatUsage::parse(*usageObject);
    return {std::move(out), usage};
}

}  // namespace velnor
