#pragma once

// The names the views give the primary chrome's focus anchors: "toggle", "rail-<destination>",
// "newChannel", "search", "filter-<filter>" and "row-<channel ID>". Each chrome stop carries its
// name, and the view models hand names back to the views.

#include <QString>
#include <optional>

#define VELNOR_CORE_HEADER "core/navigation/workspace_navigation_focus.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

QString chromeAnchorName(const WorkspaceNavigationFocusAnchor& anchor);
// Nothing for a name no anchor has.
std::optional<WorkspaceNavigationFocusAnchor> chromeAnchorNamed(const QString& name);

}  // namespace velnor
