/*
 * Decides whether a tool call needs the user's consent and builds the text of the question. A
 * tool's name is first sorted into a risk, which decision then combines with the chosen mode. The
 * raw names and labels of the modes come from tables indexed by the enum's number. Nothing here
 * keeps state, so the functions can be called in any order.
 */
#include "core/services/runtime/agent_tool_approval.h"

#include <nlohmann/json.hpp>

#include "core/platform/text/text.h"
#include "core/services/runtime/tool_catalog.h"

namespace velnor {

namespace {

struct ModeCopy {
    std::string_view title;
    std::string_view compactTitle;
    std::string_view detail;
};

// Entries must stand in the order of the enum's values, because copy indexes by number:
// approveForMe is 1 and gets the second entry. A mode added without an entry would index past the
// end.
constexpr std::array kModeCopy{
    ModeCopy{"Ask for approval", "Ask", "Ask before every external action."},
    ModeCopy{"Approve for me", "Approve for me",
             "Approve reversible actions; ask before messages or unknown actions."},
    ModeCopy{"Full access", "Full access",
             "Skip prompts after existing workspace and capability checks; messages to people "
             "outside the "
             "workspace are always confirmed."},
};

const ModeCopy& copy(AgentToolApprovalMode mode) {
    return kModeCopy[static_cast<std::size_t>(mode)];
}

}  // namespace

std::optional<AgentToolApprovalMode> agentToolApprovalModeFromRawValue(std::string_view raw) {
    for (const auto& [mode, name] : enumNames(AgentToolApprovalMode{}))
        if (raw == name)
            return mode;
    return std::nullopt;
}

std::string_view rawValue(AgentToolApprovalMode mode) {
    // Depends on enumNames listing the modes in declaration order. The view points at a string
    // literal, so it outlives the temporary array.
    return enumNames(mode)[static_cast<std::size_t>(mode)].second;
}
std::string_view title(AgentToolApprovalMode mode) {
    return copy(mode).title;
}
std::string_view compactTitle(AgentToolApprovalMode mode) {
    return copy(mode).compactTitle;
}
std::string_view detail(AgentToolApprovalMode mode) {
    return copy(mode).detail;
}

AgentToolRisk AgentToolApprovalPolicy::risk(std::string_view toolName) {
    if (toolName == "create_schedule")
        return AgentToolRisk::reversibleWrite;
    // "send_email" is no catalogue tool, but the connector map knows it as an outbound send.
    if (toolName == "send_message" || toolName == "send_email")
        return AgentToolRisk::irreversibleWrite;
    // An unlisted name still prompts under approveForMe, so a new tool is not approved there until
    // it is classified above.
    return AgentToolRisk::unknown;
}

AgentToolApprovalDecision AgentToolApprovalPolicy::decision(AgentToolApprovalMode mode,
                                                            std::string_view toolName) {
    const auto r = risk(toolName);
    if (r == AgentToolRisk::irreversibleWrite)
        return AgentToolApprovalDecision::requireConfirmation;
    // Only reversible and unknown tools get this far. For example, create_schedule is confirmed
    // under askForApproval but approved in the other two modes.
    switch (mode) {
        case AgentToolApprovalMode::askForApproval:
            return AgentToolApprovalDecision::requireConfirmation;
        case AgentToolApprovalMode::approveForMe:
            return r == AgentToolRisk::reversibleWrite
                       ? AgentToolApprovalDecision::approve
                       : AgentToolApprovalDecision::requireConfirmation;
        case AgentToolApprovalMode::fullAccess:
            return AgentToolApprovalDecision::approve;
    }
    // Reached only if mode holds a number outside the enum; the fallback is to ask.
    return AgentToolApprovalDecision::requireConfirmation;
}

std::string AgentToolConfirmation::prettyArguments(std::string_view arguments) {
    const auto trimmed = text::trimmed(arguments);
    if (trimmed.empty() || trimmed == "{}")
        return "(no arguments)";
    // The false argument makes a syntax error yield a discarded value instead of an exception. A
    // bare scalar such as 42 parses, but is shown as written.
    auto parsed = nlohmann::json::parse(trimmed, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array()))
        return trimmed;
    try {
        return parsed.dump(2);  // nlohmann keeps object keys sorted
    } catch (const nlohmann::json::exception&) {
        return trimmed;  // text that is not valid UTF-8 cannot be written again
    }
}

std::string AgentToolConfirmation::confirmationMessage(std::string_view name,
                                                       std::string_view arguments) {
    std::string message = "An agent wants to run \xE2\x80\x9C";
    message += name;
    message += "\xE2\x80\x9D.\n";
    if (auto capability = requiredCapability(name))
        message += "Connector: " + *capability + "\n";
    message += prettyArguments(arguments);
    message += "\n\nThis performs an action outside the chat. Approve only if you expect it.";
    return message;
}

}  // namespace velnor
