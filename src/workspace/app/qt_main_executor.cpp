#include "workspace/app/qt_main_executor.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <exception>

namespace velnor {

namespace {

// A job is not allowed to throw: an exception cannot cross Qt's event loop. One that does is a
// programming error, reported and ended here rather than left to undefined behaviour.
void runGuarded(const MainExecutor::Job& job) {
    try {
        job();
    } catch (const std::exception& error) {
        qCritical("A main-thread job threw: %s", error.what());
        std::terminate();
    } catch (...) {
        qCritical("A main-thread job threw a non-standard exception");
        std::terminate();
    }
}

}  // namespace

QtMainExecutor::QtMainExecutor()
    : context_(std::make_unique<QObject>()), mainThread_(QThread::currentThread()) {}

QtMainExecutor::~QtMainExecutor() = default;

void QtMainExecutor::post(Job job) {
    QMetaObject::invokeMethod(
        context_.get(), [job = std::move(job)] { runGuarded(job); }, Qt::QueuedConnection);
}

void QtMainExecutor::postAfter(std::chrono::milliseconds delay, Job job) {
    if (isCurrent()) {
        startTimer(delay, std::move(job));
        return;
    }
    // Qt timers belong to threads with an event loop; a worker's request is first carried over
    // to the GUI thread, and the timer starts there.
    post([this, delay, job = std::move(job)]() mutable { startTimer(delay, std::move(job)); });
}

void QtMainExecutor::startTimer(std::chrono::milliseconds delay, Job job) {
    QTimer::singleShot(std::max(delay, std::chrono::milliseconds::zero()), Qt::PreciseTimer,
                       context_.get(), [job = std::move(job)] { runGuarded(job); });
}

bool QtMainExecutor::isCurrent() const { return QThread::currentThread() == mainThread_; }

}  // namespace velnor
