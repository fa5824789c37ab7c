#pragma once

// Every colour of the design system is a light and a dark pair, resolved in one place. The
// resolver that turns a pair into the colour to draw is installed by the application; until then
// a pair draws its light variant.

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/design/color.h"

namespace velnor {

enum class ColorScheme { light, dark };

struct AdaptiveColor {
    Color light;
    Color dark;

    static constexpr AdaptiveColor fixed(Color color) { return AdaptiveColor{color, color}; }

    // The variant for `scheme`, without going through a resolver.
    constexpr Color value(ColorScheme scheme) const {
        return scheme == ColorScheme::dark ? dark : light;
    }
    // Both variants at the given opacity.
    constexpr AdaptiveColor opacity(double amount) const {
        return AdaptiveColor{light.withOpacity(amount), dark.withOpacity(amount)};
    }

    bool operator==(const AdaptiveColor&) const = default;
};

struct AdaptiveColorHash {
    std::size_t operator()(const AdaptiveColor& color) const noexcept;
};

// The user's choice between following the desktop, always light and always dark.
enum class AppearanceMode { system, light, dark };

constexpr auto enumNames(AppearanceMode) {
    return std::array{std::pair{AppearanceMode::system, "system"},
                      std::pair{AppearanceMode::light, "light"},
                      std::pair{AppearanceMode::dark, "dark"}};
}

namespace appearance_mode {

inline constexpr std::array<AppearanceMode, 3> allCases{
    AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};
// Where the choice is kept in the user defaults, as its raw value.
inline constexpr std::string_view defaultsKey = "VelnorWorkspace.appearance-mode.v1";

std::string_view rawValue(AppearanceMode mode);
// Exactly one of the three raw values (case-sensitive); nothing otherwise.
std::optional<AppearanceMode> fromRawValue(std::string_view raw);
// A stored choice: anything but "light" or "dark", or nothing stored, follows the system.
AppearanceMode fromStored(const std::optional<std::string_view>& stored);
std::string_view label(AppearanceMode mode);
std::string_view symbolName(AppearanceMode mode);
// The scheme the mode forces, or none when it follows the system.
std::optional<ColorScheme> preferredColorScheme(AppearanceMode mode);
// The scheme the application draws in, given what the desktop prefers.
ColorScheme effectiveScheme(AppearanceMode mode, ColorScheme system);

}  // namespace appearance_mode

// Turns pairs into drawable colours through the installed resolver, caching each answer: every
// distinct pair resolved since the last installation keeps its entry, so each pair is resolved
// once per installation. Safe to call from any thread; the resolver runs under the lock and must
// not call back.
class AdaptiveColorResolver {
  public:
    using Resolve = std::function<Color(const AdaptiveColor&)>;

    // Installs (or replaces) the resolver and empties the cache, so a pair resolved before it is
    // resolved again.
    void install(Resolve resolve);
    bool isInstalled() const;
    // The cached colour, else the resolver's answer, else the light variant.
    Color resolve(const AdaptiveColor& color);

    std::size_t cacheSize() const;

  private:
    mutable std::mutex mutex_;
    Resolve resolve_;
    std::unordered_map<AdaptiveColor, Color, AdaptiveColorHash> cache_;
};

}  // namespace velnor
