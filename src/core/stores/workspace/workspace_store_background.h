#pragma once

// Background work of the workspace store that never makes the store wait.
//
// A StoreTask runs its work on a Task's worker. The work owns the Task's holder while it runs, so
// when the store lets go of a task that still works (a superseded reply, the store's own
// destruction) the holder is released on the worker and the worker runs out by itself: the store
// asks for the stop and never joins a worker that is still busy.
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

namespace velnor {

class StoreHop {
  public:
    explicit StoreHop(MainExecutor& executor) : executor_(&executor) {}

    // Posts `job` to the main thread unless the hop was closed; returns whether it did.
    bool post(MainExecutor::Job job) {
        std::lock_guard lock(mutex_);
        if (!executor_)
            return false;
        executor_->post(std::move(job));
        return true;
    }
    void close() {
        std::lock_guard lock(mutex_);
        executor_ = nullptr;
    }

  private:
    std::mutex mutex_;
    MainExecutor* executor_;
};

// The store's share of a hop: closes it when the store goes.
class StoreHopLease {
  public:
    explicit StoreHopLease(MainExecutor& executor) : hop_(std::make_shared<StoreHop>(executor)) {}
    StoreHopLease(const StoreHopLease&) = delete;
    StoreHopLease& operator=(const StoreHopLease&) = delete;
    ~StoreHopLease() { hop_->close(); }

    const std::shared_ptr<StoreHop>& hop() const { return hop_; }

  private:
    std::shared_ptr<StoreHop> hop_;
};

class StoreTask {
  public:
    StoreTask() = default;

    // Starts `work(stop)` on a worker of its own.
    template <typename Work>
    static StoreTask start(Work work) {
        StoreTask task;
        task.holder_ = std::make_shared<Holder>();
        // The worker keeps the holder (and so its own Task) until its work has ended.
        task.holder_->task = Task<void>(
            [holder = task.holder_, work = std::move(work)](std::stop_token stop) mutable {
                auto keep = std::move(holder);
                work(stop);
            });
        return task;
    }

    StoreTask(StoreTask&&) noexcept = default;
    StoreTask& operator=(StoreTask&& other) noexcept {
        if (this != &other) {
            cancel();
            holder_ = std::move(other.holder_);
        }
        return *this;
    }
    StoreTask(const StoreTask&) = delete;
    StoreTask& operator=(const StoreTask&) = delete;
    ~StoreTask() { cancel(); }

    bool isValid() const { return holder_ != nullptr; }
    void cancel() noexcept {
        if (holder_ && holder_->task.isValid())
            holder_->task.cancel();
    }

  private:
    struct Holder {
        Task<void> task;
    };
    std::shared_ptr<Holder> holder_;
};

}  // namespace velnor
