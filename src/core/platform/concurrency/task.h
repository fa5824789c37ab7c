#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/foundation/error.h"
#include "core/platform/concurrency/result_slot.h"

namespace velnor {

namespace detail {

// Owns the threads of abandoned tasks until they end. A released Task hands its worker over and
// returns at once; one reaper thread joins the workers in turn, so no thread is left detached and
// nothing waits on a worker but the reaper, process exit and an explicit joinAll().
class WorkerJoiner {
  public:
    // The process's joiner is never freed: a task released during static destruction, or on a
    // worker still ending then, would otherwise write into a freed list. At exit it joins every
    // worker adopted so far; a thread handed over after that is let go to end on its own.
    static WorkerJoiner& process() {
        static WorkerJoiner* const joiner = new WorkerJoiner;
        static const CloseAtExit closer{*joiner};
        return *joiner;
    }

    WorkerJoiner() = default;
    WorkerJoiner(const WorkerJoiner&) = delete;
    WorkerJoiner& operator=(const WorkerJoiner&) = delete;
    ~WorkerJoiner() { close(); }

    // Waits for every adopted worker, and for any they adopt while ending. Later adoptions detach
    // their thread.
    void close() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            if (!reaper_.joinable())
                closed_ = true;  // else the reaper closes once it has joined the last worker
        }
        changed_.notify_all();
        std::lock_guard closing(closeMutex_);
        if (reaper_.joinable())
            reaper_.join();
    }

    // Requests stop (unless told to let it run to its end) and takes the thread over. Callable
    // from any thread, the worker's own too.
    void adopt(std::jthread thread, bool requestStop = true) {
        if (!thread.joinable())
            return;
        if (requestStop)
            thread.request_stop();
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                thread.detach();
                return;
            }
            pending_.push_back(std::move(thread));
            if (!reaper_.joinable())
                reaper_ = std::thread([this] { reap(); });
        }
        changed_.notify_all();
    }

    // Asks every worker adopted so far, the one being joined too, to stop: for the end of the
    // application, where work let run on past its owner must not hold up the quit.
    void stopAll() {
        std::lock_guard lock(mutex_);
        for (auto& thread : pending_)
            thread.request_stop();
        joiningStop_.request_stop();
    }

    // Blocks until every worker adopted so far (and any they adopt while ending) has ended. For
    // process exit and tests; never from a worker, never from the main thread of a running app.
    void joinAll() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return pending_.empty() && joining_ == 0; });
    }

  private:
    struct CloseAtExit {
        WorkerJoiner& joiner;
        ~CloseAtExit() { joiner.close(); }
    };

    void reap() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) {
                // Decided under the lock, so no adoption can slip in between and be left unjoined.
                closed_ = true;
                return;
            }
            std::jthread thread = std::move(pending_.front());
            pending_.pop_front();
            joiningStop_ = thread.get_stop_source();
            ++joining_;
            lock.unlock();
            thread.join();
            lock.lock();
            joiningStop_ = std::stop_source(std::nostopstate);
            --joining_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::jthread> pending_;
    std::size_t joining_ = 0;
    std::stop_source joiningStop_{std::nostopstate};
    bool stopping_ = false;
    bool closed_ = false;
    std::mutex closeMutex_;  // close() may run twice (at exit, then from a destructor)
    std::thread reaper_;
};

// A callable running on its own worker, and the outcome it left. The worker holds the shared
// state and the callable's captures, so releasing the core never waits for it.
template <typename T>
class TaskCore {
  public:
    template <typename F>
    explicit TaskCore(F&& fn) : state_(std::make_shared<State>()) {
        thread_ =
            std::jthread([state = state_, fn = std::forward<F>(fn)](std::stop_token stop) mutable {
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
        stop_ = thread_.get_stop_source();
    }

    TaskCore(const TaskCore&) = delete;
    TaskCore& operator=(const TaskCore&) = delete;
    // Requests stop and hands the worker to the process's joiner: never blocks. An outcome already
    // there is released here, on the thread of its last reader, never on the worker
    // (ThreadSanitizer cannot see the uninstrumented reference count of std::exception_ptr).
    ~TaskCore() {
        ResultSlot<T> unread;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finished)
                unread = std::move(state_->outcome);
        }
        WorkerJoiner::process().adopt(std::move(thread_), stopOnRelease_);
    }

    void letRunOn() noexcept { stopOnRelease_ = false; }
    void cancel() noexcept { stop_.request_stop(); }
    bool isCancelled() const noexcept { return stop_.stop_requested(); }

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
    std::jthread thread_;
    std::stop_source stop_;
    bool stopOnRelease_ = true;
};

}  // namespace detail

// Waits for every worker whose Task was released while it still ran. Only process exit (after the
// stores are gone, before the services they used) and tests call it.
inline void joinAbandonedWorkers() {
    detail::WorkerJoiner::process().joinAll();
}

// Asks every worker handed to the process, those let run on included, to stop: the application is
// ending, as the end of the process would end them.
inline void stopAbandonedWorkers() {
    detail::WorkerJoiner::process().stopAll();
}

// Background work: starts `fn(std::stop_token) -> T` on a worker thread of its own. cancel()
// requests the stop token; get() waits and returns the result or rethrows what `fn` threw.
// Destroying (or assigning over) a Task requests stop and returns at once: the worker runs out on
// its own, keeping alive only what its callable owns, and is joined by the process. Work that
// captures anything by reference must therefore be waited for (wait()) before that goes away.
// Move-only; an empty (default-constructed or moved-from) Task may only be assigned, released or
// destroyed.
template <typename T>
class Task {
  public:
    Task() = default;

    template <typename F>
    requires std::is_invocable_r_v < T, std::decay_t<F>
    &, std::stop_token > explicit Task(F&& fn)
        : core_(std::make_unique<detail::TaskCore<T>>(std::forward<F>(fn))) {}

    bool isValid() const { return core_ != nullptr; }

    // Lets the task go without asking it to stop: the worker runs to its end, keeping alive only
    // what its callable owns, and is joined by the process. The Task is empty afterwards.
    void release() noexcept {
        if (!core_)
            return;
        core_->letRunOn();
        core_.reset();
    }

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
