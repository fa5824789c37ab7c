#pragma once

// The writes of one file made one at a time, by a thread of its own, with every change that
// arrives while a write is in flight folded into the next one, which begins as soon as that one
// ends. Each change is kept in memory first; its caller then waits until the write that took
// the change has finished, so no caller goes on before its change is on disk, and a burst of
// changes costs two writes instead of one each. A caller that changed two files waits for both
// writes at once instead of one after the other. Every caller of a write that failed learns it;
// whether what that write took is kept for the next one is the owner's business.
//
// Used under the mutex that guards the state being written: `changed` and `wait` take it held.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/platform/concurrency/disk_wait.h"

namespace velnor {

class GroupedWriter {
  public:
    // `write(lock)` takes every change noted so far, with `lock` (on the owner's `mutex`) held;
    // it lets go of the lock while it writes and holds it again on return, and answers whether
    // the disk holds what it took. It reports its own failures (logged, as a single write would
    // be); an exception it lets out counts as a failed write.
    using Write = std::function<bool(std::unique_lock<std::mutex>& lock)>;

    // The changes one write takes, and how it went.
    struct Group {
        std::condition_variable finished;
        bool done = false;
        bool written = false;
    };
    using Ticket = std::shared_ptr<Group>;

    GroupedWriter(std::mutex& mutex, Write write)
        : mutex_(mutex),
          write_(std::move(write)),
          waker_([this] { wakeWaiters(); }),
          writer_([this] { run(); }) {}
    ~GroupedWriter() { stop(); }
    GroupedWriter(const GroupedWriter&) = delete;
    GroupedWriter& operator=(const GroupedWriter&) = delete;

    // Notes one change (the caller holds the owner's mutex) and returns its ticket: the group
    // the next write to begin takes.
    Ticket changed() {
        if (!next_)
            next_ = std::make_shared<Group>();
        if (!writing_)
            changed_.notify_one();
        return next_;
    }

    // Returns, with `lock` held as on entry, once the write that took change `ticket` has
    // finished: true when it is on disk. Once the writer has stopped, the caller writes what
    // waits itself. A wait is a DiskWait of the calling thread, marked with `lock` let go.
    bool wait(std::unique_lock<std::mutex>& lock, const Ticket& ticket) {
        if (ticket->done)
            return ticket->written;
        lock.unlock();
        {
            const DiskWait waiting;
            lock.lock();
            while (!ticket->done) {
                if (stopped_ && !writing_) {
                    writeOnce(lock);
                    continue;
                }
                ticket->finished.wait(lock);
            }
            lock.unlock();
        }
        lock.lock();
        return ticket->written;
    }

    // Writes what waits, then ends the threads. Called without the owner's mutex held.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            stopping_ = true;
        }
        changed_.notify_all();
        writer_.join();
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        // A change noted after the writer ended is written by the caller waiting for it.
        wake_.notify_all();
        waker_.join();
        std::lock_guard lock(mutex_);
        if (next_)
            next_->finished.notify_all();
        for (const auto& group : finished_)
            group->finished.notify_all();
        finished_.clear();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return next_ || stopping_; });
            if (!next_)
                return;
            writeOnce(lock);
        }
    }

    void writeOnce(std::unique_lock<std::mutex>& lock) {
        writing_ = true;
        // Changes noted from here on go to the next write.
        const Ticket group = std::exchange(next_, nullptr);
        bool written = false;
        try {
            written = write_(lock);
        } catch (...) {
            // Already reported by the write, or an allocation failed: a failed write.
        }
        if (!lock.owns_lock())
            lock.lock();
        writing_ = false;
        if (!group)
            return;
        group->done = true;
        group->written = written;
        if (stopped_) {
            group->finished.notify_all();
        } else {
            // Waking every waiter costs a while; the next write need not wait for it.
            finished_.push_back(group);
            wake_.notify_one();
        }
    }

    // Wakes the callers whose write has finished, and only them.
    void wakeWaiters() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !finished_.empty() || stopped_; });
            if (finished_.empty())
                return;
            auto groups = std::exchange(finished_, {});
            lock.unlock();
            for (const auto& group : groups)
                group->finished.notify_all();
            lock.lock();
        }
    }

    std::mutex& mutex_;
    Write write_;
    // Under `mutex_`: the group of the changes noted since the last write began, the groups
    // whose waiters are still to be woken, and the writer's state. A caller waits on its own
    // group's condition, so the end of one write wakes only those it wrote.
    std::condition_variable changed_;
    std::condition_variable wake_;
    Ticket next_;
    std::deque<Ticket> finished_;
    bool writing_ = false;
    bool stopping_ = false;
    bool stopped_ = false;
    // Last: they run as soon as they are made.
    std::thread waker_;
    std::thread writer_;
};

}  // namespace velnor
