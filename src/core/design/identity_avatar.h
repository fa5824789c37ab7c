#pragma once

// The decisions behind the circular initials monogram of the signed-in account and the remote
// picture avatar; the drawing belongs to the views.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/design/color.h"

namespace velnor {

// A circular initials monogram on a workspace background theme's colour.
struct IdentityAvatarView {
    std::string name;                      // also the accessibility label
    double size = 0;                       // diameter in points
    std::optional<std::string> avatarURL;  // kept with the view; the monogram never draws it
    std::optional<int> themeIndex;

    static constexpr Color neutralFill = Color::rgb(0.44, 0.5, 0.56);
    // Laid over the fill so white initials read on light themes too.
    static constexpr Color shade = Color::rgb(0, 0, 0, 0.22);
    static constexpr Color initialsColor = Color::rgb(1, 1, 1);

    // The upper-cased first characters of the first two words (split at spaces only), or "?".
    static std::string initials(std::string_view name);
    // One initial is drawn larger than two.
    static double initialsFontScale(std::string_view initials);

    std::string initials() const { return initials(name); }
    double initialsFontSize() const { return size * initialsFontScale(initials()); }
    // The colour at `themeIndex` of the themes' preview-bottom colours, or the neutral fill when
    // there is no index or it lies outside the list.
    Color fill(std::span<const Color> themePreviewBottoms) const;
};

// A picture loaded from an address and cropped into a circle, with the caller's placeholder
// until (or unless) the picture is there.
struct RemoteAvatarImage {
    static constexpr double phaseAnimationSeconds = 0.18;

    // The address to load, or none when the placeholder stays: no address, an empty one, a
    // legacy portrait address, text that is no URL, or any scheme but https.
    static std::optional<std::string> loadableURL(const std::optional<std::string>& urlString);
};

}  // namespace velnor
