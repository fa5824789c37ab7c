/*
 * Reads, replaces and sets aside record files, and converts timestamps to and from seconds since
 * 2001. Replacement goes through a temporary copy that is flushed and renamed over the record, so
 * a reader opening the name finds either the old content or the new.
 */
#include "local_execution/persistence/local_file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/foundation/bytes.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/file_descriptor.h"

namespace velnor::local_files {

namespace {
constexpr std::int64_t kMillisFrom1970To2001 = 978'307'200'000;
// Bigger than any record the broker writes; a bound on memory against a planted huge file.
constexpr std::size_t kMaxRecordBytes = std::size_t{256} << 20;
}  // namespace

double secondsSince2001(Timestamp t) {
    return static_cast<double>(millisSinceEpoch(t) - kMillisFrom1970To2001) / 1000.0;
}

Timestamp timestampFromSecondsSince2001(double seconds) {
    // Rounding rather than truncating matters: a fraction stored as a double can land just below
    // its millisecond and would otherwise come back one short.
    return timestampFromMillis(static_cast<std::int64_t>(std::llround(seconds * 1000.0)) +
                               kMillisFrom1970To2001);
}

// A name that passes stays directly inside the folder it is joined to; "a/b" and ".." fail.
bool isSingleComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::string> readRecordFile(const std::filesystem::path& file) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present and is not
    // mistaken for a missing record.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return std::nullopt;
    auto bytes = readOwnFileIfPresent(file, kMaxRecordBytes);
    if (!bytes)
        throw FileError(FileErrorKind::read, file, "not a regular file");
    return bytes;
}

void writeRecordFile(const std::filesystem::path& file, std::string_view bytes) {
    writeFileAtomically(file, asBytes(bytes), 0600);
}

void writeRecordFile(const std::filesystem::path& file, const std::filesystem::path& temporary,
                     std::string_view bytes) {
    const auto fail = [&](const char* step, int error) {
        throw FileError(FileErrorKind::write, file,
                        std::string(step) + ": " + std::strerror(error));
    };
    // A leftover (or anything planted under the name) goes first; the new copy is always ours.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        fail("remove temporary", errno);
    // O_EXCL makes the open fail if anything has taken the name again since the unlink.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("create temporary", errno);
    FileDescriptor owned(fd);
    try {
        writeAllAt(fd, 0, bytes, file);
    } catch (const FileError&) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The data must reach the disk before the rename, or a crash could leave the record's name on
    // incomplete content. errno is saved first because unlink may overwrite it.
    if (::fsync(fd) != 0 || owned.close() != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("fsync", error);
    }
    // rename works only within one filesystem, so the temporary must live on the same one as the
    // record.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("rename", error);
    }
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("open folder", errno);
    FileDescriptor ownedDir(dir);
    // Flushing the folder makes the rename itself survive a crash. A failure from here on throws
    // although the new content is already in place.
    if (::fsync(dir) != 0)
        fail("fsync folder", errno);
}

void quarantine(const std::filesystem::path& directory, const std::filesystem::path& file) {
    const auto folder = directory / "quarantine";
    createPrivateDirectories(folder);
    const auto destination = folder / file.filename();
    std::error_code error;
    // Only the latest file of a given name is kept. remove_all also clears a folder at the
    // destination, which rename could not replace with a file.
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, error)))
        std::filesystem::remove_all(destination);
    std::filesystem::rename(file, destination);
}

}  // namespace velnor::local_files
