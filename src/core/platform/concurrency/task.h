#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "core/foundation/error.h"
#include "core/platform/concurrency/result_slot.h"
#include "core/platform/concurrency/worker_thread.h"

namespace velnor {

namespace detail {

// A callable running on its own worker, and the outcome it left.
template <typename T>
class TaskCore {
  public:
    template <typename F>
    explicit TaskCore(F&& fn) : state_(std::make_shared<State>()) {
        worker_ =
            WorkerThread([state = state_, fn = std::forward<F>(fn)](std::stop_token stop) mutable {
                ResultSlot<T> outcome;
                {
                    // The callable and its captures are gone before anyone sees the task finished,
                    // so a waiter never races their destruction.
                    auto body = std::move(fn);
                    outcome.capture([&]() -> T { return body(stop); });
                }
                {
                    std::lock_guard lock(state->mutex);
                    state->outcome = std::move(outcome);
                    state->finished = true;
                }
                state->changed.notify_all();
            });
    }

    void cancel() noexcept { worker_.requestStop(); }
    bool isCancelled() const noexcept { return worker_.stopToken().stop_requested(); }

    bool isFinished() const {
        std::lock_guard lock(state_->mutex);
        return state_->finished;
    }

    void wait() const {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->finished; });
    }

    // Waits until the task finishes or `stop` is requested (then throws CancelledError); the task
    // itself runs on.
    void wait(std::stop_token stop) const {
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait(lock, stop, [&] { return state_->finished; })) {
            throw CancelledError();
        }
    }

    T take() {
        wait();
        std::lock_guard lock(state_->mutex);
        return state_->outcome.take();
    }
    T take(std::stop_token stop) {
        wait(std::move(stop));
        std::lock_guard lock(state_->mutex);
        return state_->outcome.take();
    }
    T copy() const {
        wait();
        std::lock_guard lock(state_->mutex);
        return state_->outcome.copy();
    }
    T copy(std::stop_token stop) const {
        wait(std::move(stop));
        std::lock_guard lock(state_->mutex);
        return state_->outcome.copy();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool finished = false;
        ResultSlot<T> outcome;
    };

    std::shared_ptr<State> state_;
    WorkerThread worker_;  // last: stopped and joined first
};

}  // namespace detail

// Background work: starts `fn(std::stop_token) -> T` on a worker thread of its own. cancel()
// requests the stop token; get() waits and returns the result or rethrows what `fn` threw.
// Destroying (or assigning over) a Task requests stop and waits for the worker to end, so the work
// must observe its stop token; when it is released on its own worker it lets the worker run out.
// Move-only; an empty (default-constructed or moved-from) Task may only be assigned or destroyed.
template <typename T>
class Task {
  public:
    Task() = default;

    template <typename F>
    requires std::is_invocable_r_v < T, std::decay_t<F>
    &, std::stop_token > explicit Task(F&& fn)
        : core_(std::make_unique<detail::TaskCore<T>>(std::forward<F>(fn))) {}

    bool isValid() const { return core_ != nullptr; }

    void cancel() noexcept { core_->cancel(); }
    bool isCancelled() const noexcept { return core_->isCancelled(); }
    bool isFinished() const { return core_->isFinished(); }

    void wait() const { core_->wait(); }
    // Stops waiting (CancelledError) when `stop` is requested; the task is not cancelled.
    void wait(std::stop_token stop) const { core_->wait(std::move(stop)); }

    // The result, moved out: call it once.
    T get() { return core_->take(); }
    T get(std::stop_token stop) { return core_->take(std::move(stop)); }

  private:
    std::unique_ptr<detail::TaskCore<T>> core_;
};

template <typename F>
Task(F) -> Task<std::invoke_result_t<F&, std::stop_token>>;

}  // namespace velnor
