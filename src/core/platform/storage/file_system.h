#pragma once

#include <filesystem>

namespace velnor {

// The steps that make a file replacement durable: flushing the new file, renaming it over the
// old one, and flushing the folder so the rename itself survives a crash. A seam so tests can
// see that each happens, and in which order; `real()` makes the system calls. Each returns 0, or
// -1 with errno set, as the system calls do.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual int syncFile(int fd) = 0;
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual int syncFolder(const std::filesystem::path& folder) = 0;

    static FileSystem& real();
};

}  // namespace velnor
