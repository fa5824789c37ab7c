#include "workspace/app/qt_main_executor.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>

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

int makeWakeFd() {
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

}  // namespace

QtMainExecutor::QtMainExecutor()
    : mainThread_(QThread::currentThread()),
      wakeFd_(makeWakeFd()),
      timerContext_(std::make_unique<QObject>()),
      wakeNotifier_(std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read)) {
    QObject::connect(wakeNotifier_.get(), &QSocketNotifier::activated, timerContext_.get(),
                     [this] { drain(); });
}

QtMainExecutor::~QtMainExecutor() {
    wakeNotifier_.reset();  // stop watching before the descriptor goes
    timerContext_.reset();
    ::close(wakeFd_);
    // jobs_ is dropped with the executor: waiting workers get CancelledError.
}

void QtMainExecutor::post(Job job) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        wake = !std::exchange(wakePending_, true);
    }
    if (wake) {
        const std::uint64_t one = 1;
        // Cannot fail short of a corrupted descriptor: the counter only overflows after 2^64 - 1
        // writes that nobody drains.
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

void QtMainExecutor::drain() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    // Only the jobs queued so far: jobs they post wait for the next wake-up, so a job that keeps
    // re-posting itself cannot starve input and painting.
    std::deque<Job> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(jobs_);
        wakePending_ = false;
    }
    while (!batch.empty()) {
        const Job job = std::move(batch.front());
        batch.pop_front();
        runGuarded(job);
    }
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
                       timerContext_.get(), [job = std::move(job)] { runGuarded(job); });
}

bool QtMainExecutor::isCurrent() const {
    return QThread::currentThread() == mainThread_;
}

}  // namespace velnor
