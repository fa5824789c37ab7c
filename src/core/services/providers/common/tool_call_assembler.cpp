#include "core/services/providers/common/tool_call_assembler.h"

#include "core/services/providers/common/provider_json.h"

namespace velnor {

using namespace providers;

void ToolCallAssembler::ingest(const nlohmann::json& deltas) {
    if (!deltas.is_array())
        return;
    for (const auto& delta : deltas) {
        const std::int64_t index = integerMember(delta, "index").value_or(0);
        auto [it, inserted] = byIndex_.try_emplace(index);
        if (inserted)
            order_.push_back(index);
        Entry& entry = it->second;
        if (const auto* id = nonEmptyTextMember(delta, "id"))
            entry.id = *id;
        if (const auto* function = objectMember(delta, "function")) {
            if (const auto* name = nonEmptyTextMember(*function, "name"))
                entry.name = *name;
            if (const auto* args = textMember(*function, "arguments"))
                entry.args += *args;
        }
    }
}

std::vector<AgentToolCall> ToolCallAssembler::finish() const {
    std::vector<AgentToolCall> calls;
    calls.reserve(order_.size());
    for (std::int64_t index : order_) {
        const Entry& entry = byIndex_.at(index);
        const bool synthesized = entry.id.empty();
        std::string id = synthesized ? entry.name + "_" + std::to_string(index) : entry.id;
        calls.push_back(AgentToolCall{std::move(id), entry.name, entry.args, synthesized});
    }
    return calls;
}

}  // namespace velnor
