#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>

namespace velnor {

// The start-up bench's stop watch: reports the window's first swapped frame on standard error and
// ends the process. The report is written on the thread that swaps, as the frame is swapped: one
// queued to the main thread would wait for whatever that thread does after the frame, and time
// that too. Header-only, so the bench's bare window reports the same way without linking the
// application.
inline void reportFirstFrameAndQuit(QQuickWindow& window) {
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            static std::atomic_flag reported = ATOMIC_FLAG_INIT;
            if (reported.test_and_set())
                return;
            std::fputs("first frame\n", stderr);
            std::fflush(stderr);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

}  // namespace velnor
