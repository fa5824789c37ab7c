/*
 * Maps appearance modes to their stored, displayed and effective forms, and caches resolved
 * adaptive colors. The resolver looks a color up in a hash map and calls the installed function
 * only on a miss, dropping the least recently used entry when full. The map and the recency list
 * must always hold the same colors, so both change under one mutex.
 */
#include "core/design/adaptive_color.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace velnor {

std::size_t AdaptiveColorHash::operator()(const AdaptiveColor& color) const noexcept {
    std::size_t hash = 1469598103934665603ULL;
    for (double component :
         {color.light.red, color.light.green, color.light.blue, color.light.opacity, color.dark.red,
          color.dark.green, color.dark.blue, color.dark.opacity}) {
        // +0.0 and -0.0 compare equal, so they must hash alike.
        const double normalised = component == 0 ? 0.0 : component;
        hash ^= std::bit_cast<std::uint64_t>(normalised);
        // Multiplying after each XOR makes the position of a component count, so swapping the
        // light and dark halves mixes differently.
        hash *= 1099511628211ULL;
    }
    return hash;
}

namespace appearance_mode {

std::string_view rawValue(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system:
            return "system";
        case AppearanceMode::light:
            return "light";
        case AppearanceMode::dark:
            return "dark";
    }
    // Reached only if the enum holds a value outside its named cases, for example after a cast.
    return "system";
}

std::optional<AppearanceMode> fromRawValue(std::string_view raw) {
    // Reuses rawValue for the comparison, so the two directions cannot drift apart. The match is
    // exact: "Dark" gives nullopt.
    for (const auto mode : allCases)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

// Missing and unrecognised stored text both fall back to system, so this never fails.
AppearanceMode fromStored(const std::optional<std::string_view>& stored) {
    if (!stored)
        return AppearanceMode::system;
    return fromRawValue(*stored).value_or(AppearanceMode::system);
}

std::string_view label(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system:
            return "System";
        case AppearanceMode::light:
            return "Light";
        case AppearanceMode::dark:
            return "Dark";
    }
    return "System";
}

std::string_view symbolName(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system:
            return "macwindow";
        case AppearanceMode::light:
            return "sun.max";
        case AppearanceMode::dark:
            return "moon.stars";
    }
    return "macwindow";
}

std::optional<ColorScheme> preferredColorScheme(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system:
            // No preference: effectiveScheme then uses the scheme that the caller passes as the
            // system's.
            return std::nullopt;
        case AppearanceMode::light:
            return ColorScheme::light;
        case AppearanceMode::dark:
            return ColorScheme::dark;
    }
    return std::nullopt;
}

ColorScheme effectiveScheme(AppearanceMode mode, ColorScheme system) {
    return preferredColorScheme(mode).value_or(system);
}

}  // namespace appearance_mode

AdaptiveColorResolver::AdaptiveColorResolver(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {}

void AdaptiveColorResolver::install(Resolve resolve) {
    std::lock_guard lock(mutex_);
    resolve_ = std::move(resolve);
    // Cached colors came from the previous function, or from the light fallback, and would
    // otherwise keep being returned.
    cache_.clear();
    order_.clear();
}

bool AdaptiveColorResolver::isInstalled() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(resolve_);
}

Color AdaptiveColorResolver::resolve(const AdaptiveColor& color) {
    std::lock_guard lock(mutex_);
    if (const auto found = cache_.find(color); found != cache_.end()) {
        // splice moves the node to the front without copying it, and the iterator stored in the
        // cache stays valid.
        order_.splice(order_.begin(), order_, found->second.position);
        return found->second.color;
    }
    // Runs with the mutex held: other threads wait for it, and the function must not call back
    // into this resolver.
    const Color resolved = resolve_ ? resolve_(color) : color.light;
    if (cache_.size() >= capacity_) {
        // The back of the list is the key to erase, so it must be read before it is popped. With
        // capacity 2, resolving A, B, A, C drops B, because the second A moved to the front.
        cache_.erase(order_.back());
        order_.pop_back();
    }
    // Goes first because the cache entry stores the iterator to this new node.
    order_.push_front(color);
    cache_.emplace(color, Entry{resolved, order_.begin()});
    return resolved;
}

std::size_t AdaptiveColorResolver::cacheSize() const {
    std::lock_guard lock(mutex_);
    return cache_.size();
}

}  // namespace velnor
