#pragma once

// Large writes sent to the device a piece at a time as they are written, instead of all at the
// sync that ends them: a sync of a small file made meanwhile (a journal's line) then waits behind
// one piece at most, not behind tens of megabytes. What is durable, and when, is unchanged: only
// the sync that follows makes anything durable.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string_view>

#include "core/platform/concurrency/clock.h"
#include "core/platform/storage/file_system.h"

namespace velnor {

inline constexpr std::size_t kWritePieceBytes = std::size_t{256} << 10;

// Writes all of `bytes` at `offset` of `fd` as writeAllAt does; when they are more than one
// piece, each piece is sent to the device (FileSystem::writeBack) before the next is written,
// and on a thread with PacedWrites in force the thread rests after each. Throws FileError(write)
// naming `path` and the failed step, a failed write-back too (its error would not be reported
// again by the sync).
void writeInPieces(int fd, std::uint64_t offset, std::string_view bytes,
                   const std::filesystem::path& path, FileSystem& fileSystem);

// While one lives, the pieces its thread writes (writeInPieces, and through it
// writeFileAtomically) are each followed by a rest as long as the piece took to reach the
// device: a background job's large writes take about half of what the device can do, whatever
// that is at the moment, and leave the rest to the syncs that callers wait for. Rests end, and
// no more are taken, once `stop` is requested. One per thread at a time.
class PacedWrites {
  public:
    PacedWrites(Clock& clock, Sleeper& sleeper, std::stop_token stop);
    ~PacedWrites();
    PacedWrites(const PacedWrites&) = delete;
    PacedWrites& operator=(const PacedWrites&) = delete;

    // The one in force on this thread, if any.
    static PacedWrites* current();
    Clock& clock() { return clock_; }
    // Rests as long as a piece took from `began` to now (rests under a millisecond add up).
    void restAfter(Clock::Instant began);

  private:
    Clock& clock_;
    Sleeper& sleeper_;
    std::stop_token stop_;
    std::chrono::microseconds owed_{0};
    PacedWrites* outer_;
};

}  // namespace velnor
