/*
 * Computes where keyboard focus can go in the workspace's rail and sidebar, and the texts
 * announced for its controls. order turns the state into one flat list of anchors; next, previous
 * and sanitized rebuild that list on each call and search it, so they agree on what is reachable.
 * The row functions walk the channel rows alone. Nothing here stores focus: callers pass it in and
 * get the new value back.
 */
#include "core/navigation/workspace_navigation_focus.h"

#include <algorithm>

namespace velnor {

std::string_view rawValue(WorkspaceNavigationAnchorAvailability availability) {
    return enumName(availability);
}

std::optional<WorkspaceNavigationAnchorAvailability> workspaceNavigationAnchorAvailabilityFromRaw(
    std::string_view raw) {
    return enumFromName<WorkspaceNavigationAnchorAvailability>(raw);
}

namespace WorkspaceNavigationTraversal {

std::vector<Anchor> order(const State& s) {
    std::vector<Anchor> anchors{Anchor::sidebarToggle()};
    for (auto d : s.railDestinations)
        anchors.push_back(Anchor::railDestination(d));
    // Either condition removes the whole sidebar part, leaving the toggle and the rail. With two
    // destinations, one filter and two rows the list has 8 anchors, or 3 when cut here.
    if (!s.isSidebarInteractive || s.isNewMessageActive)
        return anchors;
    anchors.push_back(Anchor::newChannel());
    anchors.push_back(Anchor::sidebarSearch());
    for (auto f : s.sidebarFilters)
        anchors.push_back(Anchor::sidebarFilter(f));
    for (const auto& id : s.channelRowIDs)
        anchors.push_back(Anchor::channelRow(id));
    return anchors;
}

std::optional<Anchor> next(const Anchor& after, const State& s) {
    const auto anchors = order(s);
    const auto at = std::find(anchors.begin(), anchors.end(), after);
    // Traversal stops at the end instead of wrapping, and an anchor no longer in the list has no
    // neighbour. The end test must come first, as at + 1 is invalid there.
    if (at == anchors.end() || at + 1 == anchors.end())
        return std::nullopt;
    return *(at + 1);
}

std::optional<Anchor> previous(const Anchor& before, const State& s) {
    const auto anchors = order(s);
    const auto at = std::find(anchors.begin(), anchors.end(), before);
    if (at == anchors.end() || at == anchors.begin())
        return std::nullopt;
    return *(at - 1);
}

// Unlike next, this ignores whether the sidebar is interactive and never leaves the rows: for rows
// A, B it gives B after A and nothing after B.
std::optional<Uuid> rowAfter(const Uuid& id, const State& s) {
    const auto& rows = s.channelRowIDs;
    const auto at = std::find(rows.begin(), rows.end(), id);
    if (at == rows.end() || at + 1 == rows.end())
        return std::nullopt;
    return *(at + 1);
}

std::optional<Uuid> rowBefore(const Uuid& id, const State& s) {
    const auto& rows = s.channelRowIDs;
    const auto at = std::find(rows.begin(), rows.end(), id);
    if (at == rows.end() || at == rows.begin())
        return std::nullopt;
    return *(at - 1);
}

std::optional<Uuid> firstRow(const State& s) {
    return s.channelRowIDs.empty() ? std::nullopt : std::optional(s.channelRowIDs.front());
}

std::optional<Uuid> lastRow(const State& s) {
    return s.channelRowIDs.empty() ? std::nullopt : std::optional(s.channelRowIDs.back());
}

std::optional<Anchor> focusAfterCollapseChange(const std::optional<Anchor>& from,
                                               bool isSidebarInteractive) {
    if (!from)
        return std::nullopt;
    // With an interactive sidebar any held focus moves to the toggle, rail destinations included;
    // otherwise only sidebar anchors do. The toggle is a valid target in both cases because order
    // always lists it.
    if (isSidebarInteractive || from->isSidebarAnchor())
        return Anchor::sidebarToggle();
    return from;
}

std::optional<Anchor> focusAfterTenantChange(const std::optional<Anchor>& from) {
    // An anchor tied to a channel is dropped; others are kept without checking them against a
    // state, which is what sanitized does.
    if (!from || from->channelID())
        return std::nullopt;
    return from;
}

std::optional<Anchor> sanitized(const std::optional<Anchor>& anchor, const State& s) {
    if (!anchor)
        return std::nullopt;
    const auto anchors = order(s);
    // An unreachable anchor is cleared, not replaced by a neighbour; a filter anchor, for
    // instance, is lost while isNewMessageActive is set.
    if (std::find(anchors.begin(), anchors.end(), *anchor) == anchors.end())
        return std::nullopt;
    return anchor;
}

}  // namespace WorkspaceNavigationTraversal

namespace WorkspaceNavigationAnnouncements {

// The first text names what pressing will do and the last one the present state, so the two point
// in opposite directions.
WorkspaceNavigationAnnouncement sidebarToggle(bool isCollapsed) {
    if (isCollapsed)
        return {"Expand sidebar", false, "Sidebar collapsed"};
    return {"Collapse sidebar", false, "Sidebar expanded"};
}

WorkspaceNavigationAnnouncement railDestination(std::string label, WorkspaceRailPresence presence) {
    switch (presence) {
        case WorkspaceRailPresence::selected:
            return {std::move(label), true, std::nullopt};
        case WorkspaceRailPresence::open:
            return {std::move(label), false, "Open"};
        case WorkspaceRailPresence::resting:
            break;
    }
    return {std::move(label), false, std::nullopt};
}

WorkspaceNavigationAnnouncement sidebarFilter(SidebarFilter filter, bool isActive) {
    return {title(filter), isActive,
            isActive ? std::optional<std::string>("Active filter") : std::nullopt};
}

}  // namespace WorkspaceNavigationAnnouncements

}  // namespace velnor
