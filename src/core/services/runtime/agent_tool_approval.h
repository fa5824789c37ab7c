#pragma once

// Approval modes for tools that act outside the chat, the policy that maps a mode and a tool to
// "ask" or "approve", and the text of the approval prompt.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velnor {

enum class AgentToolApprovalMode { askForApproval, approveForMe, fullAccess };

constexpr auto enumNames(AgentToolApprovalMode) {
    using M = AgentToolApprovalMode;
    return std::array{std::pair{M::askForApproval, "askForApproval"},
                      std::pair{M::approveForMe, "approveForMe"},
                      std::pair{M::fullAccess, "fullAccess"}};
}

inline constexpr std::array allAgentToolApprovalModes{AgentToolApprovalMode::askForApproval,
                                                      AgentToolApprovalMode::approveForMe,
                                                      AgentToolApprovalMode::fullAccess};

// Exact, case-sensitive match.
std::optional<AgentToolApprovalMode> agentToolApprovalModeFromRawValue(std::string_view raw);
std::string_view rawValue(AgentToolApprovalMode mode);
std::string_view title(AgentToolApprovalMode mode);
std::string_view compactTitle(AgentToolApprovalMode mode);
std::string_view detail(AgentToolApprovalMode mode);

enum class AgentToolRisk { reversibleWrite, irreversibleWrite, unknown };
enum class AgentToolApprovalDecision { requireConfirmation, approve };

namespace AgentToolApprovalPolicy {

AgentToolRisk risk(std::string_view toolName);
// Sending to someone outside the workspace cannot be taken back, so it is put to the user in
// every mode, full access included.
AgentToolApprovalDecision decision(AgentToolApprovalMode mode, std::string_view toolName);

}  // namespace AgentToolApprovalPolicy

namespace AgentToolConfirmation {

std::string confirmationMessage(std::string_view name, std::string_view arguments);
// The arguments as pretty JSON with sorted keys, "(no arguments)", or the trimmed text.
std::string prettyArguments(std::string_view arguments);

}  // namespace AgentToolConfirmation

}  // namespace velnor
