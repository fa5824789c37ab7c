/*
 * Keeps one process-wide flag, set before Qt starts closing windows, so that code running during
 * the quit can ask about it.
 */
#include "workspace/app/application_quit.h"

#include <QCoreApplication>
#include <atomic>

namespace velnor {

namespace {

std::atomic<bool> gQuitRequested{false};

}  // namespace

void quitApplication() {
    gQuitRequested.store(true, std::memory_order_relaxed);
    QCoreApplication::quit();
}

bool applicationQuitRequested() {
    return gQuitRequested.load(std::memory_order_relaxed);
}

}  // namespace velnor
