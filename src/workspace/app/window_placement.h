#pragma once

// Where the main window opens. The first time on a screen, its size is derived from the screen:
// the design proportions, never larger than the design size, centred, with a margin on large
// screens. After that, the frame the user left the window in on that screen is used again, as long
// as it still fits the screen. No Qt here.

#include <optional>
#include <string>
#include <string_view>

namespace velnor {

class UserDefaults;

namespace window_placement {

struct Frame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Frame&) const = default;
};

inline constexpr double designWidth = 1518;
inline constexpr double designHeight = 1036;
inline constexpr double minimumWidth = 938;
inline constexpr double minimumHeight = 640;
inline constexpr double margin = 44;
inline constexpr std::string_view defaultsKey = "VelnorWindow.placement.v1";

// The placement rule on a screen's usable area: W = max(width − 44, 938), H = max(height − 44,
// 640), s = min(W / 1518, H / 1036, 1); the design size times s, centred on the area (so on a
// very small screen it may overflow).
Frame initialFrame(const Frame& usable);

// The name a screen's frames are remembered under: its name and size, so a different monitor on
// the same connector gets its own.
std::string screenKey(std::string_view screenName, int width, int height);

// The remembered frame on this screen when it is at least the minimum size and lies wholly inside
// the usable area; else the placement rule.
Frame placement(const UserDefaults& defaults, const std::string& screen, const Frame& usable);
// Remembers the window's frame on a screen; frames below the minimum size are not kept.
void remember(UserDefaults& defaults, const std::string& screen, const Frame& frame);

}  // namespace window_placement
}  // namespace velnor
