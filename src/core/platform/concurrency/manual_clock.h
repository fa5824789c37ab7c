#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>

#include "core/platform/concurrency/clock.h"

namespace velnor {

// Virtual time for tests: a Clock and a Sleeper in one. Time moves only when advance() is called;
// sleepers block until it passes their deadline or their stop token is requested. Shared with
// ManualMainExecutor so delayed jobs and sleeping workers see the same time. Thread-safe.
class ManualClock final : public Clock, public Sleeper {
  public:
    // The wall clock starts at a fixed, recognisable instant (2023-11-14T22:13:20Z).
    explicit ManualClock(Timestamp start = timestampFromMillis(1'700'000'000'000));

    Timestamp now() const override;
    Instant monotonicNow() const override;

    // Blocks until virtual time reaches now + duration; throws CancelledError as soon as `stop`
    // is requested (also when it already was). A duration of zero or less returns at once.
    void sleep(std::chrono::milliseconds duration, std::stop_token stop) override;

    // Moves both clocks forward and wakes every sleeper whose deadline has passed. It does not
    // wait for the woken sleepers to run.
    void advance(std::chrono::milliseconds duration);
    // Moves both clocks forward to `instant`; earlier instants are ignored (time never goes back).
    void advanceTo(Instant instant);
    // Sets the wall clock alone (a user changing the system time); monotonic time is unaffected.
    void setNow(Timestamp wallTime);

    // Sleepers blocked right now.
    std::size_t sleeperCount() const;
    // Waits (really, but bounded by `timeout`) until at least `count` sleepers are blocked, so a
    // test can advance time exactly when its workers are parked. False on timeout.
    bool waitForSleepers(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    Timestamp wallNow_;
    Instant monotonicNow_;
    std::size_t sleepers_ = 0;
};

// The real Sleeper: waits on a condition variable, so a stop request ends the wait at once.
class SystemSleeper final : public Sleeper {
  public:
    void sleep(std::chrono::milliseconds duration, std::stop_token stop) override;

    static SystemSleeper& shared();
};

}  // namespace velnor
