/*
 * Passes each step of a durable file replacement straight to the matching POSIX or Linux call,
 * leaving retries and error reporting to the caller. The base class supplies plain writes and
 * range write-back, and one shared object adds the syncs and the rename.
 */
#include "core/platform/storage/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/platform/storage/file_descriptor.h"

namespace velnor {

ssize_t FileSystem::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileSystem::writeBack(int fd, std::uint64_t offset, std::size_t size) {
    // The three flags together wait for pages already in flight, start the dirty ones and wait for
    // those too. A `size` of 0 reaches to the end of the file.
    const int result = ::sync_file_range(
        fd, static_cast<off64_t>(offset), static_cast<off64_t>(size),
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    // Not offered for this file: the sync that follows sends everything.
    if (result != 0 && (errno == ENOSYS || errno == EINVAL || errno == ESPIPE))
        return 0;
    return result;
}

namespace {

class PosixFileSystem final : public FileSystem {
  public:
    int syncFile(int fd) override { return ::fsync(fd); }
    int syncData(int fd) override { return ::fdatasync(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str());
    }
    int syncFolder(const std::filesystem::path& folder) override {
        FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0)
            return -1;
        return ::fsync(fd.get());
    }
};

}  // namespace

FileSystem& FileSystem::real() {
    // Built on first use, once even when threads race; it holds no state.
    static PosixFileSystem instance;
    return instance;
}

}  // namespace velnor
