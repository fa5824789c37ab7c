#include "core/platform/concurrency/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/shared_task.h"

using namespace std::chrono_literals;

namespace velnor {
namespace {

TEST(Task, ReturnsTheResultOrRethrowsOnGet) {
    Task<std::string> ok([](std::stop_token) { return std::string("done"); });
    EXPECT_EQ(ok.get(), "done");
    EXPECT_TRUE(ok.isFinished());

    Task<int> failing([](std::stop_token) -> int { throw std::runtime_error("boom"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_THROW(failing.get(), std::logic_error);  // the outcome was handed over once

    Task voidTask([](std::stop_token) {});  // deduces Task<void>
    voidTask.wait();
    EXPECT_NO_THROW(voidTask.get());

    Task moveOnly([](std::stop_token) { return std::make_unique<int>(5); });
    EXPECT_EQ(*moveOnly.get(), 5);
}

TEST(Task, CancelReachesTheWorkThroughItsStopToken) {
    ManualClock clock;
    Task<void> task([&](std::stop_token stop) { clock.sleep(1h, stop); });
    ASSERT_TRUE(clock.waitForSleepers(1));
    EXPECT_FALSE(task.isFinished());
    task.cancel();
    EXPECT_TRUE(task.isCancelled());
    EXPECT_THROW(task.get(), CancelledError);
}

TEST(Task, DestructionStopsTheWorkerAndReturnsWithoutWaitingForIt) {
    // The worker ignores its stop token until the latch opens, which happens only after the Task
    // is gone: a destructor that waited would never return.
    auto latch = std::make_shared<std::latch>(1);
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    std::atomic<bool> sawStop{false};
    {
        Task<void> task([latch, &sawStop, captured = std::move(captured)](std::stop_token stop) {
            latch->wait();
            sawStop = stop.stop_requested();
        });
    }
    EXPECT_FALSE(watch.expired()) << "the worker still owns its captures";
    latch->count_down();
    joinAbandonedWorkers();
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(watch.expired());  // the work's captures are released with the worker
}

TEST(Task, ReleaseLetsTheWorkerRunToItsEndUnstopped) {
    auto latch = std::make_shared<std::latch>(1);
    std::atomic<bool> sawStop{true};
    Task<void> task([latch, &sawStop](std::stop_token stop) {
        latch->wait();
        sawStop = stop.stop_requested();
    });
    task.release();
    EXPECT_FALSE(task.isValid());
    task.release();  // an empty task: nothing to let go
    latch->count_down();
    joinAbandonedWorkers();
    EXPECT_FALSE(sawStop);
}

TEST(Task, TheEndOfTheApplicationStopsWorkLetRunOn) {
    // Two released workers waiting on their stop: one held by the reaper's join, one queued
    // behind it. Without the stop the join below would never return.
    auto waitForStop = [](std::stop_token stop) {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait(lock, stop, [] { return false; });
    };
    Task<void> first(waitForStop);
    Task<void> second(waitForStop);
    first.release();
    second.release();
    stopAbandonedWorkers();
    joinAbandonedWorkers();
    SUCCEED();
}

TEST(Task, AssigningOverATaskStopsTheOldOne) {
    ManualClock clock;
    std::atomic<bool> firstCancelled{false};
    Task<int> task([&](std::stop_token stop) {
        try {
            clock.sleep(1h, stop);
        } catch (const CancelledError&) {
            firstCancelled = true;
            throw;
        }
        return 1;
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    task = Task<int>([](std::stop_token) { return 2; });
    EXPECT_EQ(task.get(), 2);
    joinAbandonedWorkers();
    EXPECT_TRUE(firstCancelled);
}

TEST(Task, CallersOwnTokenEndsTheWaitButNotTheTask) {
    ManualClock clock;
    Task<int> task([&](std::stop_token stop) {
        clock.sleep(10ms, stop);
        return 3;
    });
    std::stop_source callerStop;
    callerStop.request_stop();
    EXPECT_THROW(task.wait(callerStop.get_token()), CancelledError);
    EXPECT_FALSE(task.isCancelled());
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(10ms);
    EXPECT_EQ(task.get(), 3);
}

// The store pattern: the worker holds the only strong reference to its owner when the owner's
// last other reference is dropped, so the owner (and its Task) dies on the worker. That must not
// self-join.
TEST(Task, ReleasedOnItsOwnWorkerDoesNotDeadlock) {
    struct Store : std::enable_shared_from_this<Store> {
        Task<void> work;
        std::atomic<bool>* finished = nullptr;
    };
    ManualClock clock;
    std::atomic<bool> finished{false};
    auto store = std::make_shared<Store>();
    store->finished = &finished;
    std::stop_source release;
    store->work = Task<void>([&clock, self = store](std::stop_token stop) mutable {
        try {
            clock.sleep(1h, stop);
        } catch (const CancelledError&) {
        }
        self->finished->store(true);
        self.reset();  // last reference: ~Store and ~Task run here, on the worker
    });
    std::weak_ptr<Store> weak = store;
    store.reset();
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1h);
    while (!weak.expired())
        std::this_thread::yield();
    joinAbandonedWorkers();
    EXPECT_TRUE(finished);
}

// A task released after the process's joiner has closed, here by a static destroyed after it:
// the thread is let go instead of being written into a freed list (ThreadSanitizer and
// AddressSanitizer report that write as a heap use-after-free).
void releaseATaskAfterTheJoinerClosed() {
    static std::optional<Task<int>> late;  // constructed before the joiner, so destroyed after it
    late.emplace([](std::stop_token stop) {
        while (!stop.stop_requested())
            std::this_thread::yield();
        return 1;
    });
    joinAbandonedWorkers();
    std::exit(0);
}

TEST(Task, ReleasedDuringExitAfterTheJoinerClosedLetsItsThreadGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(releaseATaskAfterTheJoinerClosed(), ::testing::ExitedWithCode(0), "");
}

// Adoption after close() detaches: the thread ends on its own and nothing waits for it.
TEST(Task, AJoinerClosedLetsLaterWorkersEndOnTheirOwn) {
    detail::WorkerJoiner joiner;
    joiner.adopt(std::jthread([](std::stop_token) {}));
    joiner.close();
    std::atomic<bool> ended{false};
    joiner.adopt(std::jthread([&](std::stop_token stop) {
        while (!stop.stop_requested())
            std::this_thread::yield();
        ended = true;
    }));
    joiner.joinAll();
    while (!ended)
        std::this_thread::yield();
}

// A worker blocked hopping onto the main thread gives up when its Task is released there.
TEST(Task, DestroyedOnTheMainThreadWhileItsWorkerWaitsToHop) {
    ManualMainExecutor executor;
    bool hopRan = false;
    {
        Task<void> task([&](std::stop_token stop) { executor.run(stop, [&] { hopRan = true; }); });
        ASSERT_TRUE(executor.waitForPending(1));
    }
    joinAbandonedWorkers();
    executor.runUntilIdle();
    EXPECT_FALSE(hopRan);
}

TEST(SharedTask, EveryCopySeesTheSameResultOrError) {
    std::atomic<int> runs{0};
    SharedTask<std::string> task([&](std::stop_token) {
        ++runs;
        return std::string("token");
    });
    SharedTask<std::string> copy = task;
    EXPECT_EQ(task.get(), "token");
    EXPECT_EQ(copy.get(), "token");
    EXPECT_EQ(task.get(), "token");  // get() does not consume
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(copy == task);

    SharedTask<int> failing(
        [](std::stop_token) -> int { throw std::runtime_error("refresh failed"); });
    SharedTask<int> other = failing;
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_THROW(other.get(), std::runtime_error);
}

TEST(SharedTask, ReleasingTheLastCopyCancelsTheWork) {
    ManualClock clock;
    std::atomic<bool> cancelled{false};
    {
        SharedTask<void> task([&](std::stop_token stop) {
            try {
                clock.sleep(1h, stop);
            } catch (const CancelledError&) {
                cancelled = true;
            }
        });
        auto copy = task;
        ASSERT_TRUE(clock.waitForSleepers(1));
        { auto dropped = std::move(copy); }
        EXPECT_FALSE(task.isCancelled());  // one copy is still held
    }
    joinAbandonedWorkers();
    EXPECT_TRUE(cancelled);
}

TEST(SingleFlight, ConcurrentCallersShareOneRunAndLaterCallersStartAnother) {
    ManualClock clock;
    SingleFlight<int> refresh;
    std::atomic<int> runs{0};
    auto work = [&](std::stop_token stop) {
        const int run = ++runs;
        clock.sleep(100ms, stop);
        return run;
    };
    auto first = refresh.join(work);
    auto second = refresh.join(work);
    EXPECT_TRUE(first == second);
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(100ms);
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(second.get(), 1);

    auto third = refresh.join(work);  // the previous run has finished: a fresh one
    EXPECT_FALSE(third == first);
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(100ms);
    EXPECT_EQ(third.get(), 2);
}

TEST(SingleFlight, CancelEndsTheRunForItsCallersAndTheNextJoinStartsAfresh) {
    ManualClock clock;
    SingleFlight<int> refresh;
    auto work = [&](std::stop_token stop) {
        clock.sleep(100ms, stop);
        return 1;
    };
    auto joined = refresh.join(work);
    ASSERT_TRUE(clock.waitForSleepers(1));
    refresh.cancel();
    EXPECT_THROW(joined.get(), CancelledError);
    auto fresh = refresh.join(work);
    EXPECT_FALSE(fresh == joined);
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(100ms);
    EXPECT_EQ(fresh.get(), 1);
}

}  // namespace
}  // namespace velnor
