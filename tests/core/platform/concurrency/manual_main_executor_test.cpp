/*
 * Covers the executor that lets a test play the main thread: jobs queue up until the creating
 * thread drives them with runUntilIdle(), advance() or runUntil(). Workers use run() to have a job
 * executed on that thread and block until its result or exception comes back. Delayed jobs follow
 * a ManualClock, which advance() moves. Where a test needs a worker to be waiting already, it
 * calls waitForPending() before it goes on.
 */
#include "core/platform/concurrency/manual_main_executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/error.h"

using namespace std::chrono_literals;

namespace velnor {
namespace {

TEST(ManualMainExecutor, RunsPostedJobsInOrderIncludingJobsTheyPost) {
    ManualMainExecutor executor;
    std::string trace;
    executor.post([&] {
        trace += "a";
        // Posted while "a" runs, this job joins the queue behind "b", and the same runUntilIdle()
        // call still runs and counts it.
        executor.post([&] { trace += "c"; });
    });
    executor.post([&] { trace += "b"; });
    EXPECT_EQ(trace, "");
    EXPECT_EQ(executor.pendingCount(), 2u);
    EXPECT_EQ(executor.runUntilIdle(), 3u);
    EXPECT_EQ(trace, "abc");
    EXPECT_EQ(executor.runUntilIdle(), 0u);
}

TEST(ManualMainExecutor, AdvanceRunsDelayedJobsInDueOrderAtTheirVirtualTime) {
    ManualClock clock;
    ManualMainExecutor executor(clock);
    const auto start = clock.monotonicNow();
    std::vector<std::pair<std::string, std::chrono::milliseconds>> seen;
    auto record = [&](std::string name) {
        // The name is copied because the parameter is gone once record() returns; the other
        // captures belong to the test body and outlive the jobs.
        return [&, name] {
            seen.emplace_back(name, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        clock.monotonicNow() - start));
        };
    };
    executor.postAfter(300ms, record("late"));
    executor.postAfter(100ms, record("first"));
    executor.postAfter(100ms, record("second"));  // same due time: posting order
    // Runs at 100ms and queues a job for 150ms, which still falls inside the advance to 299ms. The
    // four jobs counted there are "first", "second", this one and "chained".
    executor.postAfter(100ms, [&] { executor.postAfter(50ms, record("chained")); });
    executor.postAfter(0ms, record("zero"));

    EXPECT_EQ(executor.runUntilIdle(), 1u);  // only the zero delay is due
    EXPECT_EQ(executor.advance(99ms), 0u);
    EXPECT_EQ(executor.advance(200ms), 4u);  // to 299ms: all but "late"
    EXPECT_EQ(clock.monotonicNow() - start, 299ms);
    executor.advance(1ms);

    // The recorded times are the due times, not 299ms, so advance() has to bring the clock to each
    // job's moment before running it.
    const std::vector<std::pair<std::string, std::chrono::milliseconds>> expected{
        {"zero", 0ms}, {"first", 100ms}, {"second", 100ms}, {"chained", 150ms}, {"late", 300ms}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(executor.pendingCount(), 0u);
}

TEST(ManualMainExecutor, IsCurrentOnlyOnTheCreatingThread) {
    ManualMainExecutor executor;
    EXPECT_TRUE(executor.isCurrent());
    // Starts as true so that the check fails if the thread never writes its answer.
    bool onWorker = true;
    std::thread([&] { onWorker = executor.isCurrent(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(ManualMainExecutor, JobThatThrowsFailsTheDrivingCallAndLeavesTheRestQueued) {
    ManualMainExecutor executor;
    int ran = 0;
    executor.post([] { throw std::logic_error("broken job"); });
    executor.post([&] { ++ran; });
    EXPECT_THROW(executor.runUntilIdle(), std::logic_error);
    EXPECT_EQ(ran, 0);
    // The job that threw has left the queue, so driving again goes straight on to the second one.
    executor.runUntilIdle();
    EXPECT_EQ(ran, 1);
}

TEST(ManualMainExecutor, WorkerRunHopsOntoTheDrivingThreadAndGetsTheAnswer) {
    ManualMainExecutor executor;
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    int answer = 0;
    std::string error;
    std::jthread worker([&] {
        answer = executor.run([&] {
            ranOn = std::this_thread::get_id();
            return 42;
        });
        try {
            // The exception is thrown on the main thread but surfaces from run() on the worker,
            // and the main thread's runUntil() carries on.
            executor.run([]() -> int { throw std::runtime_error("main said no"); });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        executor.run([] {});  // void result
        done = true;
    });
    ASSERT_TRUE(executor.runUntil([&] { return done.load(); }));
    // The answer, the thread id and the error text are plain variables written by other code
    // paths; the join orders those writes before the reads below.
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ranOn, mainId);
    EXPECT_EQ(error, "main said no");
}

TEST(ManualMainExecutor, RunOnTheMainThreadIsInline) {
    ManualMainExecutor executor;
    // Queueing here would block the one thread able to run the job, so run() calls it directly and
    // nothing becomes pending.
    EXPECT_EQ(executor.run([] { return 7; }), 7);
    EXPECT_EQ(executor.pendingCount(), 0u);
}

TEST(ManualMainExecutor, CancelledHopThrowsAtOnceAndSkipsTheWork) {
    ManualMainExecutor executor;
    std::stop_source stop;
    bool workRan = false;
    std::atomic<bool> cancelled{false};
    std::jthread worker([&] {
        try {
            executor.run(stop.get_token(), [&] { workRan = true; });
        } catch (const CancelledError&) {
            cancelled = true;
        }
    });
    ASSERT_TRUE(executor.waitForPending(1));
    stop.request_stop();
    // The worker comes back although nobody has driven the executor since the hop was queued.
    worker.join();
    EXPECT_TRUE(cancelled);
    executor.runUntilIdle();
    EXPECT_FALSE(workRan);
}

TEST(ManualMainExecutor, TeardownAnswersWaitingWorkersWithCancelledError) {
    std::atomic<bool> cancelled{false};
    // Declared outside the scope so that the executor is destroyed while the worker still waits in
    // run(). Inside it, after the executor, the worker would be joined first, with nobody left to
    // answer it.
    std::jthread worker;
    {
        ManualMainExecutor executor;
        worker = std::jthread([&] {
            try {
                executor.run([] { return 1; });
            } catch (const CancelledError&) {
                cancelled = true;
            }
        });
        ASSERT_TRUE(executor.waitForPending(1));
    }
    worker.join();
    EXPECT_TRUE(cancelled);
}

TEST(ManualMainExecutor, RunUntilGivesUpAfterItsTimeout) {
    ManualMainExecutor executor;
    EXPECT_FALSE(executor.runUntil([] { return false; }, 5ms));
}

}  // namespace
}  // namespace velnor
