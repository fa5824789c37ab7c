/*
 * Checks how the workspace chrome derives its navigation from plain values. The surfaces on show
 * resolve to one selected rail destination at most, plus a set of open ones. The traversal state
 * is turned into a flat tab order, and moving, restoring and clearing focus are checked against
 * that state. Anchors from the order also serve as hash keys, and the rail's presence feeds the
 * announcement texts checked last.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/navigation/workspace_navigation_focus.h"
#include "core/platform/json/json_support.h"
#include "tests/core/navigation/navigation_test_support.h"

namespace velnor {
namespace {

using namespace navigation_test;
using D = WorkspaceRailDestination;
using P = WorkspaceRailPresence;
using Anchor = WorkspaceNavigationFocusAnchor;
namespace T = WorkspaceNavigationTraversal;

// Surfaces compete for the rail, and the table fixes who wins. Selected and open are separate
// answers: a surface can be open over a selection, or open with nothing selected.
TEST(WorkspaceRailSelection, ResolveTable) {
    using In = WorkspaceRailSelection::Inputs;
    struct Case {
        const char* name;
        In in;
        std::optional<D> selected;
        std::set<D> open;
    };
    const auto connectors = SecondaryDestination::connectors();
    const auto extensions = SecondaryDestination::extensions(
        *ExtensionsDestination::make(ExtensionsTab::skills, std::nullopt));
    // Inputs not named in a row keep their defaults, which alone leave channels selected, as the
    // search row shows. The agent directory wins over connectors beneath it, and a secondary
    // destination wins over the tab: calendar with connectors selects connectors. People together
    // with the directory, or the signals tab, selects nothing.
    const Case cases[] = {
        {"search over channels", {.isSearchPresented = true}, D::channels, {D::search}},
        {"new message with onboarding",
         {.isNewMessageSurface = true, .isOnboardingPresented = true},
         std::nullopt,
         {D::templates}},
        {"directory and people",
         {.isAgentDirectoryPresented = true, .isPeoplePresented = true},
         std::nullopt,
         {}},
        {"marketplace alone", {.isMarketplacePresented = true}, std::nullopt, {}},
        {"directory over connectors",
         {.isAgentDirectoryPresented = true, .secondaryDestination = connectors},
         D::agents,
         {}},
        {"extensions", {.secondaryDestination = extensions}, D::plugins, {}},
        {"connectors",
         {.tab = WorkspaceTab::calendar, .secondaryDestination = connectors},
         D::connectors,
         {}},
        {"signals", {.tab = WorkspaceTab::signals}, std::nullopt, {}},
        {"files", {.tab = WorkspaceTab::files}, D::files, {}},
    };
    for (const auto& c : cases) {
        const auto s = WorkspaceRailSelection::resolve(c.in);
        EXPECT_EQ(s.selected(), c.selected) << c.name;
        EXPECT_EQ(s.open(), c.open) << c.name;
    }
    const auto search = WorkspaceRailSelection::resolve({.isSearchPresented = true});
    EXPECT_EQ(search.presence(D::search), P::open);
    EXPECT_EQ(search.presence(D::files), P::resting);
    EXPECT_EQ(search.presence(D::channels), P::selected);
    // The selected destination is dropped from the open set, so a destination has a single
    // presence: {search, templates} with search selected leaves {templates}.
    EXPECT_EQ(WorkspaceRailSelection(D::search, {D::search, D::templates}).open(),
              std::set{D::templates});
    EXPECT_EQ(WorkspaceRailSelection::resting(), WorkspaceRailSelection(std::nullopt, {}));
    // Raw names are matched with their exact case.
    EXPECT_FALSE(workspaceRailDestinationFromRaw("Search"));
    EXPECT_EQ(workspaceRailDestinationFromRaw("templates"), D::templates);
    EXPECT_EQ(workspaceRailPresenceFromRaw("open"), P::open);
}

class Traversal : public ::testing::Test {
  protected:
    // Declared ahead of the state because members are initialised in order and the state copies
    // both ids into its rows.
    Uuid r1 = Uuid::random(), r2 = Uuid::random();
    // An interactive sidebar with no new message in progress, which is the setting that brings out
    // the full order.
    WorkspaceNavigationTraversalState state{true,
                                            false,
                                            {D::channels, D::agents},
                                            {SidebarFilter::all, SidebarFilter::unread},
                                            {r1, r2}};
};

TEST_F(Traversal, TabOrderFollowsWhatIsShown) {
    // Nine stops: the toggle, two rail destinations, new channel, search, two filters and two
    // rows. Rails, filters and rows keep the order they have in the state.
    EXPECT_EQ(T::order(state),
              (std::vector{Anchor::sidebarToggle(), Anchor::railDestination(D::channels),
                           Anchor::railDestination(D::agents), Anchor::newChannel(),
                           Anchor::sidebarSearch(), Anchor::sidebarFilter(SidebarFilter::all),
                           Anchor::sidebarFilter(SidebarFilter::unread), Anchor::channelRow(r1),
                           Anchor::channelRow(r2)}));
    auto collapsed = state;
    collapsed.isSidebarInteractive = false;
    auto newMessage = state;
    newMessage.isNewMessageActive = true;
    // Either condition removes the sidebar's stops and leaves the toggle and two rail
    // destinations. The last rail stop then has no successor, since the order does not wrap, and
    // an anchor that is no longer in the order has none either.
    for (const auto& s : {collapsed, newMessage}) {
        EXPECT_EQ(T::order(s).size(), 3u);
        EXPECT_FALSE(T::next(Anchor::railDestination(D::agents), s));
        EXPECT_FALSE(T::next(Anchor::sidebarSearch(), s));
    }
    EXPECT_FALSE(T::previous(Anchor::sidebarToggle(), state));
    EXPECT_EQ(T::next(Anchor::sidebarToggle(), state), Anchor::railDestination(D::channels));
    EXPECT_FALSE(T::rowAfter(r2, state));
    EXPECT_FALSE(T::rowBefore(r1, state));
    // An id that is not among the rows gives no neighbour, rather than falling back to the first
    // row.
    EXPECT_FALSE(T::rowAfter(Uuid::random(), state));
    EXPECT_EQ(T::rowAfter(r1, state), r2);
    collapsed.channelRowIDs.clear();
    EXPECT_FALSE(T::firstRow(collapsed) || T::lastRow(collapsed));
}

TEST_F(Traversal, FocusSurvivesCollapseTenantChangesAndFiltering) {
    const auto row = std::optional(Anchor::channelRow(r1));
    const auto rail = std::optional(Anchor::railDestination(D::agents));
    // Focus on a row moves to the toggle, which remains reachable. A rail anchor is kept when the
    // flag is false and also moves to the toggle when it is true; without a focus, none is made
    // up.
    EXPECT_EQ(T::focusAfterCollapseChange(row, false), Anchor::sidebarToggle());
    EXPECT_EQ(T::focusAfterCollapseChange(rail, false), rail);
    EXPECT_EQ(T::focusAfterCollapseChange(rail, true), Anchor::sidebarToggle());
    EXPECT_FALSE(T::focusAfterCollapseChange(std::nullopt, true));
    // A row anchor holds a channel id and is cleared when the tenant changes, while a filter
    // anchor holds no such id and stays.
    EXPECT_FALSE(T::focusAfterTenantChange(row));
    EXPECT_EQ(T::focusAfterTenantChange(Anchor::sidebarFilter(SidebarFilter::unread)),
              Anchor::sidebarFilter(SidebarFilter::unread));
    auto filtered = state;
    filtered.channelRowIDs = {r2};
    // The focused row was filtered out, so focus is cleared instead of jumping to the remaining
    // row r2.
    EXPECT_FALSE(T::sanitized(row, filtered));
    EXPECT_EQ(T::sanitized(Anchor::sidebarToggle(), filtered), Anchor::sidebarToggle());
}

// Anchors and availabilities are keys: equal values hash equally, and an availability reads only
// its exact raw text.
TEST_F(Traversal, AnchorsAndAvailabilitiesAreKeys) {
    std::unordered_set<Anchor> anchors;
    for (const auto& a : T::order(state))
        anchors.insert(a);
    // One key for each of the nine stops, so anchors of the same kind with different payloads do
    // not merge.
    EXPECT_EQ(anchors.size(), 9u);
    EXPECT_TRUE(anchors.contains(Anchor::channelRow(r2)));
    EXPECT_FALSE(anchors.contains(Anchor::railDestination(D::files)));
    // The filter kind is present but not with this value: membership depends on the payload too.
    EXPECT_FALSE(anchors.contains(Anchor::sidebarFilter(SidebarFilter::recent)));
    using Av = WorkspaceNavigationAnchorAvailability;
    for (const auto& [value, raw] :
         {std::pair{Av::enabled, "enabled"}, std::pair{Av::disabled, "disabled"},
          std::pair{Av::hidden, "hidden"}}) {
        EXPECT_EQ(rawValue(value), raw);
        EXPECT_EQ(workspaceNavigationAnchorAvailabilityFromRaw(raw), value);
        // The hash is that of the raw text, so a change to a raw name changes the hash as well.
        EXPECT_EQ(std::hash<Av>{}(value), std::hash<std::string_view>{}(raw));
    }
    for (const char* other : {"Enabled", "", "hidden "})
        EXPECT_FALSE(workspaceNavigationAnchorAvailabilityFromRaw(other)) << other;
    EXPECT_EQ((std::unordered_set<Av>{Av::enabled, Av::hidden, Av::enabled}.size()), 2u);
    // Nothing of navigation is stored or sent: no JSON form.
    EXPECT_FALSE((std::is_constructible_v<Json, Av>));
}

TEST(WorkspaceNavigationAnnouncements, SpokenTexts) {
    namespace A = WorkspaceNavigationAnnouncements;
    // The label names what pressing the toggle will do, while the last text gives the present
    // state, so the two read as opposites.
    EXPECT_EQ(A::sidebarToggle(true),
              (WorkspaceNavigationAnnouncement{"Expand sidebar", false, "Sidebar collapsed"}));
    EXPECT_EQ(A::sidebarToggle(false),
              (WorkspaceNavigationAnnouncement{"Collapse sidebar", false, "Sidebar expanded"}));
    EXPECT_EQ(A::railDestination("Files", P::open),
              (WorkspaceNavigationAnnouncement{"Files", false, "Open"}));
    // A selected destination is conveyed by the flag alone, with no extra text; an open one is the
    // reverse. An active filter below sets both.
    EXPECT_EQ(A::railDestination("Files", P::selected),
              (WorkspaceNavigationAnnouncement{"Files", true, std::nullopt}));
    EXPECT_EQ(A::sidebarFilter(SidebarFilter::recent, true),
              (WorkspaceNavigationAnnouncement{"Recent", true, "Active filter"}));
    EXPECT_EQ(A::sidebarFilter(SidebarFilter::archived, false),
              (WorkspaceNavigationAnnouncement{"Archived", false, std::nullopt}));
}

}  // namespace
}  // namespace velnor
