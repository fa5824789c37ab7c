#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace velnor {

// The one thread on which all store state lives. The application implements it on the Qt event
// loop; tests use ManualMainExecutor with virtual time.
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
    // rethrows its exception). Called on the main thread, runs `fn` inline. Never call it from the
    // main thread while holding a lock a main-thread job needs.
    template <typename F>
    auto run(F&& fn) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if (isCurrent()) return std::forward<F>(fn)();
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
        auto future = task->get_future();
        post([task] { (*task)(); });
        return future.get();
    }
};

}  // namespace velnor
