#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/platform/json/json_support.h"

namespace velnor {

// The filters of the channel sidebar, stored by case name.
enum class SidebarFilter { all, recent, unread, archived };

constexpr auto enumNames(SidebarFilter) {
    return std::array{
        std::pair{SidebarFilter::all, "all"}, std::pair{SidebarFilter::recent, "recent"},
        std::pair{SidebarFilter::unread, "unread"}, std::pair{SidebarFilter::archived, "archived"}};
}

inline constexpr std::array kAllSidebarFilters{SidebarFilter::all, SidebarFilter::recent,
                                               SidebarFilter::unread, SidebarFilter::archived};

// "All", "Recent", "Unread", "Archived".
std::string title(SidebarFilter filter);
// Only the archived filter shows archived channels.
constexpr bool showsArchivedChannels(SidebarFilter filter) {
    return filter == SidebarFilter::archived;
}

// Fixed reference values of the new-message sidebar layout.
struct NewMessageSidebarReference {
    static constexpr std::array filters{SidebarFilter::all, SidebarFilter::unread,
                                        SidebarFilter::recent};
    static constexpr std::int64_t inboxUnreadCount = 22;
    static constexpr std::int64_t memberCount = 2;
};

}  // namespace velnor
