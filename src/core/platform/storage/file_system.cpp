#include "core/platform/storage/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/platform/storage/file_descriptor.h"

namespace velnor {

ssize_t FileSystem::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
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
    static PosixFileSystem instance;
    return instance;
}

}  // namespace velnor
