/*
 * Checks an executor that queues work onto the thread running the Qt event loop: order of posting,
 * blocking calls from a worker, delays, and what destruction does to waiting jobs. The test thread
 * is itself the main thread, so queued jobs progress only while a test pumps events, mostly
 * through spinUntil(). Jobs capture test locals by reference, so each test waits for them or
 * destroys the executor before those locals are used for the verdict.
 */
#include "workspace/app/qt_main_executor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/foundation/error.h"

using namespace std::chrono_literals;

namespace velnor {
namespace {

// Spins the Qt event loop until `done()` holds or `timeoutMs` of real time pass. The executor's
// jobs are Qt events, so this is the only way to drive them.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

TEST(QtMainExecutor, PostedJobsRunOnTheEventLoopInOrder) {
    QtMainExecutor executor;
    std::string trace;
    executor.post([&] {
        trace += "a";
        // Posted while "a" runs, when "b" is already queued, so it goes behind it and the trace is
        // "abc", not "acb".
        executor.post([&] { trace += "c"; });
    });
    executor.post([&] { trace += "b"; });
    EXPECT_EQ(trace, "");  // nothing runs inline
    ASSERT_TRUE(spinUntil([&] { return trace.size() == 3; }));
    EXPECT_EQ(trace, "abc");
}

TEST(QtMainExecutor, WorkerHopsOntoTheMainThreadWithRun) {
    QtMainExecutor executor;
    EXPECT_TRUE(executor.isCurrent());
    QThread* mainThread = QThread::currentThread();
    std::atomic<bool> done{false};
    // Starts as the opposite of the expected value, so the check fails unless the worker wrote it.
    bool workerIsCurrent = true;
    QThread* ranOn = nullptr;
    std::string error;
    std::jthread worker([&] {
        workerIsCurrent = executor.isCurrent();
        ranOn = executor.run([] { return QThread::currentThread(); });
        try {
            executor.run([] { throw Error("refused", "No."); });
        } catch (const Error& e) {
            error = e.code();
        }
        // Set last: the atomic store makes the plain variables written above visible to the main
        // thread once it reads true.
        done = true;
    });
    // Must come before join(): run() blocks the worker until this thread processes its job, so
    // joining first would deadlock.
    ASSERT_TRUE(spinUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_FALSE(workerIsCurrent);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(error, "refused");
}

TEST(QtMainExecutor, PostAfterWaitsItsDelayFromEitherThread) {
    QtMainExecutor executor;
    QElapsedTimer timer;
    timer.start();
    std::string trace;
    qint64 delayedAt = -1;
    qint64 workerDelayedAt = -1;
    executor.postAfter(30ms, [&] {
        trace += "delayed";
        delayedAt = timer.elapsed();
    });
    executor.post([&] { trace += "immediate,"; });
    std::jthread worker(
        [&] { executor.postAfter(30ms, [&] { workerDelayedAt = timer.elapsed(); }); });
    // Joining before spinning works here because postAfter() only queues and does not wait for the
    // job.
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return delayedAt >= 0 && workerDelayedAt >= 0; }));
    EXPECT_EQ(trace, "immediate,delayed");
    EXPECT_GE(delayedAt, 30);
    EXPECT_GE(workerDelayedAt, 30);
}

// Dropping queued jobs releases what they captured; that is what answers a worker's pending
// run() with CancelledError.
TEST(QtMainExecutor, DestroyingItDropsQueuedJobsUnrun) {
    bool ran = false;
    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> watch = capture;
    {
        QtMainExecutor executor;
        // The move leaves the queued job as sole owner, so `watch` expires only when the job
        // itself is destroyed.
        executor.post([&ran, capture = std::move(capture)] { ran = true; });
        executor.postAfter(1ms, [&ran] { ran = true; });
    }
    EXPECT_TRUE(watch.expired());
    QElapsedTimer timer;
    timer.start();
    // Pumps well past the 1 ms delay, so a timer that outlived the executor would have fired.
    while (!timer.hasExpired(20))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace velnor
