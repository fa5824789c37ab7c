#pragma once

// Where the main window opens, given the usable area of its screen. Every window is placed anew:
// nothing of an earlier run's frame is kept.

#include <QRectF>

namespace velnor {

class WindowPlacing {
  public:
    virtual ~WindowPlacing() = default;
    virtual QRectF placement(const QRectF& usable) const = 0;
};

}  // namespace velnor
