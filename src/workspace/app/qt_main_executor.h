#pragma once

#include <QObject>
#include <QThread>
#include <deque>
#include <memory>
#include <mutex>

#include "core/platform/concurrency/main_executor.h"

class QSocketNotifier;

namespace velnor {

// The main executor of the application: jobs run on the Qt event loop of the thread that created
// it (the GUI thread). post() and postAfter() may be called from any thread, Qt-created or not.
// Jobs still queued when it is destroyed are dropped; workers waiting in run() then get
// CancelledError.
//
// Jobs travel through a queue of our own under a std::mutex, and only a wake-up crosses into Qt:
// an eventfd watched by a QSocketNotifier on the GUI thread. Posting order is kept exactly, and
// nothing allocated on a worker is ever freed by Qt on the GUI thread, so ThreadSanitizer sees
// every hand-over (Qt's own cross-thread event queue is invisible to it).
class QtMainExecutor final : public MainExecutor {
  public:
    // Create it on the GUI thread, after the QGuiApplication.
    QtMainExecutor();
    ~QtMainExecutor() override;
    QtMainExecutor(const QtMainExecutor&) = delete;
    QtMainExecutor& operator=(const QtMainExecutor&) = delete;

    void post(Job job) override;
    void postAfter(std::chrono::milliseconds delay, Job job) override;
    bool isCurrent() const override;

  private:
    void drain();
    void startTimer(std::chrono::milliseconds delay, Job job);

    QThread* mainThread_;
    int wakeFd_;
    std::mutex mutex_;
    std::deque<Job> jobs_;
    bool wakePending_ = false;
    // Context of the delayed jobs' timers: destroying it cancels them.
    std::unique_ptr<QObject> timerContext_;
    std::unique_ptr<QSocketNotifier> wakeNotifier_;
};

}  // namespace velnor
