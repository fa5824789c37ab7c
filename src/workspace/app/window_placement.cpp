/*
 * Scales the design rectangle by one factor to fit a screen's usable area, then centres it there.
 */
#include "workspace/app/window_placement.h"

#include <algorithm>

namespace velnor::window_placement {

Frame initialFrame(const Frame& usable) {
    const double w = std::max(usable.width - margin, minimumWidth);
    const double h = std::max(usable.height - margin, minimumHeight);
    // A 1280 by 800 area gives 1236/1518 = 0.81 and 756/1036 = 0.73; the smaller wins, about 1108
    // by 756.
    const double s = std::min({w / designWidth, h / designHeight, 1.0});
    const double width = designWidth * s;
    const double height = designHeight * s;
    return {usable.x + usable.width / 2 - width / 2, usable.y + usable.height / 2 - height / 2,
            width, height};
}

}  // namespace velnor::window_placement
