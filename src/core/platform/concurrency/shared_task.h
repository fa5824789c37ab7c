#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "core/platform/concurrency/task.h"

namespace velnor {

// A Task many callers can join: copies share one worker and one outcome. Every copy's get()
// returns a copy of the result or rethrows the same exception. The work is cancelled by cancel()
// on any copy, or when the last copy is released (which returns at once, as a Task does). A caller
// that stops caring passes its own token to wait()/get(): it stops waiting without cancelling the
// work for the others.
template <typename T>
class SharedTask {
  public:
    SharedTask() = default;

    template <typename F>
    requires std::is_invocable_r_v < T, std::decay_t<F>
    &, std::stop_token > explicit SharedTask(F&& fn)
        : core_(std::make_shared<detail::TaskCore<T>>(std::forward<F>(fn))) {}

    bool isValid() const { return core_ != nullptr; }

    void cancel() noexcept { core_->cancel(); }
    bool isCancelled() const noexcept { return core_->isCancelled(); }
    bool isFinished() const { return core_->isFinished(); }

    void wait() const { core_->wait(); }
    void wait(std::stop_token stop) const { core_->wait(std::move(stop)); }

    T get() const { return core_->copy(); }
    T get(std::stop_token stop) const { return core_->copy(std::move(stop)); }

    // True when both handles join the same work.
    bool operator==(const SharedTask& other) const { return core_ == other.core_; }

  private:
    std::shared_ptr<detail::TaskCore<T>> core_;
};

template <typename F>
SharedTask(F) -> SharedTask<std::invoke_result_t<F&, std::stop_token>>;

// "One shared run for any number of concurrent callers": join() returns the work in flight, or
// starts it when none is (the first run, or the previous one has finished). Thread-safe.
template <typename T>
class SingleFlight {
  public:
    template <typename F>
    SharedTask<T> join(F&& fn) {
        SharedTask<T> previous;  // released after the lock
        std::lock_guard lock(mutex_);
        if (!current_.isValid() || current_.isFinished() || current_.isCancelled()) {
            previous = std::exchange(current_, SharedTask<T>(std::forward<F>(fn)));
        }
        return current_;
    }

    // Cancels the work in flight, if any; the next join() starts afresh.
    void cancel() {
        SharedTask<T> previous;
        {
            std::lock_guard lock(mutex_);
            previous = std::exchange(current_, SharedTask<T>());
        }
        if (previous.isValid())
            previous.cancel();
    }

  private:
    std::mutex mutex_;
    SharedTask<T> current_;
};

}  // namespace velnor
