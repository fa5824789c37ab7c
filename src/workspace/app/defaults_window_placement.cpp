/*
 * Adapts the shell's rectangles to the window_placement rule over the user's defaults. Looking up
 * and remembering go through the same key helper, so a frame stored for a screen is found again
 * for that screen.
 */
#include "workspace/app/defaults_window_placement.h"

#include <string>

#include "workspace/app/window_placement.h"

namespace velnor {

namespace {

window_placement::Frame toFrame(const QRectF& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The casts drop fractions: a usable area 1919.5 wide is keyed as 1919.
std::string key(const QString& screenName, const QRectF& usable) {
    return window_placement::screenKey(screenName.toStdString(), static_cast<int>(usable.width()),
                                       static_cast<int>(usable.height()));
}

}  // namespace

QRectF DefaultsWindowPlacement::placement(const QString& screenName, const QRectF& usable) const {
    const auto frame =
        window_placement::placement(defaults_, key(screenName, usable), toFrame(usable));
    return {frame.x, frame.y, frame.width, frame.height};
}

void DefaultsWindowPlacement::remember(const QString& screenName, const QRectF& usable,
                                       const QRectF& frame) {
    window_placement::remember(defaults_, key(screenName, usable), toFrame(frame));
}

}  // namespace velnor
