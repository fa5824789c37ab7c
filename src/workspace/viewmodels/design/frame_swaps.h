#pragma once

// Tells QML on the main thread that a window put a frame on screen. A threaded render loop
// emits QQuickWindow::frameSwapped on its render thread; a QML handler bound to it directly
// makes Qt post a carrier object to the main thread for each frame, and a carrier delivered
// after its window has gone is never freed (Qt 6.4). Here a render thread's signal is queued to
// this object, whose pending calls go with it.
//
//   FrameSwaps { window: item.Window.window; onSwapped: ... }

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace velnor {

class FrameSwaps : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The window whose frames are told; none tells nothing.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

  public:
    explicit FrameSwaps(QObject* parent = nullptr);

    QQuickWindow* window() const;
    void setWindow(QQuickWindow* window);

  signals:
    void windowChanged();
    // A frame of the window is on screen; always on the main thread.
    void swapped();

  private:
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection connection_;
};

}  // namespace velnor
