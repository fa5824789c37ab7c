#include "workspace/viewmodels/design/frame_swaps.h"

#include <QQuickWindow>

namespace velnor {

FrameSwaps::FrameSwaps(QObject* parent) : QObject(parent) {}

QQuickWindow* FrameSwaps::window() const {
    return window_.data();
}

void FrameSwaps::setWindow(QQuickWindow* window) {
    if (window_ == window)
        return;
    disconnect(connection_);
    window_ = window;
    // From a render thread the call is queued to this object, which lives on the main thread:
    // delivered there, and dropped with it. From the main thread it is made at once, as before.
    if (window)
        connection_ = connect(window, &QQuickWindow::frameSwapped, this, &FrameSwaps::swapped);
    emit windowChanged();
}

}  // namespace velnor
