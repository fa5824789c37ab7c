#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/manual_clock.h"

namespace velnor {

// The main executor of tests. Jobs wait in a queue until the test drives them; delayed jobs wait
// for virtual time on a ManualClock. The thread that constructs it is the main thread: isCurrent()
// is true there, and only there may it be driven. Workers may post (and call run()) at any time.
//
// Jobs that throw propagate out of the call that drives them, so a faulty job fails its test.
// Destroying the executor drops unrun jobs; workers waiting in run() get CancelledError.
class ManualMainExecutor final : public MainExecutor {
  public:
    // Uses a clock of its own.
    ManualMainExecutor();
    // Shares virtual time with `clock`, which must outlive the executor.
    explicit ManualMainExecutor(ManualClock& clock);
    ~ManualMainExecutor() override;
    ManualMainExecutor(const ManualMainExecutor&) = delete;
    ManualMainExecutor& operator=(const ManualMainExecutor&) = delete;

    void post(Job job) override;
    void postAfter(std::chrono::milliseconds delay, Job job) override;
    bool isCurrent() const override;

    ManualClock& clock() { return clock_; }

    // Runs queued jobs (and the jobs they post, and delayed jobs already due) until none is left.
    // Returns how many ran.
    std::size_t runUntilIdle();
    // Moves virtual time forward by `duration`, stopping at each delayed job's due time to run it
    // (and everything it posts) with the clock showing that time, in due-time order, ties in
    // posting order.
    std::size_t advance(std::chrono::milliseconds duration);

    // Runs jobs until `done()` holds, waiting (really, in short bounded condition-variable waits)
    // for workers to post more. The way to drive a test in which workers hop onto the main thread.
    // False if `done()` still does not hold after `timeout`.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Jobs waiting: queued plus delayed (due or not).
    std::size_t pendingCount() const;
    // Waits (really, bounded by `timeout`) until at least `count` jobs are waiting, running none:
    // lets a test act while a worker's hop is queued. False on timeout.
    bool waitForPending(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    // Takes the next job to run now: the oldest queued one, else the earliest due delayed one.
    bool takeNextJob(Job& job);
    void assertDriver() const;

    std::unique_ptr<ManualClock> ownClock_;
    ManualClock& clock_;
    std::thread::id mainThread_ = std::this_thread::get_id();

    mutable std::mutex mutex_;
    bool closing_ = false;
    mutable std::condition_variable posted_;
    std::deque<Job> ready_;
    std::uint64_t nextSequence_ = 0;
    std::map<std::pair<Clock::Instant, std::uint64_t>, Job> delayed_;
};

}  // namespace velnor
