#pragma once

// The writes of one file made one at a time, with every change that arrives while a write is in
// flight folded into the next one. Each change is kept in memory first; its caller then waits
// until a write that began after the change has finished, so no caller goes on before its change
// is on disk, and a burst of changes costs two writes instead of one each.
//
// Used under the mutex that guards the state being written: `changed` and `settle` take it held.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velnor {

class GroupedWrites {
  public:
    // Notes one change of the state (the caller holds the state's lock) and returns its ticket.
    std::uint64_t changed() { return ++changes_; }

    // Returns once a write that holds change `ticket` has finished, whether it succeeded or
    // failed (a failed write is logged by its writer, as a single write would be). A caller
    // that finds no write in flight makes the next one: `snapshot()` runs with `lock` held and
    // gives the bytes of the whole state, `write(bytes)` runs without it. `lock` is held again on
    // return. An exception of `snapshot` or `write` reaches the caller that made the write; the
    // others make the write themselves.
    template <typename Snapshot, typename Write>
    void settle(std::unique_lock<std::mutex>& lock, std::uint64_t ticket, Snapshot&& snapshot,
                Write&& write) {
        while (written_ < ticket) {
            if (writing_) {
                finished_.wait(lock);
                continue;
            }
            writing_ = true;
            const std::uint64_t upTo = changes_;
            try {
                auto bytes = snapshot();
                lock.unlock();
                write(bytes);
                lock.lock();
            } catch (...) {
                if (!lock.owns_lock())
                    lock.lock();
                writing_ = false;
                finished_.notify_all();
                throw;
            }
            written_ = upTo;
            writing_ = false;
            finished_.notify_all();
        }
    }

  private:
    std::condition_variable finished_;
    std::uint64_t changes_ = 0;
    std::uint64_t written_ = 0;
    bool writing_ = false;
};

}  // namespace velnor
