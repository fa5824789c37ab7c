#pragma once

// What the settings panes say about a closed feature and about the Google Drive connection.
// Pure values.

#include <optional>
#include <string>
#include <string_view>

#include "core/services/release/feature_state.h"
#include "core/stores/workspace/truth_state.h"

namespace velnor::settings {

// "<label> — <headline>" with the reason's next step; unavailable, no reference, no action.
TruthStateNotice closedNotice(std::string_view label, AvailabilityReason reason);
// An empty state: kind empty, the title and message, nothing else.
TruthStateNotice emptyNotice(std::string_view title, std::string_view message);

struct DriveRow {
    std::string detail;
    std::string status;      // the pill's word
    bool connected = false;  // the pill carries the check mark
    bool operator==(const DriveRow&) const = default;
};

// Authorized: the folder's display path and "Connected"; otherwise the headline of the reason
// the feature is disabled, else "Not connected", and "Not connected".
DriveRow driveRow(bool authorized, std::string_view displayPath,
                  std::optional<AvailabilityReason> disabledReason);

}  // namespace velnor::settings
