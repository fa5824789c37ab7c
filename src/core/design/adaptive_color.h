#pragma once

// Every colour of the design system is a light and a dark pair, resolved in one place. The
// resolver that turns a pair into the colour to draw is installed by the application; until then
// a pair draws its light variant.

#include <array>
#include <cstddef>
#include <functional>
#include <list>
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

// Turns pairs into drawable colours through the installed resolver, caching each answer. The
// cache is bounded: colours built on the fly (an animated opacity is a new pair on every frame)
// must not grow it for the life of the process, so the least recently used entry makes room.
// Safe to call from any thread; the resolver runs under the lock and must not call back.
class AdaptiveColorResolver {
  public:
    using Resolve = std::function<Color(const AdaptiveColor&)>;

    static constexpr std::size_t defaultCapacity = 512;

    explicit AdaptiveColorResolver(std::size_t capacity = defaultCapacity);

    // Installs (or replaces) the resolver and empties the cache, so a pair resolved before it is
    // resolved again.
    void install(Resolve resolve);
    bool isInstalled() const;
    // The cached colour, else the resolver's answer, else the light variant.
    Color resolve(const AdaptiveColor& color);

    std::size_t cacheSize() const;
    std::size_t capacity() const { return capacity_; }

  private:
    using Order = std::list<AdaptiveColor>;
    struct Entry {
        Color color;
        Order::iterator position;
    };

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    Resolve resolve_;
    Order order_;  // most recently used first
    std::unordered_map<AdaptiveColor, Entry, AdaptiveColorHash> cache_;
};

}  // namespace velnor
