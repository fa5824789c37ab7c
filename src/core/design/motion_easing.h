#pragma once

// The named easing curves of the design system's motion, shared by the motion tokens and the
// workspace state that remembers which one a transition used.

#include <array>
#include <utility>

namespace velnor {

enum class MotionEasing { smooth, gentle, snappy };

constexpr auto enumNames(MotionEasing) {
    return std::array{std::pair{MotionEasing::smooth, "smooth"},
                      std::pair{MotionEasing::gentle, "gentle"},
                      std::pair{MotionEasing::snappy, "snappy"}};
}

}  // namespace velnor
