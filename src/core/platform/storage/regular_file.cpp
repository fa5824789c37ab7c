/*
 * Opens and reads regular files under a byte limit, checking the open descriptor rather than the
 * path, so that replacing the file at the path after the open changes nothing. openChecked tests
 * type, ownership and size; readFrom drains the descriptor and applies the limit again as the
 * contents grow. The public functions run both steps or just one of them, which lets a caller hold
 * the open file in between. Failed checks and system calls are thrown as RegularFileError.
 */
#include "core/platform/storage/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/file_descriptor.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

using Kind = RegularFileErrorKind;

// Several kinds share the general sentence; what sets them apart is kept in the exception's kind
// and detail.
const char* userMessageFor(Kind kind) {
    switch (kind) {
        case Kind::missing:
            return "A file could not be found.";
        case Kind::tooLarge:
            return "A file is too large to be read.";
        case Kind::notRegularFile:
        case Kind::notPrivate:
        case Kind::refusedFolder:
        case Kind::unreadable:
            break;
    }
    return "A file could not be read.";
}

[[noreturn]] void fail(Kind kind, const fs::path& path, std::string detail) {
    throw RegularFileError(kind, path, std::move(detail));
}

// The caller passes errno as a value, because building strings here could change errno before
// strerror is given it.
[[noreturn]] void failErrno(Kind kind, const fs::path& path, const char* step, int error) {
    fail(kind, path, std::string(step) + ": " + std::strerror(error));
}

const char* describe(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

OpenRegularFile openChecked(const fs::path& path, std::size_t maxBytes,
                            std::optional<mode_t> privateMode) {
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer.
    // O_NOCTTY: a terminal at the path never becomes the controlling terminal.
    FileDescriptor fd(
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        // ENOTDIR: a component of the path is a file, so this file cannot exist either.
        if (error == ENOENT || error == ENOTDIR)
            failErrno(Kind::missing, path, "open", error);
        // With O_NOFOLLOW, a symbolic link as the last component makes open fail with ELOOP, which
        // is reported as a wrong file type.
        if (error == ELOOP)
            fail(Kind::notRegularFile, path, "a symbolic link");
        failErrno(Kind::unreadable, path, "open", error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        failErrno(Kind::unreadable, path, "fstat", errno);
    if (!S_ISREG(info.st_mode))
        fail(Kind::notRegularFile, path, describe(info.st_mode));
    // The comparison is exact and covers the set-ID and sticky bits too: with 0600 expected, 0640
    // is refused and so is the stricter 0400. Without a privateMode the owner is not checked
    // either.
    if (privateMode && (info.st_uid != ::geteuid() || (info.st_mode & 07777) != *privateMode))
        fail(Kind::notPrivate, path, "not owned by this user with the expected permissions");
    // The limit is inclusive: with maxBytes 100, a size of 100 passes and 101 is refused. A
    // negative size is caught before the cast could turn it into a huge number.
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        fail(Kind::tooLarge, path, "larger than " + std::to_string(maxBytes) + " bytes");
    return {std::move(fd), static_cast<std::size_t>(info.st_size)};
}

template <typename Container>
Container readFrom(OpenRegularFile opened, const fs::path& path, std::size_t maxBytes) {
    Container contents;
    // The room past the end lets the JSON reader read the text where it is (it reads in blocks)
    // rather than copy a file of megabytes first.
    contents.reserve(opened.size + kJsonReadPadding);
    char buffer[65536];
    // Runs to the end of the file, not to opened.size: a file that shrank gives shorter contents
    // without an error, and one that grew within the limit is read whole.
    for (;;) {
        const ssize_t n = ::read(opened.fd.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failErrno(Kind::unreadable, path, "read", errno);
        }
        // A file that grew since it was measured is refused, never read in part.
        if (static_cast<std::size_t>(n) > maxBytes - contents.size())
            fail(Kind::tooLarge, path, "grew past " + std::to_string(maxBytes) + " bytes");
        // Reached only when the n bytes fit, so contents.size() never exceeds maxBytes and the
        // subtraction above cannot wrap. With a limit of 100000, a first read of 65536 leaves
        // 34464, and a second read of 40000 is refused.
        contents.insert(contents.end(), buffer, buffer + n);
    }
    return contents;
}

template <typename Container>
Container readChecked(const fs::path& path, std::size_t maxBytes,
                      std::optional<mode_t> privateMode) {
    return readFrom<Container>(openChecked(path, maxBytes, privateMode), path, maxBytes);
}

}  // namespace

RegularFileError::RegularFileError(RegularFileErrorKind kind, fs::path path, std::string detail)
    : Error(std::string(enumName(kind)), userMessageFor(kind)),
      kind_(kind),
      path_(std::move(path)),
      detail_(std::move(detail)) {}

std::string readRegularFile(const fs::path& path, std::size_t maxBytes) {
    return readChecked<std::string>(path, maxBytes, std::nullopt);
}

OpenRegularFile openRegularFile(const fs::path& path, std::size_t maxBytes) {
    return openChecked(path, maxBytes, std::nullopt);
}

Bytes readRegularFileBytes(const fs::path& path, std::size_t maxBytes) {
    return readChecked<Bytes>(path, maxBytes, std::nullopt);
}

std::string readPrivateRegularFile(const fs::path& path, std::size_t maxBytes, mode_t mode) {
    return readChecked<std::string>(path, maxBytes, mode);
}

std::string readOpenedFile(OpenRegularFile opened, const fs::path& path, std::size_t maxBytes) {
    return readFrom<std::string>(std::move(opened), path, maxBytes);
}

Bytes readOpenedFileBytes(OpenRegularFile opened, const fs::path& path, std::size_t maxBytes) {
    return readFrom<Bytes>(std::move(opened), path, maxBytes);
}

}  // namespace velnor
