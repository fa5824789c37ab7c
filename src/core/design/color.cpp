/*
 * Converts colours from and to hex text and computes how they blend and contrast. contrastRatio()
 * builds on the other two calculations: it composites the foreground first, then compares
 * luminances.
 */
#include "core/design/color.h"

#include <algorithm>
#include <cmath>

namespace velnor {
namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // The even length also keeps text[i + 1] below in range. Three-digit short forms are refused.
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    // Alpha starts at 1, so six digits give an opaque colour.
    double components[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto high = hexDigit(text[i]);
        const auto low = hexDigit(text[i + 1]);
        if (!high || !low)
            return std::nullopt;
        // For example "80" gives (8 * 16 + 0) / 255, about 0.502.
        components[i / 2] = (*high * 16 + *low) / 255.0;
    }
    return Color{components[0], components[1], components[2], components[3]};
}

std::string Color::rgbHex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (double c : {red, green, blue}) {
        // NaN counts as 0 rather than reaching the cast.
        const double clamped = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
        // Rounding turns 0.5 into 128, written "80". The clamp keeps the byte within 0 to 255, so
        // both digit lookups stay inside the table.
        const int byte = static_cast<int>(std::lround(clamped * 255.0));
        out += digits[byte >> 4];
        out += digits[byte & 0xf];
    }
    return out;
}

Color Color::composited(Color background) const {
    const double a = std::clamp(opacity, 0.0, 1.0);
    return rgb(red * a + background.red * (1 - a), green * a + background.green * (1 - a),
               blue * a + background.blue * (1 - a));
}

double Color::relativeLuminance() const {
    const auto linear = [](double c) {
        c = std::clamp(c, 0.0, 1.0);
        // Undoes the sRGB transfer curve, since the weights below apply to linear light.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double Color::contrastRatio(Color foreground, Color background) {
    const Color bg = background.withOpacity(1);
    const double a = foreground.composited(bg).relativeLuminance();
    const double b = bg.relativeLuminance();
    // The larger luminance goes on top, so the ratio is never below 1; white on black gives 1.05 /
    // 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace velnor
