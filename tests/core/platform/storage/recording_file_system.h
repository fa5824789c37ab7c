#pragma once

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "core/platform/storage/file_system.h"

namespace velnor::testing {

// Does what the real file system does and records each durable step, in order, by the name of
// the file or folder it touched ("sync file", "rename state.enc", "sync folder v1"). A folder
// sync can be made to fail, after the rename it follows has happened, and writes can be made to
// fail as on a full disk (from any thread).
class RecordingFileSystem final : public FileSystem {
  public:
    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (const int error = writeError.load()) {
            errno = error;
            return -1;
        }
        return FileSystem::real().write(fd, data, size);
    }
    int syncFile(int fd) override {
        steps.push_back("sync file");
        return FileSystem::real().syncFile(fd);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        steps.push_back("rename " + to.filename().string());
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const std::filesystem::path& folder) override {
        steps.push_back("sync folder " + folder.filename().string());
        if (failFolderSyncs) {
            errno = EIO;
            return -1;
        }
        return FileSystem::real().syncFolder(folder);
    }

    std::vector<std::string> steps;
    bool failFolderSyncs = false;
    std::atomic<int> writeError = 0;  // ENOSPC: no space left on the device
};

}  // namespace velnor::testing
