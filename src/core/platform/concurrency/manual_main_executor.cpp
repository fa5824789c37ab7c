#include "core/platform/concurrency/manual_main_executor.h"

#include "core/platform/concurrency/task.h"

#include <algorithm>
#include <cassert>

namespace velnor {

ManualMainExecutor::ManualMainExecutor()
    : ownClock_(std::make_unique<ManualClock>()), clock_(*ownClock_) {}

ManualMainExecutor::ManualMainExecutor(ManualClock& clock) : clock_(clock) {}

ManualMainExecutor::~ManualMainExecutor() {
    // Dropped outside the lock: a dropped run() job wakes its worker, which may post again; from
    // now on whatever is posted is dropped at once.
    std::deque<Job> ready;
    std::map<std::pair<Clock::Instant, std::uint64_t>, Job> delayed;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        ready.swap(ready_);
        delayed.swap(delayed_);
    }
    ready.clear();
    delayed.clear();
    // Workers that stores released on their way out borrow this executor and its clock; they end
    // before either goes.
    joinAbandonedWorkers();
}

void ManualMainExecutor::post(Job job) {
    // Notified under the lock: once a test sees the job queued it may destroy the executor, so
    // nothing here may touch it after the lock is released.
    std::unique_lock lock(mutex_);
    if (closing_) {
        lock.unlock();
        job = nullptr;  // a run() caller waiting on it is told the executor is gone
        return;
    }
    ready_.push_back(std::move(job));
    posted_.notify_all();
}

void ManualMainExecutor::postAfter(std::chrono::milliseconds delay, Job job) {
    const auto due = clock_.monotonicNow() + std::max(delay, std::chrono::milliseconds::zero());
    std::unique_lock lock(mutex_);
    if (closing_) {
        lock.unlock();
        job = nullptr;
        return;
    }
    delayed_.emplace(std::pair{due, nextSequence_++}, std::move(job));
    posted_.notify_all();
}

bool ManualMainExecutor::isCurrent() const {
    return std::this_thread::get_id() == mainThread_;
}

void ManualMainExecutor::assertDriver() const {
    assert(isCurrent() && "a ManualMainExecutor is driven only by the thread that created it");
}

bool ManualMainExecutor::takeNextJob(Job& job) {
    const auto now = clock_.monotonicNow();
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) {
        job = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    if (!delayed_.empty() && delayed_.begin()->first.first <= now) {
        job = std::move(delayed_.begin()->second);
        delayed_.erase(delayed_.begin());
        return true;
    }
    return false;
}

std::size_t ManualMainExecutor::runUntilIdle() {
    assertDriver();
    std::size_t count = 0;
    Job job;
    while (takeNextJob(job)) {
        // Moved out first so the job's captures are released even if it throws.
        Job running = std::move(job);
        job = nullptr;
        ++count;
        running();
    }
    return count;
}

std::size_t ManualMainExecutor::advance(std::chrono::milliseconds duration) {
    assertDriver();
    const auto target =
        clock_.monotonicNow() + std::max(duration, std::chrono::milliseconds::zero());
    std::size_t count = runUntilIdle();
    for (;;) {
        Clock::Instant nextDue;
        {
            std::lock_guard lock(mutex_);
            if (delayed_.empty() || delayed_.begin()->first.first > target)
                break;
            nextDue = delayed_.begin()->first.first;
        }
        clock_.advanceTo(nextDue);
        count += runUntilIdle();
    }
    clock_.advanceTo(target);
    return count + runUntilIdle();
}

bool ManualMainExecutor::runUntil(const std::function<bool()>& done,
                                  std::chrono::milliseconds timeout) {
    assertDriver();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runUntilIdle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A worker may make `done()` true without posting (it just finishes), so the wait is cut
        // into short slices that re-check it.
        const auto now = clock_.monotonicNow();
        std::unique_lock lock(mutex_);
        const auto somethingToRun = [&] {
            return !ready_.empty() || (!delayed_.empty() && delayed_.begin()->first.first <= now);
        };
        posted_.wait_for(lock, std::chrono::milliseconds(1), somethingToRun);
    }
}

std::size_t ManualMainExecutor::pendingCount() const {
    std::lock_guard lock(mutex_);
    return ready_.size() + delayed_.size();
}

bool ManualMainExecutor::waitForPending(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout,
                            [&] { return ready_.size() + delayed_.size() >= count; });
}

}  // namespace velnor
