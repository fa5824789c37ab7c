/*
 * Fills in the small display values for closed features, empty states and the Drive connection,
 * copying the text it is given so that the results own their strings.
 */
#include "core/stores/settings/settings_notices.h"

namespace velnor::settings {

TruthStateNotice closedNotice(std::string_view label, AvailabilityReason reason) {
    TruthStateNotice notice;
    notice.kind = TruthStateKind::unavailable;
    notice.title = std::string(label) + " \u2014 " + std::string(headline(reason));
    notice.message = std::string(nextStep(reason));
    return notice;
}

TruthStateNotice emptyNotice(std::string_view title, std::string_view message) {
    TruthStateNotice notice;
    notice.kind = TruthStateKind::empty;
    notice.title = std::string(title);
    notice.message = std::string(message);
    return notice;
}

// Authorization wins: a disabled reason passed along with it is ignored. Without authorization the
// path is ignored, and the reason changes only the detail, never the status.
DriveRow driveRow(bool authorized, std::string_view displayPath,
                  std::optional<AvailabilityReason> disabledReason) {
    if (authorized)
        return {std::string(displayPath), "Connected", true};
    return {disabledReason ? std::string(headline(*disabledReason)) : "Not connected",
            "Not connected", false};
}

}  // namespace velnor::settings
