/*
 * Pins the colours, opacities, radii and insets of the workspace surfaces. A background has a
 * showroom layer and an ambient layer, and in the themes tested here one is fully shown while the
 * other is at zero.
 */
#include "core/design/surfaces.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(AmbientBackground, OutOfRangeIndexPaintsTheDefaultShowroomTheme) {
    // One index below the range and one above it both fall back to theme 11, over a white base.
    for (int index : {-1, 99}) {
        const auto layers = ambient_background::layers(index, ColorScheme::light, 800, 600);
        EXPECT_EQ(layers.base, Color::white());
        EXPECT_EQ(layers.showroomOpacity, 1);
        EXPECT_EQ(layers.ambientOpacity, 0);
        EXPECT_EQ(layers.showroom.stops[0], WorkspaceBackgroundTheme::theme(11).tintA);
        EXPECT_EQ(layers.showroom.startRadius, 60);
        EXPECT_EQ(layers.showroom.endRadius, 760);
    }
}

TEST(AmbientBackground, DarkDrawsTintsAtAFifthOnTheDarkWash) {
    const auto light = ambient_background::layers(1, ColorScheme::light, 1000, 500);
    const auto dark = ambient_background::layers(1, ColorScheme::dark, 1000, 500);
    EXPECT_EQ(light.base, WorkspaceBackgroundTheme::theme(1).wash);
    EXPECT_EQ(dark.base, Color::rgb(0.078, 0.082, 0.094));
    EXPECT_EQ(light.ambientOpacity, 1);
    EXPECT_EQ(light.showroomOpacity, 0);
    // Only the tint opacity changes with the scheme: the first light stop of 0.58 becomes 0.58 *
    // 0.2 = 0.116 in dark. The tolerance absorbs rounding in that product.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(dark.ambient[i].stops[0].opacity, light.ambient[i].stops[0].opacity * 0.2,
                    1e-12);
    EXPECT_NEAR(light.ambient[0].stops[0].opacity, 0.58, 1e-12);
    EXPECT_EQ(light.ambient[0].endRadius, 640);
    EXPECT_EQ(light.ambient[2].endRadius, 480);
    EXPECT_EQ(light.ambient[1].centreY, 0.84);
}

TEST(FloatingContentPanel, InsetsKeepTheLeadingEdgeAndEightPointsOnTheOthersForEveryTheme) {
    const floating_content_panel::Insets expected{
        .top = 8, .leading = 0, .bottom = 8, .trailing = 8};
    // Indices outside the theme range get the same insets, too.
    for (const int index : {-1, 0, 5, 23, 99})
        EXPECT_EQ(floating_content_panel::insets(index), expected) << index;
}

TEST(SoftGlassCard, FrostedFillStrokeAndShadow) {
    // The argument becomes the alpha in both schemes.
    EXPECT_EQ(soft_glass_card::fill(0.7).light, Color::white().withOpacity(0.7));
    EXPECT_EQ(soft_glass_card::fill(0.7).dark, Color::rgb(0.141, 0.145, 0.161, 0.7));
    EXPECT_EQ(soft_glass_card::stroke().dark, Color::white().withOpacity(0.114));
    EXPECT_EQ(soft_glass_card::shadow(0.1), Color::black().withOpacity(0.1));
}

}  // namespace
}  // namespace velnor
