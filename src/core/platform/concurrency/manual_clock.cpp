/*
 * Moves virtual time by hand and wakes the threads sleeping on it; a real-time sleeper follows at
 * the end. One mutex guards both clocks and the sleeper count, and one condition variable carries
 * two kinds of news: time moved, for sleep(), and a sleeper parked, for waitForSleepers().
 */
#include "core/platform/concurrency/manual_clock.h"

#include "core/foundation/error.h"

namespace velnor {

ManualClock::ManualClock(Timestamp start)
    // Monotonic time starts well away from zero so deadlines computed by callers never underflow.
    : wallNow_(start), monotonicNow_(Instant(std::chrono::hours(24))) {}

Timestamp ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return wallNow_;
}

Clock::Instant ManualClock::monotonicNow() const {
    std::lock_guard lock(mutex_);
    return monotonicNow_;
}

void ManualClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    if (stop.stop_requested())
        throw CancelledError();
    if (duration <= std::chrono::milliseconds::zero())
        return;
    std::unique_lock lock(mutex_);
    // Taken under the lock advance() needs, so an advance falls wholly before this deadline is set
    // or wakes the wait below.
    const Instant deadline = monotonicNow_ + duration;
    ++sleepers_;
    changed_.notify_all();  // wakes waitForSleepers
    // Yields the predicate's final value: a sleeper whose deadline has passed returns normally
    // even if a stop came too.
    const bool reached = changed_.wait(lock, stop, [&] { return monotonicNow_ >= deadline; });
    // A woken sleeper is counted until it holds the lock again, so just after advance() the count
    // may include it.
    --sleepers_;
    changed_.notify_all();
    if (!reached)
        throw CancelledError();
}

void ManualClock::advance(std::chrono::milliseconds duration) {
    if (duration <= std::chrono::milliseconds::zero())
        return;
    {
        std::lock_guard lock(mutex_);
        monotonicNow_ += duration;
        wallNow_ += duration;
    }
    changed_.notify_all();
}

void ManualClock::advanceTo(Instant instant) {
    {
        std::lock_guard lock(mutex_);
        if (instant <= monotonicNow_)
            return;
        // Rounds up so the clock never halts short of `instant`: a gap of 1.2 ms moves it 2 ms.
        // Rounding down could leave ManualMainExecutor::advance looping on a job that never falls
        // due.
        const auto step = std::chrono::ceil<std::chrono::milliseconds>(instant - monotonicNow_);
        monotonicNow_ += step;
        wallNow_ += step;
    }
    changed_.notify_all();
}

void ManualClock::setNow(Timestamp wallTime) {
    std::lock_guard lock(mutex_);
    // No notification: sleepers' deadlines are monotonic.
    wallNow_ = wallTime;
}

std::size_t ManualClock::sleeperCount() const {
    std::lock_guard lock(mutex_);
    return sleepers_;
}

bool ManualClock::waitForSleepers(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sleepers_ >= count; });
}

void SystemSleeper::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    if (stop.stop_requested())
        throw CancelledError();
    if (duration <= std::chrono::milliseconds::zero())
        return;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Only a stop request notifies `wake`, so the wait ends by timeout or by stop.
    wake.wait_for(lock, stop, duration, [] { return false; });
    if (stop.stop_requested())
        throw CancelledError();
}

SystemSleeper& SystemSleeper::shared() {
    static SystemSleeper sleeper;
    return sleeper;
}

}  // namespace velnor
