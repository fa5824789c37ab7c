#pragma once

#include <thread>
#include <utility>

namespace velnor::detail {

// A std::jthread whose owner may be released on the worker itself. Background work often holds
// the last reference to its owner (a store locked through a weak pointer); when that reference
// drops on the worker, joining would be a self-join, so the thread is detached instead. Its
// closure keeps alive whatever it still needs.
class WorkerThread {
  public:
    WorkerThread() = default;

    template <typename F>
    explicit WorkerThread(F&& body) : thread_(std::forward<F>(body)) {}

    WorkerThread(WorkerThread&& other) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept {
        if (this != &other) {
            stopAndJoin();
            thread_ = std::move(other.thread_);
        }
        return *this;
    }
    ~WorkerThread() { stopAndJoin(); }

    bool requestStop() noexcept { return thread_.request_stop(); }
    std::stop_token stopToken() const noexcept { return thread_.get_stop_token(); }

  private:
    void stopAndJoin() noexcept {
        if (!thread_.joinable())
            return;
        thread_.request_stop();
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    std::jthread thread_;
};

}  // namespace velnor::detail
