#pragma once

// Where the main window opens: its size is derived from the screen each time, never restored: the
// design proportions, never larger than the design size, centred, with a margin on large screens.
// No Qt here.

namespace velnor::window_placement {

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

// The placement rule on a screen's usable area: W = max(width − 44, 938), H = max(height − 44,
// 640), s = min(W / 1518, H / 1036, 1); the design size times s, centred on the area (so on a
// very small screen it may overflow).
Frame initialFrame(const Frame& usable);

}  // namespace velnor::window_placement
