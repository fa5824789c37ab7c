#pragma once

// A colour value in sRGB with an opacity: components and opacity are fractions of 1.

#include <optional>
#include <string>
#include <string_view>

namespace velnor {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    static constexpr Color rgb(double red, double green, double blue, double opacity = 1) {
        return Color{red, green, blue, opacity};
    }
    static constexpr Color white() { return rgb(1, 1, 1); }
    static constexpr Color black() { return rgb(0, 0, 0); }
    static constexpr Color clear() { return rgb(0, 0, 0, 0); }

    // "#RRGGBB" or "#RRGGBBAA" (alpha last), the "#" optional, hex digits in either case.
    // Nothing for any other text.
    static std::optional<Color> fromHex(std::string_view text);

    // "#rrggbb" of the colour itself, each component rounded to the nearest of 256 steps and
    // clamped; the opacity is left out, as views apply it separately.
    std::string rgbHex() const;

    constexpr Color withOpacity(double value) const { return Color{red, green, blue, value}; }

    // This colour laid over an opaque `background` (source-over); the result is opaque.
    Color composited(Color background) const;
    // WCAG relative luminance of the colour's components (opacity ignored).
    double relativeLuminance() const;
    // WCAG contrast ratio, 1 to 21, of `foreground` laid over an opaque `background`.
    static double contrastRatio(Color foreground, Color background);

    bool operator==(const Color&) const = default;
};

}  // namespace velnor
