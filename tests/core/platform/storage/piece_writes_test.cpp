#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/piece_writes.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

std::string position(int fd) {
    return std::to_string(::lseek(fd, 0, SEEK_CUR));
}

// The real file system, noting where each write ends and each write-back, sync and rename, in
// order. A write-back can be made to fail, and each can be made to take a while of a clock.
class PieceRecordingFileSystem final : public FileSystem {
  public:
    ssize_t write(int fd, const void* data, std::size_t size) override {
        const ssize_t n = FileSystem::real().write(fd, data, size);
        steps.push_back("write to " + position(fd));
        return n;
    }
    int writeBack(int fd, std::uint64_t offset, std::size_t size) override {
        steps.push_back("write back " + std::to_string(offset) + "+" + std::to_string(size));
        if (clock)
            clock->advance(std::chrono::milliseconds(3));
        if (failWriteBackAt && --failWriteBackAt == 0) {
            errno = EIO;
            return -1;
        }
        return FileSystem::real().writeBack(fd, offset, size);
    }
    int syncFile(int fd) override {
        steps.push_back("sync file");
        return FileSystem::real().syncFile(fd);
    }
    int rename(const fs::path& from, const fs::path& to) override {
        steps.push_back("rename " + to.filename().string());
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const fs::path& folder) override {
        steps.push_back("sync folder");
        return FileSystem::real().syncFolder(folder);
    }

    std::vector<std::string> steps;
    int failWriteBackAt = 0;  // the n-th write-back fails
    ManualClock* clock = nullptr;
};

// The steps a replacement of `size` bytes is expected to take: each piece written, then sent to
// the device before the next is written; a file of one piece or less is sent by its flush alone.
std::vector<std::string> expectedSteps(std::size_t size) {
    std::vector<std::string> steps;
    for (std::size_t at = 0; at < size; at += kWritePieceBytes) {
        const std::size_t piece = std::min(kWritePieceBytes, size - at);
        steps.push_back("write to " + std::to_string(at + piece));
        if (size > kWritePieceBytes)
            steps.push_back("write back " + std::to_string(at) + "+" + std::to_string(piece));
    }
    steps.insert(steps.end(), {"sync file", "rename big.json", "sync folder"});
    return steps;
}

TEST(PieceWrites, ALargeReplacementReachesTheDeviceAPieceAtATimeBeforeItsFlush) {
    for (const std::size_t size :
         {std::size_t{10}, kWritePieceBytes, kWritePieceBytes + 1, 5 * kWritePieceBytes / 2}) {
        SCOPED_TRACE(size);
        testing::TempDir temp;
        PieceRecordingFileSystem fileSystem;
        const std::string contents(size, 'x');
        writeFileAtomically(temp / "big.json", asBytes(contents), 0600, fileSystem);
        EXPECT_EQ(fileSystem.steps, expectedSteps(size));
        EXPECT_EQ(readFileIfPresent(temp / "big.json"), contents);
    }
}

// A write-back reports an error the flush after it would not report again: the replacement
// fails as a failed write does, and the file keeps its old bytes.
TEST(PieceWrites, AFailedWriteBackFailsTheReplacementAndKeepsTheOldFile) {
    testing::TempDir temp;
    writeFileAtomically(temp / "big.json", asBytes("old"));
    PieceRecordingFileSystem fileSystem;
    fileSystem.failWriteBackAt = 2;
    try {
        writeFileAtomically(temp / "big.json", asBytes(std::string(3 * kWritePieceBytes, 'x')),
                            0600, fileSystem);
        ADD_FAILURE() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileErrorKind::write);
        EXPECT_EQ(e.detail(), "write back: Input/output error");
    }
    EXPECT_EQ(fileSystem.steps.back(), "write back " + std::to_string(kWritePieceBytes) + "+" +
                                           std::to_string(kWritePieceBytes));
    EXPECT_EQ(readFileIfPresent(temp / "big.json"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), {}), 1) << "temporary removed";
}

// Asks for nothing but notes each rest it is asked for, or refuses once stopping.
class NotingSleeper final : public Sleeper {
  public:
    void sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        if (stop.stop_requested())
            throw CancelledError();
        rests.push_back(duration.count());
    }
    std::vector<long> rests;
};

// On a thread with paced writes, each piece is followed by a rest as long as the piece took
// (3 ms of the clock here); without them, or once stopping, nothing rests.
TEST(PieceWrites, PacedWritesRestAsLongAsEachPieceTookUntilStopped) {
    testing::TempDir temp;
    ManualClock clock;
    PieceRecordingFileSystem fileSystem;
    fileSystem.clock = &clock;
    NotingSleeper sleeper;
    const std::string bytes(4 * kWritePieceBytes, 'z');
    const auto write = [&] {
        writeFileAtomically(temp / "big.json", asBytes(bytes), 0600, fileSystem);
    };

    write();
    EXPECT_EQ(sleeper.rests, std::vector<long>{});
    std::stop_source stop;
    {
        PacedWrites paced(clock, sleeper, stop.get_token());
        EXPECT_EQ(PacedWrites::current(), &paced);
        write();
        EXPECT_EQ(sleeper.rests, (std::vector<long>{3, 3, 3, 3}));
        stop.request_stop();
        write();
        EXPECT_EQ(sleeper.rests.size(), 4u);
    }
    EXPECT_EQ(PacedWrites::current(), nullptr);
    EXPECT_EQ(readFileIfPresent(temp / "big.json"), bytes);
}

}  // namespace
}  // namespace velnor
