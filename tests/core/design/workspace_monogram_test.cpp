/*
 * Covers the workspace menu mark: the texts it gives to assistive technology, the look of its tile
 * and the bit set of interactions behind that look. Copy::resolve turns name, open state and
 * availability into label, value and hint. Style::resolve turns interaction bits, availability and
 * two display settings into state, border and focus ring. Availability overrides the rest in both,
 * so a disabled mark reads as collapsed and draws plain.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/design/workspace_monogram.h"

namespace velnor {
namespace {

using Availability = WorkspaceMonogramAvailability;
using Copy = WorkspaceMonogramAccessibilityCopy;
using I = WorkspaceMonogramInteraction;
using Style = WorkspaceMonogramStyle;

// Context and locale differ from those the mark uses for its own texts in most tests, so an equal
// hint shows that the reason was passed on untouched.
LocalizedText reason(const char* text) {
    return {"Tests", text, "", std::nullopt, "de_DE"};
}

// Passed to Copy::resolve as the function that renders a text for the user; here it yields the
// English source.
std::string english(const LocalizedText& text) {
    return text.english();
}

TEST(WorkspaceMonogramCopy, LabelValueAndHintFollowNameOpenStateAndAvailability) {
    struct Case {
        std::optional<std::string> name;
        bool open;
        Availability availability;
        std::array<std::string, 3> expected;  // label, value, hint in English
    };
    // Names are trimmed, so "  Acme Labs\n" is announced as "Acme Labs". A missing, empty or blank
    // name gives the label without a name.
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
        {"Acme", true, Availability::disabled(reason(" Mount a workspace first.")),
         {"Workspace menu, Acme", "Collapsed", " Mount a workspace first."}},
        {std::nullopt, true, Availability::disabled(reason(" \n ")),
         {"Workspace menu", "Collapsed", "Workspace menu is unavailable."}},
        {std::nullopt, false, Availability::disabled(reason("")),
         {"Workspace menu", "Collapsed", "Workspace menu is unavailable."}},
    };
    for (const auto& c : cases) {
        // The locale is French, yet the comparison reads the English sources, so no translation is
        // needed.
        const Copy copy = Copy::resolve(c.name, c.open, c.availability, "fr_FR", english);
        EXPECT_EQ((std::array{copy.label.english(), copy.value.english(), copy.hint.english()}),
                  c.expected)
            << c.name.value_or("<none>") << " open " << c.open;
    }
}

// Each text is kept for lookup in the user's language: its English source in the mark's
// context, the name as an argument, the translator's note, the locale it was made for; a
// disabled reason is the hint exactly as given.
TEST(WorkspaceMonogramCopy, EveryTextIsLookedUpInTheUsersLanguage) {
    // The name is trimmed before it becomes the argument for %1.
    const Copy named = Copy::resolve("  Acme ", false, Availability::enabled(), "fr_FR", english);
    EXPECT_EQ(named.label,
              (LocalizedText{"WorkspaceMonogram", "Workspace menu, %1",
                             "Accessible name for the workspace menu with the current workspace "
                             "name.",
                             "Acme", "fr_FR"}));
    EXPECT_EQ(named.value, (LocalizedText{"WorkspaceMonogram", "Collapsed", "", {}, "fr_FR"}));
    EXPECT_EQ(named.hint,
              (LocalizedText{"WorkspaceMonogram", "Open workspace menu", "", {}, "fr_FR"}));
    const Copy unnamed =
        Copy::resolve(std::nullopt, true, Availability::disabled(reason("Not yet.")), "fr_FR",
                      english);
    EXPECT_EQ(unnamed.label,
              (LocalizedText{"WorkspaceMonogram", "Workspace menu",
                             "Accessible name for the workspace menu when no authoritative name "
                             "is available.",
                             {}, "fr_FR"}));
    EXPECT_EQ(unnamed.hint, reason("Not yet."));
    // A blank reason is replaced by the mark's own text, made for the locale passed in and not for
    // the reason's de_DE.
    EXPECT_EQ(Copy::resolve(std::nullopt, false, Availability::disabled(reason(" ")), "it_IT",
                            english)
                  .hint,
              (LocalizedText{"WorkspaceMonogram", "Workspace menu is unavailable.", "", {},
                             "it_IT"}));
}

// Whether a disabled reason says anything is judged on the reason as the user reads it, in
// their language, not on its English source; a reason that says something is the hint as given.
TEST(WorkspaceMonogramCopy, TheReasonIsJudgedAsTheUserReadsIt) {
    // The renderer ignores its input and returns a fixed string, so what the user reads can differ
    // from the English source.
    const auto rendered = [](const char* shown) {
        return [shown](const LocalizedText&) { return std::string(shown); };
    };
    const LocalizedText fallback{"WorkspaceMonogram", "Workspace menu is unavailable.", "", {},
                                 "de_DE"};
    // The source says something but its rendering is only white space, so the fallback is used.
    EXPECT_EQ(Copy::resolve(std::nullopt, false, Availability::disabled(reason("Not yet.")),
                            "de_DE", rendered(" \n\t"))
                  .hint,
              fallback);
    // The reverse case: a blank source with a readable rendering is kept, and the hint is the
    // reason itself, not the rendered string.
    EXPECT_EQ(Copy::resolve(std::nullopt, false, Availability::disabled(reason(" ")), "de_DE",
                            rendered("Noch nicht."))
                  .hint,
              reason(" "));
}

TEST(WorkspaceMonogramStyle, EngagementContrastAndFocusDecideTheTile) {
    using S = Style::State;
    using B = Style::Border;
    // The bits are held as a raw integer so that rows can join them with |; I{...} wraps them at
    // the call.
    struct Case {
        std::uint8_t interaction;
        bool enabled;
        bool increased;
        bool noColour;
        Style expected;
    };
    // Hovering, pressing or an open menu makes the tile active, and an active tile has an accent
    // border. That border turns strong when contrast is increased or colour must not carry
    // meaning. A resting tile gets a strong border from increased contrast alone, and focus adds
    // the ring without changing state or border.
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
            c.enabled ? Availability::enabled() : Availability::disabled(reason("Not mounted."));
        // The cast to int makes the failure message print a number, as a std::uint8_t would stream
        // as a character.
        EXPECT_EQ(Style::resolve(I{c.interaction}, availability, c.increased, c.noColour),
                  c.expected)
            << int(c.interaction) << " enabled " << c.enabled << " increased " << c.increased
            << " no colour " << c.noColour;
    }
}

TEST(WorkspaceMonogramInteraction, BitsComposeAndClear) {
    const I open = I{}.with(I::hovered).with(I::menuOpen);
    // Hovered is 1 and menuOpen is 8, so together they give 9; clearing hovered leaves 8.
    EXPECT_EQ(open.rawValue, 9);
    EXPECT_TRUE(open.contains(I::menuOpen));
    EXPECT_FALSE(open.contains(I::pressed));
    EXPECT_EQ(open.with(I::hovered, false).rawValue, 8);
}

TEST(WorkspaceMonogramInteraction, CarriesTheSetOperations) {
    // With pressed as 2 and focused as 4, hoverFocus is 1 + 4 = 5 and focusOpen is 4 + 8 = 12.
    // They share only focused, so the union is 13, the intersection 4, the symmetric difference 9
    // and the subtraction 1.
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
    // insert returns true only when the bit was not yet set.
    EXPECT_TRUE(set.insert(I::pressed));
    EXPECT_FALSE(set.insert(I::pressed));
    // update reports the opposite, whether the bit was already there, and sets it either way:
    // hovered returns false but is added, giving 2 + 1 = 3.
    EXPECT_TRUE(set.update(I::pressed));
    EXPECT_FALSE(set.update(I::hovered));
    EXPECT_EQ(set.rawValue, 3);
    // remove returns whether there was a bit to clear, so repeating it is harmless and gives
    // false.
    EXPECT_TRUE(set.remove(I::pressed));
    EXPECT_FALSE(set.remove(I::pressed));
    EXPECT_EQ(set, I{I::hovered});
}

}  // namespace
}  // namespace velnor
