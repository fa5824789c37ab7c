#pragma once

// What every store is built from: collaborators it shares with its workers, and the way those
// workers get back to the main thread.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/platform/concurrency/main_executor.h"

namespace velnor {

// A collaborator a store hands to its background work: owned jointly, so a worker that outlives
// the store keeps it alive, and never null (refused where it is made).
template <typename T>
class Shared {
  public:
    template <typename U>
    requires std::is_convertible_v<U*, T*> Shared(
        std::shared_ptr<U> pointer)  // NOLINT: converts implicitly, like the pointer it holds
        : pointer_(std::move(pointer)) {
        if (!pointer_)
            throw std::invalid_argument("a store dependency must not be null");
    }

    T& operator*() const noexcept { return *pointer_; }
    T* operator->() const noexcept { return pointer_.get(); }
    const std::shared_ptr<T>& pointer() const noexcept { return pointer_; }

  private:
    std::shared_ptr<T> pointer_;
};

// A store's workers post their results through this, never through the executor directly. The
// store closes it when it is destroyed: a worker that runs on touches neither the store nor the
// executor, and its late result is dropped.
class StoreMainHop {
  public:
    explicit StoreMainHop(MainExecutor& executor) : executor_(&executor) {}

    // Posts `job` to the main thread; false (the job dropped) once the store is gone.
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

// Owned by a store: opened with it, closed when it goes.
class StoreMainHopHandle {
  public:
    explicit StoreMainHopHandle(MainExecutor& executor)
        : hop_(std::make_shared<StoreMainHop>(executor)) {}
    StoreMainHopHandle(const StoreMainHopHandle&) = delete;
    StoreMainHopHandle& operator=(const StoreMainHopHandle&) = delete;
    ~StoreMainHopHandle() { hop_->close(); }

    const std::shared_ptr<StoreMainHop>& get() const { return hop_; }

  private:
    std::shared_ptr<StoreMainHop> hop_;
};

}  // namespace velnor
