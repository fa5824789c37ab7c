#pragma once

// What the desktop says about appearance, and how it meets the application's own choices. The
// desktop's settings arrive as raw numbers and flags (from the settings portal on Linux); these
// functions turn them into decisions, so the decision is tested without a desktop.

#include <cstdint>
#include <optional>

#include "core/design/adaptive_color.h"

namespace velnor {

struct DesktopAppearance {
    ColorScheme colorScheme = ColorScheme::light;
    bool increasedContrast = false;
    bool reduceMotion = false;

    bool operator==(const DesktopAppearance&) const = default;
};

// The application's own override of a desktop accessibility setting.
enum class AccessibilityOverride { followSystem, on, off };

struct EffectiveAppearance {
    ColorScheme colorScheme = ColorScheme::light;
    bool increasedContrast = false;
    bool reduceMotion = false;

    bool operator==(const EffectiveAppearance&) const = default;
};

namespace desktop_appearance {

// org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light, 0 (no preference),
// any other value or no answer at all is light.
ColorScheme colorSchemeFromPortal(std::optional<std::uint32_t> value);
// org.freedesktop.appearance contrast: 1 asks for higher contrast; anything else is normal.
bool increasedContrastFromPortal(std::optional<std::uint32_t> value);
// org.gnome.desktop.interface enable-animations: false asks for reduced motion.
bool reduceMotionFromAnimations(std::optional<bool> enableAnimations);

EffectiveAppearance resolve(const DesktopAppearance& desktop, AppearanceMode mode,
                            AccessibilityOverride reduceMotion,
                            AccessibilityOverride increasedContrast);

}  // namespace desktop_appearance

}  // namespace velnor
