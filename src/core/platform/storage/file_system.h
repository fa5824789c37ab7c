#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace velnor {

// The steps that make a file replacement durable: writing the new file's bytes, flushing it,
// renaming it over the old one, and flushing the folder so the rename itself survives a crash. A
// seam so tests can see that each happens, in which order, and what a full disk does; `real()`
// makes the system calls. Each returns what the system call does (-1 with errno set on failure).
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int syncFile(int fd) = 0;
    // As syncFile, for a file whose bytes changed in place: what the data needs (its length
    // included), without the times of the change. By default syncFile.
    virtual int syncData(int fd) { return syncFile(fd); }
    // Sends `size` bytes at `offset`, written already, to the device and waits until it holds
    // them, without the flush of its cache that a sync makes: the sync that ends a large write
    // then has little left to send, and other files' syncs never queue behind all of it. Nothing
    // is durable before that sync. By default sync_file_range; 0 where a file system has none.
    virtual int writeBack(int fd, std::uint64_t offset, std::size_t size);
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual int syncFolder(const std::filesystem::path& folder) = 0;

    static FileSystem& real();
};

}  // namespace velnor
