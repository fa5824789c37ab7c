/*
 * Holds the fixed English wording for passport sections and the two checks on a drawn section. The
 * summary functions and the two feature state helpers are called from the section state template
 * in the header, which picks one according to the case it holds; the checks read only a report's
 * own fields.
 */
#include "core/services/agents/agent_passport_section.h"

namespace velnor {

std::string_view title(AgentPassportSection section) {
    using S = AgentPassportSection;
    switch (section) {
        case S::identity:
            return "Agent identity";
        case S::description:
            return "Role";
        case S::skillsPill:
            return "Skills";
        case S::authorizationsPill:
            return "Authorizations";
        case S::effort:
            return "Efforts (hours)";
        case S::tokens:
            return "Token";
        case S::sessions:
            return "Sessions";
        case S::activityGrid:
            return "Agent analytics";
        case S::recentActivity:
            return "Recent activity";
        case S::skillsTab:
            return "Skills";
        case S::authorizationsTab:
            return "Authorizations";
        case S::memoryTab:
            return "Agent memory";
    }
    return {};
}

namespace passport_section {

// A count of 1 gives "Partial. 1 measurement missing."; 3 gives "Partial. 3 measurements
// missing.", and 0 takes the plural as well.
std::string partialSummary(std::int64_t missingCount) {
    return "Partial. " + std::to_string(missingCount) + " measurement" +
           (missingCount == 1 ? "" : "s") + " missing.";
}

std::string unavailableSummary(AvailabilityReason reason) {
    return "Unavailable. " + std::string(headline(reason)) + ". " + std::string(nextStep(reason));
}

std::string forbiddenSummary(const DenialReason& denial) {
    return "No access. " + std::string(denial.headline()) + ". " + std::string(denial.detail());
}

std::string offlineSummary(std::int64_t pendingChanges) {
    // "changes" whatever the count: the sentence is fixed.
    if (pendingChanges <= 0)
        return "Offline.";
    return "Offline. " + std::to_string(pendingChanges) + " changes waiting to send.";
}

std::string failedSummary(const std::string& correlationID) {
    return "Error. Reference " + correlationID + ".";
}

EmptyState emptyFeatureState(Timestamp verifiedAt) {
    return EmptyState{"Nothing yet", "", verifiedAt};
}

UserFacingError failedFeatureError(const std::string& correlationID) {
    return UserFacingError{"section_failed", "This section could not load.", correlationID, true};
}

}  // namespace passport_section

bool AgentPassportSectionReport::namesAnAuthorityOrStatesItsAbsence() const {
    if (rendersAMeasuredValue(status))
        return authority != AgentPassportAuthority::none && renderedValue.has_value();
    return !renderedValue.has_value();
}

bool AgentPassportSectionReport::violatesTheZeroRule() const {
    // A zero under a measured status is a real reading and passes; a section that drew no value
    // has nothing to check.
    if (rendersAMeasuredValue(status) || !renderedValue)
        return false;
    static constexpr std::array<std::string_view, 7> zeroTexts{"0",  "0s",  "0m",     "0h",
                                                               "$0", "0.0", "\u20140"};
    if (renderedValue->empty())
        return true;
    for (auto zero : zeroTexts)
        if (*renderedValue == zero)
            return true;
    return false;
}

}  // namespace velnor
