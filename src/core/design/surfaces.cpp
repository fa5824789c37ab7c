/*
 * Computes the colours, opacities and gradient geometry of the backdrop and its surfaces from a
 * theme index, a colour scheme and a size. layers() fills both the ambient washes and the showroom
 * wash, and the theme's composition decides which of the two has opacity 1. The remaining
 * functions are small, stateless lookups.
 */
#include "core/design/surfaces.h"

#include <algorithm>

#include "core/design/palette.h"

namespace velnor {

namespace ambient_background {

AmbientBackgroundLayers layers(int themeIndex, ColorScheme scheme, double width, double height) {
    const auto& theme = WorkspaceBackgroundTheme::theme(themeIndex);
    const bool ambient = theme.composition == WorkspaceBackgroundTheme::Composition::ambient;
    const bool dark = scheme == ColorScheme::dark;
    // Scales the tint opacities only: the first stop of tintA is drawn at 0.58 in light mode and
    // 0.2 * 0.58 = 0.116 in dark mode.
    const double intensity = dark ? darkIntensity : 1.0;
    // Ambient radii follow the longer side, so at 1200 x 800 the first wash ends at 1200 * 0.64 =
    // 768 points.
    const double extent = std::max(width, height);

    AmbientBackgroundLayers result;
    result.base = dark ? velnor_palette::backdropWash.dark : theme.wash;
    result.ambientOpacity = ambient ? 1 : 0;
    result.ambient[0] = {0.62,
                         0.22,
                         0,
                         extent * 0.64,
                         {theme.tintA.withOpacity(intensity * 0.58),
                          theme.tintAMid.withOpacity(intensity * 0.2), Color::clear()},
                         3};
    // Two stops are given for an array of three; the count of 2 keeps the unused default colour
    // out of the gradient.
    result.ambient[1] = {
        0.18, 0.84, 0, extent * 0.56, {theme.tintB.withOpacity(intensity * 0.62), Color::clear()},
        2};
    result.ambient[2] = {
        0.90, 0.78, 0, extent * 0.48, {theme.tintC.withOpacity(intensity * 0.5), Color::clear()},
        2};
    result.showroomOpacity = ambient ? 0 : 1;
    // These radii are fixed at 60 and 760 points and don't grow with the window.
    result.showroom = {
        0.35, 0.6, 60, 760, {theme.tintA.withOpacity(intensity), theme.tintB.withOpacity(0)}, 2};
    return result;
}

}  // namespace ambient_background

namespace floating_content_panel {

Insets insets(int /*themeIndex*/) { return {.top = 8, .leading = 0, .bottom = 8, .trailing = 8}; }

}  // namespace floating_content_panel

namespace soft_glass_card {

AdaptiveColor fill(double opacity) {
    return velnor_derived::frost(opacity);
}

AdaptiveColor stroke() {
    return {Color::black().withOpacity(0.06), Color::white().withOpacity(0.114)};
}

// One black for both schemes, hence a plain Color where fill and stroke are adaptive.
Color shadow(double shadowOpacity) {
    return Color::black().withOpacity(shadowOpacity);
}

}  // namespace soft_glass_card

}  // namespace velnor
