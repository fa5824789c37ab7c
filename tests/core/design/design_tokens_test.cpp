/*
 * Checks the palette, the colour, font and spacing tokens, and the table of workspace background
 * themes. A colour token yields a light and a dark value; the contrast tests pick an ink and a
 * surface for the same scheme and pass both to contrastRatio. The theme tests reach their themes
 * through an index into one table, where an index out of range falls back to a default. Scaled and
 * mixed colours go through expectColorNear, since exact equality of doubles would be too strict
 * for them.
 */
#include "core/design/design_tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/design/background_theme.h"
#include "core/design/palette.h"
#include "core/foundation/enum_names.h"

namespace velnor {
namespace {

// Compares channel by channel, so a failure shows which channel is off. The default tolerance
// absorbs floating-point error alone: 0.1 * 1.9 need not equal the literal 0.19 bit for bit.
void expectColorNear(Color actual, Color expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.opacity, expected.opacity, tolerance);
}

TEST(Palette, DerivedColoursScaleAndCapTheDarkOpacity) {
    namespace d = velnor_derived;
    struct Row {
        AdaptiveColor actual;
        Color light;
        Color dark;
    };
    // Light keeps the given opacity, while dark mostly changes it. For hairline 0.1 becomes 0.19
    // and 0.5 becomes 0.95, a factor of 1.9, but wash at 0.9 reaches just 0.95. frostRim goes
    // down, from 0.5 to 0.14. frost keeps 0.6 in both schemes and swaps the colour instead, from
    // white to a dark grey.
    const Row rows[] = {
        {d::hairline(0.5), Color::black().withOpacity(0.5), Color::white().withOpacity(0.95)},
        {d::hairline(0.1), Color::black().withOpacity(0.1), Color::white().withOpacity(0.19)},
        {d::shadowInk(0.3), Color::black().withOpacity(0.3), Color::black().withOpacity(0.8)},
        {d::scrim(0.2), Color::black().withOpacity(0.2), Color::black().withOpacity(0.52)},
        {d::wash(0.9), Color::black().withOpacity(0.9), Color::white().withOpacity(0.95)},
        {d::frost(0.6), Color::white().withOpacity(0.6), Color::rgb(0.141, 0.145, 0.161, 0.6)},
        {d::frostRim(0.5), Color::white().withOpacity(0.5), Color::white().withOpacity(0.14)},
    };
    for (const auto& row : rows) {
        expectColorNear(row.actual.light, row.light);
        expectColorNear(row.actual.dark, row.dark);
    }
    EXPECT_EQ(velnor_palette::monogramForeground.dark, Color::white());
    for (const auto& white : {velnor_palette::detailPanelFill, velnor_palette::backdropWash,
                              velnor_palette::raisedControlFill})
        EXPECT_EQ(white.light, Color::white());
}

TEST(Tokens, ColourRolesReadThePalette) {
    using velnor_tokens::color;
    EXPECT_EQ(color(ColorToken::railSurface), color(ColorToken::navigationSurface));
    EXPECT_EQ(color(ColorToken::primaryText), velnor_palette::primaryText);
    EXPECT_EQ(color(ColorToken::settingsRowSeparator).light, Color::black().withOpacity(0.06));
    // 0.114 is 0.06 * 1.9, the same ratio as in the hairline rows.
    EXPECT_EQ(color(ColorToken::settingsRowSeparator).dark, Color::white().withOpacity(0.114));
    EXPECT_EQ(color(ColorToken::detailPanelShadow).dark, Color::black().withOpacity(0.24));
}

// Primary text reads at 4.5:1 on every surface in both schemes; the palette's secondary grey
// stays above 3:1 (under increased contrast the views draw it in the primary colour).
TEST(Tokens, TextReadsOnItsSurfacesInBothSchemes) {
    using velnor_tokens::color;
    // Two schemes, four surfaces and two inks give sixteen ratios. Both colours must be resolved
    // for one scheme, or the ratio describes a mixed pair.
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark})
        for (const auto surface : {ColorToken::detailPanelFill, ColorToken::newMessageSurface,
                                   ColorToken::backdropWash, ColorToken::navigationSurface})
            for (const auto& [text, minimum] : {std::pair{ColorToken::primaryText, 4.5},
                                                std::pair{ColorToken::secondaryText, 3.0}})
                EXPECT_GE(
                    Color::contrastRatio(color(text).value(scheme), color(surface).value(scheme)),
                    minimum)
                    << static_cast<int>(text) << " on " << static_cast<int>(surface);
}

