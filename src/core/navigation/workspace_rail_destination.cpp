/*
 * Works out which rail button is highlighted and which are marked open, and converts destinations
 * and presences to and from their text. The window's state enters through resolve, which collects
 * the open overlays first and then picks at most one selected destination by precedence:
 * new-message surface, pages, secondary destination, tab. The constructor keeps the two results
 * apart, and presence reads them back for one button.
 */
#include "core/navigation/workspace_rail_destination.h"

namespace velnor {

std::string_view rawValue(WorkspaceRailDestination destination) {
    using D = WorkspaceRailDestination;
    switch (destination) {
        case D::search:
            return "search";
        case D::channels:
            return "channels";
        case D::agents:
            return "agents";
        case D::files:
            return "files";
        case D::connectors:
            return "connectors";
        case D::plugins:
            return "plugins";
        case D::calendar:
            return "calendar";
        case D::templates:
            return "templates";
    }
    return "search";
}

// Exact, case-sensitive match. A destination left out of the array could be written by rawValue
// but not read back.
std::optional<WorkspaceRailDestination> workspaceRailDestinationFromRaw(std::string_view raw) {
    for (auto d : kAllWorkspaceRailDestinations)
        if (rawValue(d) == raw)
            return d;
    return std::nullopt;
}

std::string_view rawValue(WorkspaceRailPresence presence) {
    switch (presence) {
        case WorkspaceRailPresence::selected:
            return "selected";
        case WorkspaceRailPresence::open:
            return "open";
        case WorkspaceRailPresence::resting:
            return "resting";
    }
    return "resting";
}

std::optional<WorkspaceRailPresence> workspaceRailPresenceFromRaw(std::string_view raw) {
    // This list is kept by hand: a new presence has to be added here as well as to the switch
    // above.
    for (auto p : {WorkspaceRailPresence::selected, WorkspaceRailPresence::open,
                   WorkspaceRailPresence::resting})
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

WorkspaceRailSelection::WorkspaceRailSelection(std::optional<WorkspaceRailDestination> selected,
                                               std::set<WorkspaceRailDestination> open)
    : selected_(selected), open_(std::move(open)) {
    // Keeps the two disjoint, also for equality: files selected with {files, search} open leaves
    // {search}.
    if (selected_)
        open_.erase(*selected_);
}

WorkspaceRailPresence WorkspaceRailSelection::presence(WorkspaceRailDestination d) const {
    // An empty selection equals no destination, so the open set then decides.
    if (selected_ == d)
        return WorkspaceRailPresence::selected;
    return open_.count(d) ? WorkspaceRailPresence::open : WorkspaceRailPresence::resting;
}

WorkspaceRailSelection WorkspaceRailSelection::resolve(const Inputs& in) {
    using D = WorkspaceRailDestination;
    std::set<D> open;
    if (in.isSearchPresented)
        open.insert(D::search);
    if (in.isOnboardingPresented)
        open.insert(D::templates);
    // Returns the overlays gathered above, so search can still show as open while nothing is
    // selected.
    if (in.isNewMessageSurface)
        return {std::nullopt, open};
    const int pages = int(in.isAgentDirectoryPresented) + int(in.isMarketplacePresented) +
                      int(in.isPeoplePresented);
    // Only the agent directory presented alone gets past this; with people also presented, pages
    // is 2 and nothing is highlighted.
    if (pages >= 2 || in.isMarketplacePresented || in.isPeoplePresented)
        return {std::nullopt, open};
    if (in.isAgentDirectoryPresented)
        return {D::agents, open};
    if (const auto& d = in.secondaryDestination) {
        if (d->asAgentPassport())
            return {D::agents, open};
        // Any secondary destination that is neither a passport nor connectors highlights plugins,
        // whatever the tab.
        return {d->asConnectors() ? D::connectors : D::plugins, open};
    }
    switch (in.tab) {
        case WorkspaceTab::channel:
            return {D::channels, open};
        case WorkspaceTab::files:
            return {D::files, open};
        case WorkspaceTab::calendar:
            return {D::calendar, open};
        // The rail has no signals destination, so this tab selects nothing.
        case WorkspaceTab::signals:
            break;
    }
    return {std::nullopt, open};
}

}  // namespace velnor
