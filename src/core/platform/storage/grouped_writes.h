#pragma once

// The writes of one file made one at a time, by a thread of its own, with every change that
// arrives while a write is in flight folded into the next one, which begins as soon as that one
// ends. Each change is kept in memory first; its caller then waits until a write that began
// after the change has finished, so no caller goes on before its change is on disk, and a burst
// of changes costs two writes instead of one each. A caller that changed two files waits for
// both writes at once instead of one after the other.
//
// Used under the mutex that guards the state being written: `changed` and `wait` take it held.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace velnor {

class GroupedWriter {
  public:
    // `write(lock)` takes every change noted so far, with `lock` (on the owner's `mutex`) held;
    // it lets go of the lock while it writes and holds it again on return. It reports its own
    // failures (logged, as a single write would be); an exception it lets out counts as a failed
    // write.
    using Write = std::function<void(std::unique_lock<std::mutex>& lock)>;

    GroupedWriter(std::mutex& mutex, Write write)
        : mutex_(mutex),
          write_(std::move(write)),
          waker_([this] { wakeWaiters(); }),
          writer_([this] { run(); }) {}
    ~GroupedWriter() { stop(); }
    GroupedWriter(const GroupedWriter&) = delete;
    GroupedWriter& operator=(const GroupedWriter&) = delete;

    // Notes one change (the caller holds the owner's mutex) and returns its ticket.
    std::uint64_t changed() {
        ++changes_;
        if (!writing_)
            changed_.notify_one();
        return changes_;
    }

    // Returns, with `lock` held as on entry, once a write that holds change `ticket` has
    // finished. Once the writer has stopped, the caller writes what waits itself.
    void wait(std::unique_lock<std::mutex>& lock, std::uint64_t ticket) {
        while (written_ < ticket) {
            if (stopped_ && !writing_) {
                writeOnce(lock);
                continue;
            }
            // The write in flight holds the change if it took it; otherwise the next one does.
            const std::uint64_t write = writing_ && ticket <= inFlight_ ? begun_ : begun_ + 1;
            finished_[write % 2].wait(lock);
        }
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
        finished_[0].notify_all();
        finished_[1].notify_all();
        wake_.notify_all();
        waker_.join();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return changes_ > written_ || stopping_; });
            if (changes_ == written_)
                return;
            writeOnce(lock);
        }
    }

    void writeOnce(std::unique_lock<std::mutex>& lock) {
        writing_ = true;
        inFlight_ = changes_;
        const std::uint64_t write = ++begun_;
        try {
            write_(lock);
        } catch (...) {
            // Already reported by the write, or an allocation failed: the waiters go on as
            // after a failed write.
        }
        if (!lock.owns_lock())
            lock.lock();
        written_ = inFlight_;
        writing_ = false;
        finishedWrites_ = write;
        if (stopped_) {
            finished_[write % 2].notify_all();
        } else {
            // Waking every waiter costs a while; the next write need not wait for it.
            wake_.notify_one();
        }
    }

    // Wakes the callers whose write has finished, and only them.
    void wakeWaiters() {
        std::unique_lock lock(mutex_);
        std::uint64_t woken = 0;
        for (;;) {
            wake_.wait(lock, [&] { return finishedWrites_ > woken || stopped_; });
            if (finishedWrites_ == woken)
                return;
            const std::uint64_t from = woken;
            woken = finishedWrites_;
            lock.unlock();
            if (woken - from > 1)
                finished_[(woken + 1) % 2].notify_all();
            finished_[woken % 2].notify_all();
            lock.lock();
        }
    }

    std::mutex& mutex_;
    Write write_;
    // Under `mutex_`: the changes noted and written, the writes begun and finished, and the
    // newest change the write in flight holds. A caller waits on the condition of the write
    // that holds its change, so the end of one write wakes only those it wrote.
    std::condition_variable changed_;
    std::condition_variable wake_;
    std::condition_variable finished_[2];
    std::uint64_t changes_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t inFlight_ = 0;
    std::uint64_t begun_ = 0;
    std::uint64_t finishedWrites_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    bool stopped_ = false;
    // Last: they run as soon as they are made.
    std::thread waker_;
    std::thread writer_;
};

}  // namespace velnor