// The pages that keep white fills in either appearance (the agent directory's pills and install
// button, the avatar gallery's family pills, the avatar panel) draw fixed ink on them, so each
// pair reads the same in both schemes; the row and close-button tints over the white fill too.
TEST(Tokens, FixedSurfacesKeepTheirInkReadableInBothSchemes) {
    using velnor_tokens::color;
    using T = ColorToken;
    // Over pure white this tint gives a grey of 0.95, which lowers the contrast of dark ink, so
    // tinted rows need their own check.
    const Color rowTint = Color::black().withOpacity(0.05);
    struct Pair {
        T ink;
        T fill;
        std::optional<Color> tint;  // laid over the fill
        double minimum;             // 4.5 for text; 3 for a label-sized badge
    };
    // The tiffany pair has its contrast checked in both schemes but is absent from the list of
    // fixed tokens at the end of the test, so it may differ between light and dark.
    const Pair pairs[] = {
        {T::lightCardInk, T::lightCardFill, std::nullopt, 4.5},
        {T::lightCardSecondaryInk, T::lightCardFill, std::nullopt, 4.5},
        {T::lightCardInk, T::lightCardFill, rowTint, 4.5},
        {T::lightCardSecondaryInk, T::lightCardFill, rowTint, 4.5},
        {T::tiffanyBlueForeground, T::tiffanyBlueFill, std::nullopt, 4.5},  // chosen department
        {T::inkCapsuleForeground, T::lightCardInk, std::nullopt, 4.5},      // install button
        {T::inkCapsuleForeground, T::inkCapsuleFill, std::nullopt, 4.5},    // chosen family
        {T::avatarChipInk, T::avatarChipFill, std::nullopt, 3.0},
    };
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark})
        for (const auto& pair : pairs) {
            // The ratio is measured against what ends up behind the ink: the plain fill, or the
            // translucent tint blended onto it.
            Color under = color(pair.fill).value(scheme);
            if (pair.tint)
                under = pair.tint->composited(under);
            EXPECT_GE(Color::contrastRatio(color(pair.ink).value(scheme), under), pair.minimum)
                << enumName(pair.ink) << " on " << enumName(pair.fill)
                << (pair.tint ? " under a tint" : "")
                << (scheme == ColorScheme::dark ? ", dark" : ", light");
        }
    // Fixed means fixed: none of these follows the appearance.
    for (const auto token :
         {T::lightCardInk, T::lightCardSecondaryInk, T::lightCardTertiaryInk, T::lightCardFill,
          T::inkCapsuleFill, T::inkCapsuleForeground, T::avatarChipFill, T::avatarChipInk})
        EXPECT_EQ(color(token).light, color(token).dark) << enumName(token);
}

// Today's number in the calendar stays readable on its circle in both schemes.
TEST(Tokens, TodayMarkReadsOnItsCircle) {
    using velnor_tokens::color;
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark})
        EXPECT_GE(Color::contrastRatio(color(ColorToken::todayMarkInk).value(scheme),
                                       color(ColorToken::todayMarkFill).value(scheme)),
                  4.5);
}

TEST(Tokens, TypeScaleAndSpacing) {
    using velnor_tokens::font;
    // The parentheses around the FontToken keep the commas inside its braces from splitting the
    // macro's arguments.
    EXPECT_EQ(font(TypeStyle::pageTitle), (FontToken{26, FontWeight::bold, FontDesign::rounded}));
    EXPECT_EQ(font(TypeStyle::serifDisplayLarge),
              (FontToken{40, FontWeight::regular, FontDesign::serif}));
    EXPECT_EQ(font(TypeStyle::label), (FontToken{12, FontWeight::medium, FontDesign::rounded}));
    // Size and weight of the message style are left open; just its design is pinned.
    EXPECT_EQ(font(TypeStyle::message).design, FontDesign::message);
    EXPECT_EQ(velnor_tokens::spacing::xl, 22);
    EXPECT_EQ(velnor_tokens::spacing::page, 34);
}

