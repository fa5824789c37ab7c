// Many threads at once through the async runtime; these earn their keep under ThreadSanitizer
// (`make test SANITIZE=thread`).
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "core/platform/concurrency/async_channel.h"
#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/shared_task.h"
#include "core/platform/concurrency/task.h"

using namespace std::chrono_literals;

namespace velnor {
namespace {

constexpr int kThreads = 16;

// Each worker blocks in run() until the main thread, driving the queue in runUntil(), has executed
// its job. The jobs therefore run one at a time, and the plain int ends at exactly 16 * 200 =
// 3200.
TEST(AsyncStress, ManyWorkersHopOntoTheMainThreadConcurrently) {
    ManualMainExecutor executor;
    int mainOnlyCounter = 0;  // touched only on the main thread: no lock, TSan checks the hops
    std::atomic<int> finished{0};
    std::atomic<int> wrongThread{0};
    std::vector<std::jthread> workers;
    for (int w = 0; w < kThreads; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const int seen = executor.run([&] {
                    if (!executor.isCurrent())
                        ++wrongThread;
                    return ++mainOnlyCounter;
                });
                if (seen <= 0)
                    ++wrongThread;
            }
            // Counted after the worker's last hop, so when the total reaches kThreads no worker
            // still needs the main thread to answer it.
            ++finished;
        });
    }
    ASSERT_TRUE(executor.runUntil([&] { return finished.load() == kThreads; }, 60s));
    EXPECT_EQ(mainOnlyCounter, kThreads * 200);
    EXPECT_EQ(wrongThread.load(), 0);
}

// Mixes three fates by round number: round 0 is cancelled and then awaited, round 2 is just
// awaited, and round 1 is released at the end of the loop body while it may still be running.
TEST(AsyncStress, TasksStartedCancelledAndReleasedInQuickSuccession) {
    std::atomic<int> completed{0};
    std::atomic<int> cancelled{0};
    for (int round = 0; round < 200; ++round) {
        Task<int> task([&](std::stop_token stop) {
            for (int spin = 0; spin < 1000; ++spin) {
                // A stop that arrives after the last check goes unnoticed and the run counts as
                // completed. Either way a run adds to exactly one counter, which is what makes the
                // sum below exact.
                if (stop.stop_requested()) {
                    ++cancelled;
                    throw CancelledError();
                }
            }
            ++completed;
            return 1;
        });
        if (round % 3 == 0)
            task.cancel();
        if (round % 2 == 0) {
            try {
                EXPECT_EQ(task.get(), 1);
            } catch (const CancelledError&) {
            }
        }
    }
    // Releasing a Task does not wait for its worker, so the counters are final, and the captured
    // locals free to go, after this join.
    joinAbandonedWorkers();
    EXPECT_EQ(completed.load() + cancelled.load(), 200);
}

TEST(AsyncStress, ManyCallersJoinSingleFlightsWhileTheyStartAndFinish) {
    SingleFlight<int> flight;
    std::atomic<int> runs{0};
    std::atomic<int> badResults{0};
    std::vector<std::jthread> callers;
    for (int c = 0; c < kThreads; ++c) {
        callers.emplace_back([&, c] {
            for (int i = 0; i < 100; ++i) {
                auto task = flight.join([&](std::stop_token) { return ++runs; });
                try {
                    const int run = task.get();
                    // Run numbers come from the rising counter, so a valid result lies between 1
                    // and the counter's present value, even if other runs have started since.
                    if (run < 1 || run > runs.load())
                        ++badResults;
                } catch (const CancelledError&) {
                    // a concurrent cancel() below
                }
                if (c == 0 && i % 10 == 0)
                    flight.cancel();
            }
        });
    }
    // Destroying the jthreads joins them, so no caller can start another run after the cancel and
    // join that follow.
    callers.clear();
    flight.cancel();
    joinAbandonedWorkers();
    EXPECT_EQ(badResults.load(), 0);
    EXPECT_GE(runs.load(), 1);
    // A join() starts at most one run, so 16 callers with 100 joins each give an upper bound of
    // 1600. How many joins share a run depends on timing.
    EXPECT_LE(runs.load(), kThreads * 100);
}

TEST(AsyncStress, BoundedChannelCarriesALongStreamIntact) {
    constexpr int kCount = 100'000;
    auto channel = AsyncChannel<int>::start(
        [](ChannelSender<int>& out) {
            for (int i = 0; i < kCount; ++i) {
                if (!out.push(i))
                    return;
            }
        },
        16);
    int expected = 0;
    while (auto value = channel.next()) {
        // The values count up from 0, so a lost, repeated or reordered one shows up here as a
        // mismatch.
        ASSERT_EQ(*value, expected);
        ++expected;
    }
    EXPECT_EQ(expected, kCount);
}

TEST(AsyncStress, ConsumersCancellingMidStreamNeverStrandAProducer) {
    std::vector<std::jthread> consumers;
    std::atomic<int> producersEnded{0};
    for (int c = 0; c < kThreads; ++c) {
        consumers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round) {
                auto channel = AsyncChannel<int>::start(
                    [&](ChannelSender<int>& out) {
                        // The producer has no end of its own: it leaves the loop when push()
                        // returns false, after the consumer has released the channel.
                        for (int i = 0; out.push(i); ++i) {
                        }
                        ++producersEnded;
                    },
                    round % 2 == 0 ? 4 : AsyncChannel<int>::unbounded);
                // The number of reads varies from 0 (c = 0, round = 0) to 34 (c = 15, round = 19),
                // so channels are released at different points of the stream, including before any
                // read.
                for (int read = 0; read < c + round; ++read)
                    ASSERT_TRUE(channel.next());
                // Releasing the channel cancels and joins its producer.
            }
        });
    }
    consumers.clear();
    EXPECT_EQ(producersEnded.load(), kThreads * 20);
}

TEST(AsyncStress, ManySleepersOnOneManualClock) {
    ManualClock clock;
    std::atomic<int> woken{0};
    std::vector<std::jthread> sleepers;
    for (int s = 0; s < kThreads; ++s) {
        sleepers.emplace_back([&, s] {
            clock.sleep(std::chrono::milliseconds(10 * (s + 1)), {});
            ++woken;
        });
    }
    // All sleepers must be registered before time moves. One that arrived after the first step
    // would count its duration from there, and the last one, at 160ms, needs all 16 steps of 10ms.
    ASSERT_TRUE(clock.waitForSleepers(kThreads));
    for (int step = 0; step < kThreads; ++step)
        clock.advance(10ms);
    sleepers.clear();
    EXPECT_EQ(woken.load(), kThreads);
}

}  // namespace
}  // namespace velnor
