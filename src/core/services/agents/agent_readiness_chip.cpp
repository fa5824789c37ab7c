#include "core/services/agents/agent_readiness_chip.h"

#include <algorithm>
#include <cctype>

namespace velnor {

std::string AgentReadinessUnknownReason::detail() const {
    switch (kind) {
        case Kind::unavailable:
            return std::string(headline(reason)) + ". " + std::string(nextStep(reason));
        case Kind::noSubject:
            return "Nothing here has this to report yet.";
        case Kind::pending:
            return "Still checking.";
        case Kind::offline:
            return "Velnor could not be reached.";
        case Kind::stale:
            return "The last answer is out of date.";
        case Kind::error:
            return "The check did not complete.";
    }
    return {};
}

std::string_view AgentReadinessState::word() const {
    if (!known)
        return "Unknown";
    return *known ? "Ready" : "Not ready";
}

std::string_view AgentReadinessChip::label() const {
    switch (kind) {
        case Kind::runtime:
            return "Agent runtime";
        case Kind::connectors:
            return "Connectors";
        case Kind::skillTools:
            return "Skill tools";
        case Kind::directMessage:
            return "Direct message";
    }
    return {};
}

std::string AgentReadinessChip::accessibilityValue() const {
    if (state.known)
        return std::string(state.word());
    return "Unknown. " + state.unknownReason.detail();
}

std::array<std::string, 3> AgentReadinessChip::renderedStrings() const {
    return {std::string(label()), std::string(state.word()), accessibilityValue()};
}

bool AgentReadinessChip::mentionsForbiddenVocabulary(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (auto stem : forbiddenVocabulary)
        if (lowered.find(stem) != std::string::npos)
            return true;
    return false;
}

bool AgentReadinessChip::usesForbiddenVocabulary() const {
    for (const auto& text : renderedStrings())
        if (mentionsForbiddenVocabulary(text))
            return true;
    return false;
}

AgentReadinessAnswer AgentReadinessChip::answer(const AgentConversationAvailability& availability) {
    auto state = availability.isReady()
                     ? AgentReadinessState::ready(true)
                     : AgentReadinessState::unknown(
                           AgentReadinessUnknownReason::unavailable(availability.reason));
    return {state, AgentReadinessAuthority::agentConversationSeam};
}

std::vector<AgentReadinessChip> AgentReadinessChip::strip(
    const std::optional<AgentReadinessAnswer>& runtime,
    const std::optional<AgentReadinessAnswer>& connectors,
    const std::optional<AgentReadinessAnswer>& skillTools,
    const std::optional<AgentReadinessAnswer>& directMessage) {
    std::vector<AgentReadinessChip> chips;
    const std::array<std::pair<Kind, const std::optional<AgentReadinessAnswer>*>, 4> slots{
        std::pair{Kind::runtime, &runtime}, std::pair{Kind::connectors, &connectors},
        std::pair{Kind::skillTools, &skillTools}, std::pair{Kind::directMessage, &directMessage}};
    for (const auto& [kind, answer] : slots)
        if (*answer)
            chips.emplace_back(kind, **answer);
    return chips;
}

}  // namespace velnor
