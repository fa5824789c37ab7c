#pragma once

// The settings page's sections: the navigation column's two groups, the section a page opens on,
// and the header and pane each section key shows. A key is the plain title of its navigation row
// and is compared exactly (whole string, case-sensitive, untrimmed); a key without a match of its
// own shows the personalization pane. Pure values; no state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::settings {

struct NavigationRow {
    std::string_view title;   // also the section key
    std::string_view symbol;  // a system symbol name of the icon table
    bool operator==(const NavigationRow&) const = default;
};

struct NavigationGroup {
    std::string_view header;  // stored in capitals, shown as stored
    std::vector<NavigationRow> rows;
};

// "ACCOUNT" (Account ... Connectors), then "WORKSPACE" (General ... Advanced). Never changes.
const std::vector<NavigationGroup>& navigationGroups();

// The key the page opens on: the argument after the first "--settings-section", unchanged and
// unchecked; "Account" when there is none or nothing follows it.
inline constexpr std::string_view kStartArgument = "--settings-section";
inline constexpr std::string_view kDefaultSection = "Account";
std::string startSection(const std::vector<std::string>& arguments);

enum class Pane {
    account,
    language,
    personalization,
    security,
    devices,
    invites,
    tokens,
    vault,
    connectors,
    general,
    memory,
    usage,
    subscriptions,
    members,
    channels,
    archivedChannels,
    advanced,
    localCoding,
    codingTasks,
};

struct PaneHeader {
    std::string_view title;
    std::string_view subtitle;
    bool operator==(const PaneHeader&) const = default;
};

// The header and pane of a key; any key without a row of the table is personalization's.
PaneHeader paneHeader(std::string_view key);
Pane paneFor(std::string_view key);

// The one section whose opening refreshes the people-access roster.
inline constexpr std::string_view kMembersSection = "Members";

// Words of the panes that name the computer the application runs on. One table, so the panes and
// their tests agree.
namespace copy {
inline constexpr std::string_view thisDevice = "This computer";
inline constexpr std::string_view thisSession = "Linux \u00B7 this session";
inline constexpr std::string_view localCodingSubtitle =
    "App-open coding on this computer. No background helper.";
}  // namespace copy

}  // namespace velnor::settings
