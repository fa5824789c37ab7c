#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "core/foundation/error.h"
#include "core/platform/concurrency/result_slot.h"

namespace velnor {

namespace detail {

// The meeting point of a worker waiting in MainExecutor::run and the job it posted.
template <typename R>
struct MainCall {
    std::mutex mutex;
    std::condition_variable_any changed;
    ResultSlot<R> result;
    bool abandoned = false;  // the worker stopped waiting: the work is skipped if not yet begun
};

// The posted job. If the executor drops it unrun (it is being torn down), the waiting worker is
// answered with CancelledError instead of waiting forever.
template <typename R, typename F>
class MainCallJob {
  public:
    MainCallJob(std::shared_ptr<MainCall<R>> call, F fn)
        : call_(std::move(call)), fn_(std::move(fn)) {}
    MainCallJob(const MainCallJob&) = delete;
    MainCallJob& operator=(const MainCallJob&) = delete;
    ~MainCallJob() {
        if (!ran_)
            complete([](ResultSlot<R>& slot) {
                slot.setError(std::make_exception_ptr(CancelledError()));
            });
    }

    void operator()() {
        ran_ = true;
        {
            std::lock_guard lock(call_->mutex);
            if (call_->abandoned)
                return;
        }
        ResultSlot<R> outcome;
        outcome.capture(fn_);
        complete([&](ResultSlot<R>& slot) { slot = std::move(outcome); });
    }

  private:
    template <typename Fill>
    void complete(Fill&& fill) {
        {
            std::lock_guard lock(call_->mutex);
            fill(call_->result);
        }
        call_->changed.notify_all();
    }

    std::shared_ptr<MainCall<R>> call_;
    F fn_;
    bool ran_ = false;
};

}  // namespace detail

// The one thread on which all store state lives. The application implements it on the Qt event
// loop; tests use ManualMainExecutor with virtual time. post and postAfter may be called from any
// thread.
class MainExecutor {
  public:
    using Job = std::function<void()>;

    virtual ~MainExecutor() = default;

    // Runs `job` on the main thread, after every job posted before it.
    virtual void post(Job job) = 0;
    // Runs `job` on the main thread once `delay` has passed on the executor's clock.
    virtual void postAfter(std::chrono::milliseconds delay, Job job) = 0;
    // True when called on the main thread.
    virtual bool isCurrent() const = 0;

    // Called from a worker: hops onto the main thread, runs `fn` there and returns its result (or
    // rethrows its exception). Called on the main thread, runs `fn` inline.
    //
    // When `stop` is requested while waiting, throws CancelledError at once and `fn` is skipped if
    // it has not begun. Workers owned by a Task should pass their token: the Task's owner may be
    // joining the worker on the main thread, and a hop that cannot be cancelled would deadlock.
    // If the executor is torn down with the hop still queued, throws CancelledError.
    template <typename F>
    auto run(std::stop_token stop, F&& fn) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (stop.stop_requested())
            throw CancelledError();
        if (isCurrent())
            return fn();
        auto call = std::make_shared<detail::MainCall<R>>();
        auto job =
            std::make_shared<detail::MainCallJob<R, std::decay_t<F>>>(call, std::forward<F>(fn));
        // The queue holds the only reference: `fn` and its captures are released on the main
        // thread, where they belong, or answered with CancelledError if dropped unrun.
        post([job = std::move(job)] { (*job)(); });
        std::unique_lock lock(call->mutex);
        if (!call->changed.wait(lock, stop, [&] { return call->result.isSet(); })) {
            call->abandoned = true;
            throw CancelledError();
        }
        return call->result.take();
    }

    template <typename F>
    auto run(F&& fn) -> std::invoke_result_t<F&> {
        return run(std::stop_token{}, std::forward<F>(fn));
    }
};

}  // namespace velnor
