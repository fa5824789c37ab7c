#pragma once

// The five built-in agents: the coordinator and four role specialists, each with a fixed id.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/platform/crypto/uuid.h"

namespace velnor {

// `roster` marks a definition built for a roster agent; it is no built-in kind, has no raw value
// a delegation request can name, and is not among `allAgentKinds`.
enum class AgentKind { velnor, research, delivery, qa, risk, roster };
constexpr auto enumNames(AgentKind) {
    return std::array{std::pair{AgentKind::velnor, "velnor"},
                      std::pair{AgentKind::research, "research"},
                      std::pair{AgentKind::delivery, "delivery"}, std::pair{AgentKind::qa, "qa"},
                      std::pair{AgentKind::risk, "risk"}};
}
inline constexpr std::array allAgentKinds{AgentKind::velnor, AgentKind::research,
                                          AgentKind::delivery, AgentKind::qa, AgentKind::risk};

std::string_view rawValue(AgentKind kind);
// Exact, case-sensitive match of a raw value; no trimming.
std::optional<AgentKind> agentKindFromRawValue(std::string_view raw);
std::string_view displayName(AgentKind kind);
// The fixed runtime id of the kind's built-in agent; the coordinator's is also its stable
// identity everywhere (catalogue, chief of staff, first-party installation).
Uuid seedID(AgentKind kind);

}  // namespace velnor
