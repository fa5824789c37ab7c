/*
 * Turns desktop settings into appearance decisions, then lets the application's own choices
 * override them.
 */
#include "core/design/desktop_appearance.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(DesktopAppearance, PortalValuesMapToDecisions) {
    using namespace desktop_appearance;
    EXPECT_EQ(colorSchemeFromPortal(1u), ColorScheme::dark);
    // Of the values tried, 1 alone means dark; 0, 2, 7 and a missing value all fall back to light.
    for (const std::optional<std::uint32_t> light :
         {std::optional<std::uint32_t>{0u}, {2u}, {7u}, std::optional<std::uint32_t>{}})
        EXPECT_EQ(colorSchemeFromPortal(light), ColorScheme::light);
    EXPECT_TRUE(increasedContrastFromPortal(1u));
    EXPECT_FALSE(increasedContrastFromPortal(0u));
    EXPECT_FALSE(increasedContrastFromPortal(std::nullopt));
    // The input says whether animations are enabled, so the result is inverted; a missing value
    // leaves motion on.
    EXPECT_TRUE(reduceMotionFromAnimations(false));
    EXPECT_FALSE(reduceMotionFromAnimations(true));
    EXPECT_FALSE(reduceMotionFromAnimations(std::nullopt));
}

TEST(DesktopAppearance, TheApplicationsChoicesWinOverTheDesktop) {
    using desktop_appearance::resolve;
    using O = AccessibilityOverride;
    const DesktopAppearance darkCalm{ColorScheme::dark, true, true};
    EXPECT_EQ(resolve(darkCalm, AppearanceMode::system, O::followSystem, O::followSystem),
              (EffectiveAppearance{ColorScheme::dark, true, true}));
    // off is a decision, not the absence of one: it clears a flag the desktop has set, where
    // followSystem passes it through.
    EXPECT_EQ(resolve(darkCalm, AppearanceMode::light, O::off, O::off),
              (EffectiveAppearance{ColorScheme::light, false, false}));
    EXPECT_EQ(resolve(DesktopAppearance{}, AppearanceMode::dark, O::on, O::on),
              (EffectiveAppearance{ColorScheme::dark, true, true}));
}

}  // namespace
}  // namespace velnor
