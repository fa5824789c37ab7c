#pragma once

#include <array>
#include <string>
#include <utility>

#include "core/platform/json/json_support.h"

namespace velnor {

// The tabs of the main pane, stored by case name.
enum class WorkspaceTab { channel, files, calendar, signals };

constexpr auto enumNames(WorkspaceTab) {
    return std::array{
        std::pair{WorkspaceTab::channel, "channel"}, std::pair{WorkspaceTab::files, "files"},
        std::pair{WorkspaceTab::calendar, "calendar"}, std::pair{WorkspaceTab::signals, "signals"}};
}

inline constexpr std::array kAllWorkspaceTabs{WorkspaceTab::channel, WorkspaceTab::files,
                                              WorkspaceTab::calendar, WorkspaceTab::signals};

// The case name with its first letter capitalised: "Channel", "Files", ...
std::string title(WorkspaceTab tab);

}  // namespace velnor
