#pragma once

// Background work of the workspace store that never makes the store wait.
//
// A StoreTask runs its work on a Task's worker. When the store lets go of a task that still works
// (a superseded reply, the store's own destruction) it asks for the stop and returns; the worker
// runs out by itself and the process joins it.
//
// StoreHop is how a worker reaches the main thread: it posts (never waits) and, once the store has
// closed it, posts nothing at all, so a late worker never touches an executor its store no longer
// vouches for.

#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/stores/store_support.h"

namespace velnor {

// The store's hop to the main thread and its share of it: the one every store uses.
using StoreHop = StoreMainHop;
using StoreHopLease = StoreMainHopHandle;

// A store's handle on one piece of background work. Letting go of it (destruction, assignment
// over it) asks the work to stop and returns at once; the process joins the worker when it ends
// (see Task), so nothing here waits on a busy worker and no worker is ever unaccounted for.
class StoreTask {
  public:
    StoreTask() = default;

    // Starts `work(stop)` on a worker of its own.
    template <typename Work>
    static StoreTask start(Work work) {
        StoreTask task;
        task.task_ =
            Task<void>([work = std::move(work)](std::stop_token stop) mutable { work(stop); });
        return task;
    }

    StoreTask(StoreTask&&) noexcept = default;
    StoreTask& operator=(StoreTask&& other) noexcept {
        if (this != &other) {
            cancel();
            task_ = std::move(other.task_);
        }
        return *this;
    }
    StoreTask(const StoreTask&) = delete;
    StoreTask& operator=(const StoreTask&) = delete;
    ~StoreTask() { cancel(); }

    bool isValid() const { return task_.isValid(); }
    void cancel() noexcept {
        if (task_.isValid())
            task_.cancel();
    }

  private:
    Task<void> task_;
};

}  // namespace velnor
