#include "core/agents/agent_kind.h"

#include "core/platform/json/json_support.h"

namespace velnor {

std::string_view rawValue(AgentKind kind) {
    return kind == AgentKind::roster ? std::string_view("roster") : enumName(kind);
}

std::optional<AgentKind> agentKindFromRawValue(std::string_view raw) {
    return enumFromName<AgentKind>(raw);
}

std::string_view displayName(AgentKind kind) {
    switch (kind) {
        case AgentKind::velnor:
            return "Soline";
        case AgentKind::research:
            return "Research Agent";
        case AgentKind::delivery:
            return "Delivery Agent";
        case AgentKind::qa:
            return "QA Agent";
        case AgentKind::risk:
            return "Risk Agent";
        case AgentKind::roster:
            return "Agent";
    }
    return {};
}

Uuid seedID(AgentKind kind) {
    // A roster agent's id comes from its name, never from a seed.
    if (kind == AgentKind::roster)
        return Uuid();
    static const std::array ids{Uuid::fromLiteral("5D986E19-748B-46FC-A1CE-0C98BEF68AC9"),
                                Uuid::fromLiteral("DD41219E-25E6-47CB-B18F-706C1DDECB79"),
                                Uuid::fromLiteral("6047C1B7-5ABC-471A-9CE1-6E7A3BF7E49D"),
                                Uuid::fromLiteral("CA269363-15D2-4EBA-88BD-0F1E1944CCB8"),
                                Uuid::fromLiteral("B4FCBC17-A859-4E8B-91E2-96997BE888EF")};
    return ids[static_cast<std::size_t>(kind)];
}

}  // namespace velnor
