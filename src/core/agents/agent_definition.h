#pragma once

// The runnable form of an agent: its name, system prompt, tools, grants, hand-off targets and
// model settings. The five built-ins are fixed; a roster agent gets one built from its roster
// entry on demand.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_kind.h"
#include "core/models/kimi_agent_config.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

struct AgentDefinition {
    AgentKind kind;
    Uuid id;
    std::string name;
    std::string subDescription;
    std::string systemPrompt;
    std::set<std::string> toolNames;
    std::set<std::string> grantedCapabilities;
    std::vector<AgentKind> handoffTargets;
    KimiAgentConfig config;
    bool operator==(const AgentDefinition&) const = default;
};

class AgentRegistry {
  public:
    // The coordinator, research, delivery, QA and risk definitions; model settings are those of
    // the environment at first use.
    static const std::vector<AgentDefinition>& all();
    static const AgentDefinition* definition(const Uuid& id);
    static const AgentDefinition& definition(AgentKind kind);
    // Spaces and tabs trimmed (not line breaks), then compared lower-cased with each name.
    static const AgentDefinition* definition(std::string_view name);

    // The definition of a roster agent: kind `roster`, and the agent's stable member id
    // (derived from its name), so every call for one agent gives the same definition.
    static AgentDefinition fallbackGeneric(const std::string& name,
                                           const std::optional<std::string>& role,
                                           const std::optional<std::string>& charter,
                                           const std::vector<std::string>& skillIDs,
                                           const std::set<std::string>& grantedCapabilities);

    // The tool a skill runs through when the grants allow it.
    static std::optional<std::string> unlockedTool(
        std::string_view skillID, const std::set<std::string>& grantedCapabilities);
};

}  // namespace velnor
