#include <gtest/gtest.h>

#include "core/design/workspace_monogram.h"

namespace velnor {
namespace {

using Availability = WorkspaceMonogramAvailability;
using Copy = WorkspaceMonogramAccessibilityCopy;
using I = WorkspaceMonogramInteraction;
using Style = WorkspaceMonogramStyle;

TEST(WorkspaceMonogramCopy, LabelValueAndHintFollowNameOpenStateAndAvailability) {
    struct Case {
        std::optional<std::string> name;
        bool open;
        Availability availability;
        Copy expected;
    };
    const Case cases[] = {
        {"  Acme Labs\n", false, Availability::enabled(),
         {"Workspace menu, Acme Labs", "Collapsed", "Open workspace menu"}},
        {"Acme", true, Availability::enabled(),
         {"Workspace menu, Acme", "Expanded", "Close workspace menu"}},
        {std::nullopt, false, Availability::enabled(),
         {"Workspace menu", "Collapsed", "Open workspace menu"}},
        {"", false, Availability::enabled(), {"Workspace menu", "Collapsed", "Open workspace menu"}},
        {" \n\t", false, Availability::enabled(),
         {"Workspace menu", "Collapsed", "Open workspace menu"}},
        // A disabled menu never reads as open, and its hint is the reason, as given.
        {"Acme", true, Availability::disabled(" Mount a workspace first."),
         {"Workspace menu, Acme", "Collapsed", " Mount a workspace first."}},
        {std::nullopt, true, Availability::disabled(" \n "),
         {"Workspace menu", "Collapsed", "Workspace menu is unavailable."}},
        {std::nullopt, false, Availability::disabled(""),
         {"Workspace menu", "Collapsed", "Workspace menu is unavailable."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Copy::resolve(c.name, c.open, c.availability), c.expected)
            << c.name.value_or("<none>") << " open " << c.open;
}

TEST(WorkspaceMonogramStyle, EngagementContrastAndFocusDecideTheTile) {
    using S = Style::State;
    using B = Style::Border;
    struct Case {
        std::uint8_t interaction;
        bool enabled;
        bool increased;
        bool noColour;
        Style expected;
    };
    const Case cases[] = {
        {0, true, false, false, {S::rest, B::none, false}},
        {0, true, false, true, {S::rest, B::none, false}},
        {0, true, true, false, {S::rest, B::strong, false}},
        // Focus alone draws the ring on a resting tile.
        {I::focused, true, false, false, {S::rest, B::none, true}},
        {I::hovered, true, false, false, {S::active, B::accent, false}},
        {I::hovered, true, false, true, {S::active, B::strong, false}},
        {I::pressed, true, false, false, {S::active, B::accent, false}},
        {I::menuOpen, true, true, true, {S::active, B::strong, false}},
        {I::menuOpen | I::focused, true, false, false, {S::active, B::accent, true}},
        // Disabled: plain, whatever the bits and settings.
        {I::hovered | I::pressed | I::focused | I::menuOpen, false, true, true,
         {S::disabled, B::none, false}},
    };
    for (const auto& c : cases) {
        const auto availability =
            c.enabled ? Availability::enabled() : Availability::disabled("Not mounted.");
        EXPECT_EQ(Style::resolve(I{c.interaction}, availability, c.increased, c.noColour),
                  c.expected)
            << int(c.interaction) << " enabled " << c.enabled << " increased " << c.increased
            << " no colour " << c.noColour;
    }
}

TEST(WorkspaceMonogramInteraction, BitsComposeAndClear) {
    const I open = I{}.with(I::hovered).with(I::menuOpen);
    EXPECT_EQ(open.rawValue, 9);
    EXPECT_TRUE(open.contains(I::menuOpen));
    EXPECT_FALSE(open.contains(I::pressed));
    EXPECT_EQ(open.with(I::hovered, false).rawValue, 8);
}

TEST(WorkspaceMonogramInteraction, CarriesTheSetOperations) {
    const I hoverFocus{I::hovered, I::focused};
    const I focusOpen{I::focused, I::menuOpen};
    EXPECT_EQ(hoverFocus.rawValue, 5);
    EXPECT_TRUE(I{}.isEmpty());
    EXPECT_FALSE(hoverFocus.isEmpty());
    EXPECT_EQ(hoverFocus.unionWith(focusOpen).rawValue, 13);
    EXPECT_EQ(hoverFocus.intersection(focusOpen), I{I::focused});
    EXPECT_EQ(hoverFocus.symmetricDifference(focusOpen), (I{I::hovered, I::menuOpen}));
    EXPECT_EQ(hoverFocus.subtracting(focusOpen), I{I::hovered});
    EXPECT_TRUE(I{I::focused}.isSubset(hoverFocus));
    EXPECT_FALSE(focusOpen.isSubset(hoverFocus));
    EXPECT_TRUE(hoverFocus.isSuperset(I{I::hovered}));
    EXPECT_TRUE(I{I::pressed}.isDisjoint(hoverFocus));
    EXPECT_FALSE(focusOpen.isDisjoint(hoverFocus));

    I set;
    EXPECT_TRUE(set.insert(I::pressed));
    EXPECT_FALSE(set.insert(I::pressed));
    EXPECT_TRUE(set.update(I::pressed));
    EXPECT_FALSE(set.update(I::hovered));
    EXPECT_EQ(set.rawValue, 3);
    EXPECT_TRUE(set.remove(I::pressed));
    EXPECT_FALSE(set.remove(I::pressed));
    EXPECT_EQ(set, I{I::hovered});
}

}  // namespace
}  // namespace velnor
