#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/platform/storage/file_system.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

enum class FileErrorKind { noHomeFolder, directoryCreation, read, write, rename };

constexpr auto enumNames(FileErrorKind) {
    return std::array{
        std::pair{FileErrorKind::noHomeFolder, "noHomeFolder"},
        std::pair{FileErrorKind::directoryCreation, "directoryCreation"},
        std::pair{FileErrorKind::read, "read"},
        std::pair{FileErrorKind::write, "write"},
        std::pair{FileErrorKind::rename, "rename"},
    };
}

class FileError : public Error {
  public:
    FileError(FileErrorKind kind, std::filesystem::path path, std::string detail);
    FileErrorKind kind() const noexcept { return kind_; }
    const std::filesystem::path& path() const noexcept { return path_; }
    // The failed step and the system's reason, for logs and tests.
    const std::string& detail() const noexcept { return detail_; }

  private:
    FileErrorKind kind_;
    std::filesystem::path path_;
    std::string detail_;
};

// Creates `folder` and any missing parents with mode 0700 (private to the user). A folder on the
// way that exists must belong to this user or the system, and one that others (anyone, or a
// group other than the user's private group) may write must be sticky; `folder` itself, when it
// exists, must be this user's. When its group or anyone may write to it, it is closed to them
// (0700) if it is the application's own (named `Velnor` or `velnor`, or below such a folder),
// sticky or not; otherwise it is refused when others may write to it and it is not sticky: a
// folder the user named or shares keeps its mode. Throws FileError(directoryCreation) when a
// folder is refused, naming it and why, also when a component exists and is not a folder.
void createPrivateDirectories(const std::filesystem::path& folder);

// The same judgement for a folder read from, which needs the trust writing there needs: why the
// files `folder` holds may not be taken as this user's, naming the folder refused, or nothing
// when they may. Folders missing from the path end the check (there is nothing below them to
// read); an application folder that others may write to is closed as createPrivateDirectories
// closes it. Never throws.
std::optional<std::string> folderTrustRefusal(const std::filesystem::path& folder);

// createPrivateDirectories, and `folder` itself closed to 0700 when it is an application folder
// (as above) of this user that others may enter. Never throws: false when the folder is not
// there afterwards or is refused.
bool ensurePrivateFolder(const std::filesystem::path& folder) noexcept;

// Reads a file the application keeps in its folders, which only this user can have put there:
// every folder above it passes folderTrustRefusal, and the file is this user's with no write
// permission for anyone else (its group may write when it is the user's private group). Otherwise
// as openRegularFile and readRegularFile; throws RegularFileError, of kind refusedFolder when a
// folder above it is refused and notPrivate when the file itself is. With `mode`, the file's
// permission bits must be exactly those (a secret no one else may read).
OpenRegularFile openOwnFile(const std::filesystem::path& file, std::size_t maxBytes,
                            std::optional<mode_t> mode = std::nullopt);
std::string readOwnFile(const std::filesystem::path& file, std::size_t maxBytes,
                        std::optional<mode_t> mode = std::nullopt);
Bytes readOwnFileBytes(const std::filesystem::path& file, std::size_t maxBytes);
// readOwnFile as readFileIfPresent reads: nullopt when there is no file, FileError(read) naming
// why for any other failure, a refusal among them.
std::optional<std::string> readOwnFileIfPresent(const std::filesystem::path& file,
                                                std::size_t maxBytes = std::size_t{1} << 30);

// What tells a file from another one put at its path since, or from itself written again (as
// finely as the file system stamps modification times).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of what `file` names now; nothing when it cannot be looked at (missing, mostly).
std::optional<FileStamp> fileStampAt(const std::filesystem::path& file);

// Replaces `file` so that readers see the old or the new contents, never a mix, even after a
// crash: the contents go to a temporary file in the same folder (created with `mode`), which is
// flushed to disk, renamed over `file`, and the folder is flushed so the rename itself persists.
// The folder must exist. Throws FileError(write or rename); on failure `file` is unchanged and
// the temporary file is removed. A failed folder flush is FileError(write) after the rename.
// Returns the stamp of the file written, taken from that file before the rename: a path looked
// at afterwards may already name someone else's file.
FileStamp writeFileAtomically(const std::filesystem::path& file, ByteView contents,
                              mode_t mode = 0600, FileSystem& fileSystem = FileSystem::real());

// Writes all of `bytes` at `offset` of the open file `fd` through `fileSystem`'s writes, retrying
// interrupted and short ones. Throws FileError(write) naming `path` and the failed step.
void writeAllAt(int fd, std::uint64_t offset, std::string_view bytes,
                const std::filesystem::path& path, FileSystem& fileSystem = FileSystem::real());

// Removes the temporary files writeFileAtomically leaves behind when the process dies between
// creating and renaming one (".<name>.tmp-XXXXXX" beside `file`). Only regular files of this user
// are removed; returns how many. Never throws: a leftover that cannot be removed stays.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& file);

// The whole file, or nullopt when it does not exist. Throws FileError(read) for any other
// failure, so that "absent" is never confused with "could not be read": also for anything but a
// regular file at the path (a symbolic link, FIFO or device is refused without blocking) and for
// a file larger than `maxBytes` (by default only a bound on memory: a settings suite may hold a
// whole workspace record, which has no smaller bound of its own).
std::optional<std::string> readFileIfPresent(const std::filesystem::path& file,
                                             std::size_t maxBytes = std::size_t{1} << 30);

// Renames `file` to the first free name "<stem>.<label>-<n><extension>" (n = 1, 2, ...) in the
// same folder without ever replacing an existing file, and returns the new path. Used to keep a
// damaged file aside instead of overwriting it. Throws FileError(rename).
std::filesystem::path moveAside(const std::filesystem::path& file, std::string_view label);

}  // namespace velnor
