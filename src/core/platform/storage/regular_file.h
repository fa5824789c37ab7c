#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/platform/storage/file_descriptor.h"

namespace velnor {

enum class RegularFileErrorKind {
    missing,         // nothing at the path
    notRegularFile,  // a symbolic link, folder, FIFO, socket or device
    notPrivate,      // not owned by this user, or readable by others
    refusedFolder,   // a folder above it is not this user's alone (see folderTrustRefusal)
    tooLarge,        // more than the caller's limit
    unreadable,      // any other failure of open, fstat or read
};

constexpr auto enumNames(RegularFileErrorKind) {
    using K = RegularFileErrorKind;
    return std::array{
        std::pair{K::missing, "missing"},       std::pair{K::notRegularFile, "notRegularFile"},
        std::pair{K::notPrivate, "notPrivate"}, std::pair{K::refusedFolder, "refusedFolder"},
        std::pair{K::tooLarge, "tooLarge"},     std::pair{K::unreadable, "unreadable"}};
}

class RegularFileError : public Error {
  public:
    RegularFileError(RegularFileErrorKind kind, std::filesystem::path path, std::string detail);
    RegularFileErrorKind kind() const noexcept { return kind_; }
    const std::filesystem::path& path() const noexcept { return path_; }
    const std::string& detail() const noexcept { return detail_; }

  private:
    RegularFileErrorKind kind_;
    std::filesystem::path path_;
    std::string detail_;
};

// Reads every file whose path someone else could have put something at. The file is opened
// without following a symbolic link in its last component and without blocking, so a FIFO or a
// device at the path never stalls the caller; what the descriptor refers to is checked before a
// byte is read, and anything but a regular file is refused. Never reads more than `maxBytes`.
// Throws RegularFileError.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);
Bytes readRegularFileBytes(const std::filesystem::path& path, std::size_t maxBytes);

// As readRegularFile, but opened only: the descriptor and the size it had when checked, for a
// caller that reads it piece by piece.
struct OpenRegularFile {
    FileDescriptor fd;
    std::size_t size;
};
OpenRegularFile openRegularFile(const std::filesystem::path& path, std::size_t maxBytes);
// The rest of a file so opened, as readRegularFile reads it (`path` names it in errors).
std::string readOpenedFile(OpenRegularFile opened, const std::filesystem::path& path,
                           std::size_t maxBytes);
Bytes readOpenedFileBytes(OpenRegularFile opened, const std::filesystem::path& path,
                          std::size_t maxBytes);

// As readRegularFile, and the file must also be owned by this process's user with exactly the
// permission bits `mode` (a secret nobody else may read or have written).
std::string readPrivateRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                   mode_t mode = 0600);

}  // namespace velnor
