/*
 * Passes the usable screen area to the shared placement rule and converts the resulting frame back
 * to a QRectF.
 */
#include "workspace/app/screen_window_placement.h"

#include "workspace/app/window_placement.h"

namespace velnor {

QRectF ScreenWindowPlacement::placement(const QRectF& usable) const {
    const auto frame =
        window_placement::initialFrame({usable.x(), usable.y(), usable.width(), usable.height()});
    return {frame.x, frame.y, frame.width, frame.height};
}

}  // namespace velnor
