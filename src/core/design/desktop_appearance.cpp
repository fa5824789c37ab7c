/*
 * Reduces optional desktop answers to plain values, then lets resolve combine them with the
 * application's choices. A missing answer falls to the ordinary look: light, normal contrast, full
 * motion.
 */
#include "core/design/desktop_appearance.h"

namespace velnor::desktop_appearance {

ColorScheme colorSchemeFromPortal(std::optional<std::uint32_t> value) {
    // An empty optional never equals a value, so no separate check is needed.
    return value == 1u ? ColorScheme::dark : ColorScheme::light;
}

bool increasedContrastFromPortal(std::optional<std::uint32_t> value) {
    return value == 1u;
}

bool reduceMotionFromAnimations(std::optional<bool> enableAnimations) {
    // Writing !enableAnimations would test for a missing answer instead of a false one.
    return enableAnimations == false;
}

namespace {

bool apply(AccessibilityOverride override, bool system) {
    switch (override) {
        case AccessibilityOverride::followSystem:
            return system;
        case AccessibilityOverride::on:
            return true;
        case AccessibilityOverride::off:
            return false;
    }
    // Reached only by a value outside the enumerators.
    return system;
}

}  // namespace

EffectiveAppearance resolve(const DesktopAppearance& desktop, AppearanceMode mode,
                            AccessibilityOverride reduceMotion,
                            AccessibilityOverride increasedContrast) {
    // Contrast comes before motion in the result, the reverse of the parameter order.
    return {appearance_mode::effectiveScheme(mode, desktop.colorScheme),
            apply(increasedContrast, desktop.increasedContrast),
            apply(reduceMotion, desktop.reduceMotion)};
}

}  // namespace velnor::desktop_appearance
