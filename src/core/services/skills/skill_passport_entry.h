#pragma once

// The decisions behind a link from a library skill to the passport of an agent that has it:
// whether it may be offered, where it leads, how it opens, its words, and whether coming back may
// restore the skill library with the same skill selected. Plain values, no view yet.

#include <optional>
#include <string>
#include <string_view>

#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/navigation/secondary_navigation_reducer.h"

namespace velnor {

// Whether a skill may open a passport in place of the current secondary root.
enum class SkillPassportEntryBoundary { unrecorded, approvedRootReplacement, declined };
std::string_view rawValue(SkillPassportEntryBoundary boundary);
std::optional<SkillPassportEntryBoundary> skillPassportEntryBoundaryFromRaw(std::string_view raw);

enum class SkillAssignedAgentVisibility { visible, notVisible };
std::string_view rawValue(SkillAssignedAgentVisibility visibility);
std::optional<SkillAssignedAgentVisibility> skillAssignedAgentVisibilityFromRaw(
    std::string_view raw);

struct SkillPassportEntry {
    AgentInstallationID agentInstallationID;
    std::string agentName;
    ExtensionSelection origin;  // the library selection the link starts from

    // The passport's overview on its Skills tab.
    SecondaryDestination destination() const;
    // The skills tab with the originating skill selected; nothing for a plugin origin.
    std::optional<SecondaryDestination> expectedLibraryRoute() const;
    SecondaryNavigationAction openAction(SecondaryPrimaryDestination primaryOrigin,
                                         SecondaryFocusControlID focusControlID) const;
    bool operator==(const SkillPassportEntry&) const = default;
};

struct SkillAssignmentControls {
    // Offered only for a visible agent, an approved boundary and a skill origin.
    static std::optional<SkillPassportEntry> passportEntry(
        AgentInstallationID agentInstallationID, std::string agentName, ExtensionSelection origin,
        SkillAssignedAgentVisibility visibility, SkillPassportEntryBoundary boundary);
    // Whether a return may restore the library: same tenant and mount, back to the skills tab
    // with exactly the expected selection, and the skill still visible.
    static bool canRestore(const std::optional<SecondaryReturnToken>& token,
                           const SecondaryNavigationTenant& tenant,
                           const ExtensionSelection& expected, bool isStillVisible);
};

struct SkillPassportEntryCopy {
    static std::string entryLabel(std::string_view agentName);
    static std::string backLabel(std::string_view skillName);
    static constexpr std::string_view returnFailedAnnouncement =
        "That view isn't available any more. Back to the workspace.";
};

}  // namespace velnor
