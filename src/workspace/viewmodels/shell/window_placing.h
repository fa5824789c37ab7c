#pragma once

// Where the main window opens on a screen, given the screen's usable area, and remembering where
// the user left it. The composition root hands in the one kept in the user's defaults.

#include <QRectF>
#include <QString>

namespace velnor {

class WindowPlacing {
  public:
    virtual ~WindowPlacing() = default;
    virtual QRectF placement(const QString& screenName, const QRectF& usable) const = 0;
    virtual void remember(const QString& screenName, const QRectF& usable, const QRectF& frame) = 0;
};

}  // namespace velnor
