#pragma once

// The icon rail's destinations, the three states a rail button can be in, and which button the
// window's current surface, tab, overlays and secondary destination highlight.

#include <array>
#include <optional>
#include <set>
#include <string_view>

#include "core/models/workspace_tab.h"
#include "core/navigation/secondary_navigation_identifiers.h"

namespace velnor {

enum class WorkspaceRailDestination {
    search,
    channels,
    agents,
    files,
    connectors,
    plugins,
    calendar,
    templates
};
inline constexpr std::array kAllWorkspaceRailDestinations{
    WorkspaceRailDestination::search,     WorkspaceRailDestination::channels,
    WorkspaceRailDestination::agents,     WorkspaceRailDestination::files,
    WorkspaceRailDestination::connectors, WorkspaceRailDestination::plugins,
    WorkspaceRailDestination::calendar,   WorkspaceRailDestination::templates};
std::string_view rawValue(WorkspaceRailDestination destination);
std::optional<WorkspaceRailDestination> workspaceRailDestinationFromRaw(std::string_view raw);

enum class WorkspaceRailPresence { selected, open, resting };
std::string_view rawValue(WorkspaceRailPresence presence);
std::optional<WorkspaceRailPresence> workspaceRailPresenceFromRaw(std::string_view raw);

// The highlighted destination and those marked open; the selected one is never also open.
class WorkspaceRailSelection {
  public:
    WorkspaceRailSelection(std::optional<WorkspaceRailDestination> selected,
                           std::set<WorkspaceRailDestination> open);
    static WorkspaceRailSelection resting() { return {std::nullopt, {}}; }

    const std::optional<WorkspaceRailDestination>& selected() const { return selected_; }
    const std::set<WorkspaceRailDestination>& open() const { return open_; }
    WorkspaceRailPresence presence(WorkspaceRailDestination destination) const;

    struct Inputs {
        bool isNewMessageSurface = false;  // the new-message canvas, not the workspace
        WorkspaceTab tab = WorkspaceTab::channel;
        bool isAgentDirectoryPresented = false;
        bool isSearchPresented = false;
        bool isOnboardingPresented = false;
        bool isMarketplacePresented = false;
        bool isPeoplePresented = false;
        std::optional<SecondaryDestination> secondaryDestination;
    };
    static WorkspaceRailSelection resolve(const Inputs& inputs);

    bool operator==(const WorkspaceRailSelection&) const = default;

  private:
    std::optional<WorkspaceRailDestination> selected_;
    std::set<WorkspaceRailDestination> open_;
};

}  // namespace velnor