TEST(BackgroundTheme, LookupFallsBackToTheDefaultShowroomTheme) {
    using T = WorkspaceBackgroundTheme;
    // Stops the test on any other count, because 24 below stands for the first index past the end.
    ASSERT_EQ(T::all().size(), 24u);
    EXPECT_EQ(T::defaultThemeIndex(), 11);
    // -1 and 24 lie just outside the valid 0..23 on either side, and both give the default theme.
    EXPECT_EQ(T::theme(-1).name, "E-Commerce");
    EXPECT_EQ(T::theme(24).name, "E-Commerce");
    EXPECT_EQ(T::theme(0).name, "Sunset Coral");
    // Addresses are compared, so theme() has to return a reference to the shared object, not a
    // copy.
    EXPECT_EQ(&T::sunsetCoral(), &T::theme(0));
}

TEST(BackgroundTheme, DefaultIndexNeedsAShowroomThemeNamedECommerce) {
    using T = WorkspaceBackgroundTheme;
    const auto c = Color::white();
    // Each entry meets half of the condition: the first is a showroom under another name, the
    // second has the name but is ambient. Neither counts, so the result is the fallback 0.
    const std::vector<T> noShowroom{T::derived("Other", T::Composition::showroom, c, c, true),
                                    T::derived("E-Commerce", T::Composition::ambient, c, c, true)};
    EXPECT_EQ(T::defaultThemeIndex(noShowroom), 0);
    const std::vector<T> second{noShowroom[0],
                                T::derived("E-Commerce", T::Composition::showroom, c, c, true)};
    EXPECT_EQ(T::defaultThemeIndex(second), 1);
}

// Hidden themes stay in the table and are left out of the offered list alone: 24 - 5 = 19.
// Removing one from the table would shift the indices after it, which the names at 2 and 14 guard
// against.
TEST(BackgroundTheme, PickerOffersNineteenAndHiddenThemesKeepTheirIndex) {
    using T = WorkspaceBackgroundTheme;
    const auto offered = T::selectableIndices();
    EXPECT_EQ(offered.size(), 19u);
    for (int hidden : {2, 10, 12, 13, 14}) {
        EXPECT_EQ(std::count(offered.begin(), offered.end(), hidden), 0) << hidden;
        EXPECT_FALSE(T::theme(hidden).isSelectable);
    }
    EXPECT_EQ(T::theme(2).name, "Peach Rose");
    EXPECT_EQ(T::theme(14).name, "Hiring");
}

TEST(BackgroundTheme, DerivedColoursFollowThePreviewColours) {
    const auto& lilac = WorkspaceBackgroundTheme::theme(1);
    // The expected mixes are written to four decimals, so the tolerance is 5e-5, half a unit in
    // the last place.
    expectColorNear(lilac.wash, Color::rgb(0.9802, 0.9474, 0.9629), 5e-5);
    expectColorNear(lilac.tintAMid, Color::rgb(0.7724, 0.8518, 0.9594), 5e-5);
    expectColorNear(lilac.tintC, Color::rgb(0.7020, 0.7157, 0.8706), 5e-5);
    // Top and bottom are crossed: tintA is the bottom preview colour and tintB the top one.
    EXPECT_EQ(lilac.tintA, lilac.previewBottom);
    EXPECT_EQ(lilac.tintB, lilac.previewTop);

    const auto& showroom = WorkspaceBackgroundTheme::theme(9);
    EXPECT_EQ(showroom.wash, Color::white());
    EXPECT_EQ(showroom.tintAMid, showroom.previewTop);
    EXPECT_EQ(showroom.tintC, showroom.previewBottom);

    const auto& coral = WorkspaceBackgroundTheme::sunsetCoral();
    EXPECT_EQ(coral.wash, Color::rgb(0.93, 0.92, 0.92));
    EXPECT_EQ(coral.tintB, Color::rgb(0.88, 0.91, 1.0));
}

}  // namespace
}  // namespace velnor
