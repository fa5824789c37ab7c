#pragma once

#include <chrono>
#include <stop_token>

#include "core/foundation/timestamp.h"

namespace velnor {

// Wall-clock and monotonic time, injected wherever the system stamps or measures time.
class Clock {
  public:
    using Instant = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;
    virtual Instant monotonicNow() const = 0;
};

class SystemClock final : public Clock {
  public:
    Timestamp now() const override {
        return std::chrono::time_point_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now());
    }
    Instant monotonicNow() const override { return std::chrono::steady_clock::now(); }

    static SystemClock& shared() {
        static SystemClock clock;
        return clock;
    }
};

// Waits, injected wherever the system waits, polls or backs off, so tests run in virtual time.
class Sleeper {
  public:
    virtual ~Sleeper() = default;
    // Blocks for `duration`; throws CancelledError as soon as `stop` is requested.
    virtual void sleep(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

}  // namespace velnor
