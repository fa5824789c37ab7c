#pragma once

// The primary chrome's keyboard traversal: one value for every focusable control of the icon
// rail, the sidebar toggle and the channel sidebar, the Tab order of what is shown, the steps of
// Tab, Shift-Tab and the arrow keys, where focus goes when the sidebar collapses or the workspace
// changes, and the texts a screen reader reads for the toggle, a rail button and a filter chip.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/enum_names.h"
#include "core/models/hashing.h"
#include "core/models/sidebar_filter.h"
#include "core/navigation/workspace_rail_destination.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

struct WorkspaceNavigationFocusAnchor {
    enum class Kind {
        sidebarToggle,
        railDestination,
        newChannel,
        sidebarSearch,
        sidebarFilter,
        channelRow
    };
    Kind kind = Kind::sidebarToggle;
    std::optional<WorkspaceRailDestination> rail;
    std::optional<SidebarFilter> filter;
    std::optional<Uuid> channel;

    static WorkspaceNavigationFocusAnchor sidebarToggle() { return {}; }
    static WorkspaceNavigationFocusAnchor railDestination(WorkspaceRailDestination d) {
        return {Kind::railDestination, d, {}, {}};
    }
    static WorkspaceNavigationFocusAnchor newChannel() { return {Kind::newChannel, {}, {}, {}}; }
    static WorkspaceNavigationFocusAnchor sidebarSearch() {
        return {Kind::sidebarSearch, {}, {}, {}};
    }
    static WorkspaceNavigationFocusAnchor sidebarFilter(SidebarFilter f) {
        return {Kind::sidebarFilter, {}, f, {}};
    }
    static WorkspaceNavigationFocusAnchor channelRow(const Uuid& id) {
        return {Kind::channelRow, {}, {}, id};
    }
    bool isSidebarAnchor() const {
        return kind != Kind::sidebarToggle && kind != Kind::railDestination;
    }
    const std::optional<Uuid>& channelID() const { return channel; }
    // The case's declaration index, then its payload.
    std::size_t hashValue() const {
        Hasher hasher;
        hasher.combine(static_cast<int>(kind));
        switch (kind) {
            case Kind::railDestination: hasher.combine(*rail); break;
            case Kind::sidebarFilter: hasher.combine(*filter); break;
            case Kind::channelRow: hasher.combine(*channel); break;
            default: break;
        }
        return hasher.value();
    }
    bool operator==(const WorkspaceNavigationFocusAnchor&) const = default;
};

enum class WorkspaceNavigationAnchorAvailability { enabled, disabled, hidden };

constexpr auto enumNames(WorkspaceNavigationAnchorAvailability) {
    using A = WorkspaceNavigationAnchorAvailability;
    return std::array{std::pair{A::enabled, "enabled"}, std::pair{A::disabled, "disabled"},
                      std::pair{A::hidden, "hidden"}};
}
// Held in memory only: never stored or sent.
constexpr bool enumHasNoCodedForm(WorkspaceNavigationAnchorAvailability) {
    return true;
}
std::string_view rawValue(WorkspaceNavigationAnchorAvailability availability);
// Exact text only.
std::optional<WorkspaceNavigationAnchorAvailability> workspaceNavigationAnchorAvailabilityFromRaw(
    std::string_view raw);

struct WorkspaceNavigationTraversalState {
    bool isSidebarInteractive = false;
    bool isNewMessageActive = false;
    std::vector<WorkspaceRailDestination> railDestinations;
    std::vector<SidebarFilter> sidebarFilters;
    std::vector<Uuid> channelRowIDs;
    bool operator==(const WorkspaceNavigationTraversalState&) const = default;
};

struct WorkspaceNavigationAnnouncement {
    std::string label;
    bool isSelected = false;
    std::optional<std::string> value;
    bool operator==(const WorkspaceNavigationAnnouncement&) const = default;
};

namespace WorkspaceNavigationTraversal {
using Anchor = WorkspaceNavigationFocusAnchor;
using State = WorkspaceNavigationTraversalState;

std::vector<Anchor> order(const State& s);
std::optional<Anchor> next(const Anchor& after, const State& s);  // no wrap-around
std::optional<Anchor> previous(const Anchor& before, const State& s);
std::optional<Uuid> rowAfter(const Uuid& id, const State& s);
std::optional<Uuid> rowBefore(const Uuid& id, const State& s);
std::optional<Uuid> firstRow(const State& s);
std::optional<Uuid> lastRow(const State& s);
std::optional<Anchor> focusAfterCollapseChange(const std::optional<Anchor>& from,
                                               bool isSidebarInteractive);
std::optional<Anchor> focusAfterTenantChange(const std::optional<Anchor>& from);
// Drops a focus that left the Tab order.
std::optional<Anchor> sanitized(const std::optional<Anchor>& anchor, const State& s);
}  // namespace WorkspaceNavigationTraversal

namespace WorkspaceNavigationAnnouncements {
WorkspaceNavigationAnnouncement sidebarToggle(bool isCollapsed);
WorkspaceNavigationAnnouncement railDestination(std::string label, WorkspaceRailPresence presence);
WorkspaceNavigationAnnouncement sidebarFilter(SidebarFilter filter, bool isActive);
}  // namespace WorkspaceNavigationAnnouncements

}  // namespace velnor

// Through the raw value, as the availability is written.
template <>
struct std::hash<velnor::WorkspaceNavigationAnchorAvailability> {
    std::size_t operator()(velnor::WorkspaceNavigationAnchorAvailability value) const noexcept {
        return std::hash<std::string_view>{}(velnor::rawValue(value));
    }
};
