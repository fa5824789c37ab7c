/*
 * Splits a large positioned write into pieces and has each written back before the next, resting
 * in between when the calling thread has a PacedWrites in force. That object is found through a
 * thread-local pointer, which its constructor sets and its destructor puts back. It must therefore
 * be destroyed on the thread that made it, the newest first.
 */
#include "core/platform/storage/piece_writes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/foundation/error.h"
#include "core/platform/storage/atomic_file.h"

namespace velnor {

namespace {

thread_local PacedWrites* pacedWrites = nullptr;

}  // namespace

void writeInPieces(int fd, std::uint64_t offset, std::string_view bytes,
                   const std::filesystem::path& path, FileSystem& fileSystem) {
    if (bytes.size() <= kWritePieceBytes) {
        writeAllAt(fd, offset, bytes, path, fileSystem);
        return;
    }
    PacedWrites* paced = PacedWrites::current();
    for (std::size_t at = 0; at < bytes.size(); at += kWritePieceBytes) {
        // substr clamps the last piece: 600 KiB go out as 256, 256 and 88.
        const auto piece = bytes.substr(at, kWritePieceBytes);
        const auto began = paced ? paced->clock().monotonicNow() : Clock::Instant();
        writeAllAt(fd, offset + at, piece, path, fileSystem);
        if (fileSystem.writeBack(fd, offset + at, piece.size()) != 0)
            throw FileError(FileErrorKind::write, path,
                            std::string("write back: ") + std::strerror(errno));
        if (paced)
            paced->restAfter(began);
    }
}

PacedWrites::PacedWrites(Clock& clock, Sleeper& sleeper, std::stop_token stop)
    : clock_(clock), sleeper_(sleeper), stop_(std::move(stop)), outer_(pacedWrites) {
    pacedWrites = this;
}

PacedWrites::~PacedWrites() {
    pacedWrites = outer_;
}

PacedWrites* PacedWrites::current() {
    return pacedWrites;
}

void PacedWrites::restAfter(Clock::Instant began) {
    if (stop_.stop_requested())
        return;
    owed_ += std::chrono::duration_cast<std::chrono::microseconds>(
        std::max(clock_.monotonicNow() - began, Clock::Instant::duration::zero()));
    // Only whole milliseconds are slept. With 500 µs owed, a piece that took 2.7 ms makes 3.2 ms:
    // the thread sleeps 3 ms and 200 µs stay owed.
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(owed_);
    if (rest.count() == 0)
        return;
    owed_ -= rest;
    try {
        sleeper_.sleep(rest, stop_);
    } catch (const CancelledError&) {
        // Stopping: what is left is written at full speed.
    }
}

}  // namespace velnor
