/*
 * Decides when a library skill may link to an agent's passport, and whether coming back may
 * restore the library as it was. The gate in passportEntry comes first; the entry it returns then
 * builds its own destination and the action that opens it. Later, canRestore tests the return
 * token against the tenant and selection the caller expects. Nothing is stored here, so the caller
 * passes in the visibility and the boundary.
 */
#include "core/services/skills/skill_passport_entry.h"

namespace velnor {

std::string_view rawValue(SkillPassportEntryBoundary boundary) {
    switch (boundary) {
        case SkillPassportEntryBoundary::unrecorded:
            return "unrecorded";
        case SkillPassportEntryBoundary::approvedRootReplacement:
            return "approvedRootReplacement";
        case SkillPassportEntryBoundary::declined:
            break;
    }
    // Reached by declined and by any value outside the enumerators, so an unexpected boundary
    // reads as a refusal, not an approval.
    return "declined";
}

std::optional<SkillPassportEntryBoundary> skillPassportEntryBoundaryFromRaw(std::string_view raw) {
    // Parsing goes through rawValue, so both directions share one spelling. A new enumerator has
    // to join this list too, or its word parses to nothing.
    for (const auto b :
         {SkillPassportEntryBoundary::unrecorded, SkillPassportEntryBoundary::approvedRootReplacement,
          SkillPassportEntryBoundary::declined})
        if (rawValue(b) == raw)
            return b;
    return std::nullopt;
}

std::string_view rawValue(SkillAssignedAgentVisibility visibility) {
    return visibility == SkillAssignedAgentVisibility::visible ? "visible" : "notVisible";
}

std::optional<SkillAssignedAgentVisibility> skillAssignedAgentVisibilityFromRaw(
    std::string_view raw) {
    if (raw == "visible")
        return SkillAssignedAgentVisibility::visible;
    if (raw == "notVisible")
        return SkillAssignedAgentVisibility::notVisible;
    return std::nullopt;
}

SecondaryDestination SkillPassportEntry::destination() const {
    return SecondaryDestination::agentPassport(agentInstallationID,
                                               AgentPassportPage::overview(AgentPassportTab::skills));
}

std::optional<SecondaryDestination> SkillPassportEntry::expectedLibraryRoute() const {
    auto library = ExtensionsDestination::make(ExtensionsTab::skills, origin);
    if (!library)
        return std::nullopt;
    return SecondaryDestination::extensions(std::move(*library));
}

SecondaryNavigationAction SkillPassportEntry::openAction(
    SecondaryPrimaryDestination primaryOrigin, SecondaryFocusControlID focusControlID) const {
    return SecondaryNavigationAction::openRoot(destination(), std::move(primaryOrigin),
                                               std::move(focusControlID));
}

std::optional<SkillPassportEntry> SkillAssignmentControls::passportEntry(
    AgentInstallationID agentInstallationID, std::string agentName, ExtensionSelection origin,
    SkillAssignedAgentVisibility visibility, SkillPassportEntryBoundary boundary) {
    // All three conditions must hold. An unrecorded boundary blocks the link just as a declined
    // one does.
    if (visibility != SkillAssignedAgentVisibility::visible ||
        boundary != SkillPassportEntryBoundary::approvedRootReplacement || !origin.asSkill())
        return std::nullopt;
    return SkillPassportEntry{agentInstallationID, std::move(agentName), std::move(origin)};
}

bool SkillAssignmentControls::canRestore(const std::optional<SecondaryReturnToken>& token,
                                         const SecondaryNavigationTenant& tenant,
                                         const ExtensionSelection& expected, bool isStillVisible) {
    // The token is tested for presence before its tenant is read, so the order of these checks
    // matters.
    if (!isStillVisible || !token || !(token->tenant == tenant))
        return false;
    const auto* destination = token->origin.asSecondary();
    // Each step down the origin may yield null, so a token from another kind of place ends in
    // false.
    const auto* extensions = destination ? destination->asExtensions() : nullptr;
    if (!extensions || extensions->destination.tab() != ExtensionsTab::skills)
        return false;
    const auto& selection = extensions->destination.selection();
    // A skills tab with nothing selected does not count as a match.
    return selection && *selection == expected;
}

std::string SkillPassportEntryCopy::entryLabel(std::string_view agentName) {
    return "Open " + std::string(agentName) + " Passport, Skills";
}

std::string SkillPassportEntryCopy::backLabel(std::string_view skillName) {
    return "Back to " + std::string(skillName);
}

}  // namespace velnor
