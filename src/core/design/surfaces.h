#pragma once

// The values behind the window's backdrop and the surfaces placed on it: the ambient background
// painted from a workspace's background theme, the floating panel of the detail column and the
// frosted card of smaller surfaces. The views only draw what these compute.

#include <array>

#include "core/design/adaptive_color.h"
#include "core/design/background_theme.h"
#include "core/design/color.h"

namespace velnor {

// One radial gradient of the ambient background: stops spread evenly from radius 0 at `centre`
// (unit point) to `endRadius` points.
struct RadialWash {
    double centreX = 0;
    double centreY = 0;
    double startRadius = 0;
    double endRadius = 0;
    std::array<Color, 3> stops{};
    int stopCount = 0;

    bool operator==(const RadialWash&) const = default;
};

struct AmbientBackgroundLayers {
    Color base;
    double ambientOpacity = 0;  // of the three ambient washes
    std::array<RadialWash, 3> ambient{};
    double showroomOpacity = 0;  // of the showroom wash
    RadialWash showroom;

    bool operator==(const AmbientBackgroundLayers&) const = default;
};

namespace ambient_background {

inline constexpr double themeChangeSeconds = 0.4;  // ease in-out cross-fade
// Dark mode draws every tint at this fraction of its light-mode opacity.
inline constexpr double darkIntensity = 0.2;

// The layers for `themeIndex` (out of range means the default theme) at a size of w x h points.
AmbientBackgroundLayers layers(int themeIndex, ColorScheme scheme, double width, double height);

}  // namespace ambient_background

namespace floating_content_panel {
inline constexpr double cornerRadius = 24;
inline constexpr double shadowRadius = 18;
inline constexpr double shadowOffsetY = 8;
inline constexpr double strokeWidth = 1;
// The outline is left off along the leading edge for this width.
inline constexpr double strokeLeadingGap = 24;

// The room a floating panel keeps between itself and what lies around it, in points.
struct Insets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    bool operator==(const Insets&) const = default;
};
// The insets of the floating panel of the theme `themeIndex`: none on the leading edge, where the
// panel meets the column beside it, and 8 points on the other three; every theme the same.
Insets insets(int themeIndex);
}  // namespace floating_content_panel

namespace soft_glass_card {
inline constexpr double shadowRadius = 14;
inline constexpr double shadowOffsetY = 5;
inline constexpr double strokeWidth = 1;
AdaptiveColor fill(double opacity);
AdaptiveColor stroke();
Color shadow(double shadowOpacity);
}  // namespace soft_glass_card

}  // namespace velnor
