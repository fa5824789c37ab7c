/*
 * Pins down the virtual time that the other concurrency tests rely on, and the real sleeper beside
 * it. A sleeping thread blocks until the test advances the clock past its deadline or its stop
 * token fires. Tests therefore wait for the sleepers to register before they move time or request
 * a stop.
 */
#include "core/platform/concurrency/manual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/foundation/error.h"

using namespace std::chrono_literals;

namespace velnor {
namespace {

TEST(ManualClock, AdvanceMovesBothClocksAndSetNowOnlyTheWallClock) {
    ManualClock clock;
    const auto wall = clock.now();
    const auto mono = clock.monotonicNow();
    clock.advance(1500ms);
    EXPECT_EQ(clock.now() - wall, 1500ms);
    EXPECT_EQ(clock.monotonicNow() - mono, 1500ms);

    // Moving the wall clock back leaves monotonic time alone.
    clock.setNow(wall - 1h);
    EXPECT_EQ(clock.now(), wall - 1h);
    EXPECT_EQ(clock.monotonicNow() - mono, 1500ms);

    clock.advanceTo(mono);  // the past: ignored
    EXPECT_EQ(clock.monotonicNow() - mono, 1500ms);
}

TEST(ManualClock, SleepersWakeExactlyWhenVirtualTimePassesTheirDeadline) {
    ManualClock clock;
    std::atomic<int> woken{0};
    std::vector<std::jthread> sleepers;
    for (auto duration : {100ms, 200ms}) {
        sleepers.emplace_back([&, duration] {
            clock.sleep(duration, {});
            // Different weights show who woke: 1 means just the 100ms sleeper, 11 means both.
            woken.fetch_add(duration == 100ms ? 1 : 10);
        });
    }
    // A sleeper that registered after the first advance would get a later deadline, and the steps
    // of 99, 1 and 100ms would no longer meet it.
    ASSERT_TRUE(clock.waitForSleepers(2));

    clock.advance(99ms);
    EXPECT_EQ(clock.sleeperCount(), 2u);
    clock.advance(1ms);
    // Joining first makes sure the woken thread has added its weight before the total is read.
    sleepers[0].join();
    EXPECT_EQ(woken.load(), 1);
    EXPECT_EQ(clock.sleeperCount(), 1u);

    clock.advance(100ms);
    sleepers[1].join();
    EXPECT_EQ(woken.load(), 11);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(ManualClock, StopTokenEndsASleepWithCancelledError) {
    ManualClock clock;
    std::stop_source stop;
    std::atomic<bool> cancelled{false};
    std::jthread sleeper([&] {
        try {
            clock.sleep(1h, stop.get_token());
        } catch (const CancelledError&) {
            cancelled = true;
        }
    });
    // Ensures that the stop interrupts a sleep in progress rather than one about to begin.
    ASSERT_TRUE(clock.waitForSleepers(1));
    stop.request_stop();
    sleeper.join();
    EXPECT_TRUE(cancelled);

    // Already requested: throws without blocking, even for a zero duration.
    EXPECT_THROW(clock.sleep(0ms, stop.get_token()), CancelledError);
    // An empty token can never request a stop, and a zero or negative duration has nothing to wait
    // for.
    EXPECT_NO_THROW(clock.sleep(0ms, {}));
    EXPECT_NO_THROW(clock.sleep(-5ms, {}));
}

TEST(ManualClock, WaitForSleepersTimesOutWhenNobodySleeps) {
    ManualClock clock;
    EXPECT_FALSE(clock.waitForSleepers(1, 1ms));
    // Zero sleepers are already present, so the condition holds at once.
    EXPECT_TRUE(clock.waitForSleepers(0, 1ms));
}

TEST(SystemSleeper, StopRequestEndsALongSleepAtOnce) {
    SystemSleeper sleeper;
    std::stop_source stop;
    std::jthread canceller([&] { stop.request_stop(); });
    // Whether the request lands before or during the wait, the hour-long sleep ends with
    // CancelledError; the test would time out otherwise.
    EXPECT_THROW(sleeper.sleep(1h, stop.get_token()), CancelledError);
}

TEST(SystemSleeper, ShortSleepReturnsNormally) {
    EXPECT_NO_THROW(SystemSleeper::shared().sleep(1ms, {}));
    EXPECT_NO_THROW(SystemSleeper::shared().sleep(0ms, {}));
}

}  // namespace
}  // namespace velnor
