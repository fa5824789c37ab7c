#include "core/platform/storage/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/json/json_support.h"
#include "core/platform/storage/file_descriptor.h"
#include "core/platform/storage/group_database_answers.h"
#include "core/platform/storage/piece_writes.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

std::string reason(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

const char* userMessageFor(FileErrorKind kind) {
    switch (kind) {
        case FileErrorKind::noHomeFolder:
            return "Your home folder could not be found.";
        case FileErrorKind::directoryCreation:
            return "A folder could not be created.";
        case FileErrorKind::read:
            return "A file could not be read.";
        case FileErrorKind::write:
        case FileErrorKind::rename:
            break;
    }
    return "A file could not be saved.";
}

}  // namespace

FileError::FileError(FileErrorKind kind, fs::path path, std::string detail)
    : Error(std::string(enumName(kind)), userMessageFor(kind)),
      kind_(kind),
      path_(std::move(path)),
      detail_(std::move(detail)) {}

namespace {

// The names the application gives its own folders ($XDG_DATA_HOME/Velnor, $XDG_CONFIG_HOME/velnor,
// $XDG_CACHE_HOME/velnor): a folder at or below one of them is the application's to close.
bool isApplicationFolderName(const fs::path& part) {
    return part == "Velnor" || part == "velnor";
}

bool isApplicationOwn(const fs::path& folder) {
    return std::any_of(folder.begin(), folder.end(), isApplicationFolderName);
}

// Whether only this user can be in the group `gid`: the user's primary group, named as the user
// (a user-private group, as systems with umask 002 give each user), with no other member listed.
// A shared primary group (such as "users") has another name, so it never counts. Nothing when a
// database could not be read through, which counts as "not alone" as well.
std::optional<bool> readWhetherUsersPrivateGroup(gid_t gid) {
    std::vector<char> buffer(16384);
    struct passwd user {};
    struct passwd* foundUser = nullptr;
    int error;
    while ((error = ::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &foundUser)) ==
               ERANGE &&
           buffer.size() < (std::size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0)
        return std::nullopt;
    if (!foundUser || user.pw_gid != gid)
        return false;
    const std::string name = user.pw_name;
    std::vector<char> groupBuffer(16384);
    struct group group {};
    struct group* foundGroup = nullptr;
    while ((error = ::getgrgid_r(gid, &group, groupBuffer.data(), groupBuffer.size(),
                                 &foundGroup)) == ERANGE &&
           groupBuffer.size() < (std::size_t{1} << 24))
        groupBuffer.resize(groupBuffer.size() * 2);
    if (error != 0)
        return std::nullopt;
    if (!foundGroup || group.gr_name != name)
        return false;
    for (char** member = group.gr_mem; *member; ++member)
        if (*member != name)
            return false;
    // Another user whose primary group it is writes as the group too, listed or not; so does
    // every member of another entry with the group's number (the kernel knows a group by its
    // number alone, so a second name for it, in this database or another, shares it). An entry
    // too long to read, or a database that fails midway, may hide either.
    static std::mutex enumeration;
    const std::lock_guard lock(enumeration);
    const auto ended = [](int step, const void* found) {
        return (step == 0 && !found) || step == ENOENT;
    };
    bool alone = true;
    ::setpwent();
    struct passwd other {};
    struct passwd* found = nullptr;
    int step;
    for (;;) {
        step = ::getpwent_r(&other, buffer.data(), buffer.size(), &found);
        if (step == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);  // the same entry is read again
            continue;
        }
        if (step != 0 || !found)
            break;
        if (found->pw_gid == gid && found->pw_uid != ::geteuid()) {
            alone = false;
            break;
        }
    }
    const bool usersRead = ended(step, found);
    ::endpwent();
    if (!alone)
        return false;
    if (!usersRead)
        return std::nullopt;
    ::setgrent();
    struct group* entry = nullptr;
    for (;;) {
        step = ::getgrent_r(&group, groupBuffer.data(), groupBuffer.size(), &entry);
        if (step == ERANGE && groupBuffer.size() < (std::size_t{1} << 24)) {
            groupBuffer.resize(groupBuffer.size() * 2);
            continue;
        }
        if (step != 0 || !entry)
            break;
        if (entry->gr_gid != gid)
            continue;
        alone = entry->gr_name == name;
        for (char** member = entry->gr_mem; alone && *member; ++member)
            alone = *member == name;
        if (!alone)
            break;
    }
    const bool groupsRead = ended(step, entry);
    ::endgrent();
    if (!alone)
        return false;
    if (!groupsRead)
        return std::nullopt;
    return true;
}

// The answer above, read from the databases once per group number while their files stay as
// they were (see GroupDatabaseAnswers): a walk asks for each group-writable folder on its way.
bool isUsersPrivateGroup(gid_t gid) {
    // Never destroyed: a worker may still walk a folder while the process exits.
    static auto* const answers = new GroupDatabaseAnswers({"/etc/passwd", "/etc/group"});
    return answers->answer(gid, readWhetherUsersPrivateGroup);
}

// Whether someone other than this user may write to what `info` describes: anyone, or a group
// that is not the user's private one, or anyone an access list names (`accessList`), which the
// group's mode bits then stand for.
bool othersMayWriteTo(const struct stat& info, bool accessList) {
    return (info.st_mode & S_IWOTH) != 0 ||
           ((info.st_mode & S_IWGRP) != 0 && (accessList || !isUsersPrivateGroup(info.st_gid)));
}

bool hasAccessList(const char* path) {
    return ::getxattr(path, "system.posix_acl_access", nullptr, 0) > 0;
}

struct FolderRefusal {
    fs::path folder;
    std::string reason;
};

// Why a folder that is already there may not hold this user's files, or nothing when it may. A
// folder on the way must be this user's or the system's, and one others may write to must be
// sticky (as /tmp is), so no one else can swap what lies below it; the folder asked for must be
// this user's own. A group that is the user's private group is no one else (umask 002 makes
// ~/.config 0775 there). The application's own folder (`applicationOwn`) is closed (0700) when
// its group or anyone may write to it, sticky or not: in a sticky folder others could still put
// files of theirs, such as a lock to keep the app from starting. A folder the user named keeps
// the mode the user gave it, and is not used when others may write to it and it is not sticky:
// a sticky folder keeps what is below it apart by each file's owner.
std::optional<std::string> refusalOfExisting(const fs::path& current, bool asked,
                                             bool applicationOwn) {
    struct stat link {};
    struct stat info {};
    if (::lstat(current.c_str(), &link) != 0 || ::stat(current.c_str(), &info) != 0)
        return reason("stat", errno);
    const uid_t self = ::geteuid();
    for (const struct stat* entry : {&link, &info}) {
        if (entry->st_uid != self && entry->st_uid != 0)
            return "belongs to another user (uid " + std::to_string(entry->st_uid) +
                   "); refusing to keep files in it";
    }
    const bool othersMayWrite = othersMayWriteTo(info, hasAccessList(current.c_str()));
    const bool sticky = (info.st_mode & S_ISVTX) != 0;
    if (asked) {
        if (info.st_uid != self)
            return "is not this user's folder; refusing to keep files in it";
        // A link is not closed through: its folder may be /tmp, or any folder of this user's.
        if (applicationOwn && S_ISLNK(link.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return std::string(
                "is a symbolic link to a folder others may write to; refusing to keep files in "
                "it");
        if (applicationOwn) {
            if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::chmod(current.c_str(), 0700) != 0)
                return "others may write to it and it cannot be closed to them: " +
                       std::string(std::strerror(errno));
            return std::nullopt;
        }
        if (!othersMayWrite || sticky)
            return std::nullopt;
        return std::string(
            "others may write to it and it is not the application's own folder to close; "
            "refusing to keep files in it");
    }
    if (othersMayWrite && !sticky)
        return std::string(
            "others may write to it and it is not sticky; refusing to keep files below it");
    return std::nullopt;
}

// The folders a symbolic link's target lies in are on the way as much as those spelled out: one
// that others may write to (and not sticky) lets them swap what the link leads to. Judged as
// refusalOfExisting judges a folder on the way; nothing when `current` is no link.
std::optional<FolderRefusal> refusalOfLinkTarget(const fs::path& current) {
    struct stat link {};
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return std::nullopt;
    char* resolved = ::realpath(current.c_str(), nullptr);
    if (!resolved)
        return FolderRefusal{current, reason("realpath", errno)};
    const fs::path target(resolved);
    std::free(resolved);
    fs::path on;
    for (const auto& part : target.parent_path()) {
        on /= part;
        if (part.empty() || part == "/")
            continue;
        if (auto refusal = refusalOfExisting(on, false, false))
            return FolderRefusal{on, std::move(*refusal)};
    }
    return std::nullopt;
}

// Walks `folder` from the root, judging each part that is there by refusalOfExisting. A missing
// part is made (0700) when `make` is set; otherwise the walk ends there, as nothing below it can
// be read. Throws FileError(directoryCreation) for a part it cannot make or that is no folder.
std::optional<FolderRefusal> walkFolder(const fs::path& folder, bool make) {
    if (folder.empty())
        throw FileError(FileErrorKind::directoryCreation, folder, "empty path");
    const fs::path asked = folder.lexically_normal();
    const bool applicationOwn = isApplicationOwn(asked);
    fs::path current;
    for (const auto& part : asked) {
        current /= part;
        if (part.empty() || part == "/")
            continue;
        if (make && ::mkdir(current.c_str(), 0700) == 0)
            continue;
        const int error = errno;
        struct stat info {};
        const bool there = ::stat(current.c_str(), &info) == 0;
        const int statError = errno;
        if (!make && !there) {
            if (statError == ENOENT || statError == ENOTDIR)
                return std::nullopt;  // nothing below it to read
            return FolderRefusal{current, reason("stat", statError)};
        }
        if (there && S_ISDIR(info.st_mode) && (!make || error == EEXIST)) {
            // Made before us, perhaps by someone else (a shared XDG_DATA_HOME): ours to use only
            // when no one else can change it.
            if (auto refusal = refusalOfExisting(
                    current, current == asked || (current / "") == asked, applicationOwn))
                return FolderRefusal{current, std::move(*refusal)};
            if (auto refusal = refusalOfLinkTarget(current))
                return refusal;
            continue;
        }
        if (!make)
            return std::nullopt;  // a file where a folder would be: nothing below it to read
        throw FileError(FileErrorKind::directoryCreation, current,
                        reason(error == EEXIST ? "exists and is not a folder" : "mkdir",
                               error == EEXIST ? ENOTDIR : error));
    }
    return std::nullopt;
}

}  // namespace

void createPrivateDirectories(const fs::path& folder) {
    if (auto refusal = walkFolder(folder, true))
        throw FileError(FileErrorKind::directoryCreation, refusal->folder, refusal->reason);
}

std::optional<std::string> folderTrustRefusal(const fs::path& folder) {
    try {
        if (auto refusal = walkFolder(folder, false))
            return refusal->folder.string() + " " + refusal->reason;
    } catch (const FileError& e) {
        return e.path().string() + " " + e.detail();
    }
    return std::nullopt;
}

bool ensurePrivateFolder(const fs::path& folder) noexcept {
    try {
        createPrivateDirectories(folder);
    } catch (...) {
        return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Closed to readers as well, where createPrivateDirectories would close it to writers.
    if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0 &&
        isApplicationOwn(folder.lexically_normal()))
        ::chmod(folder.c_str(), 0700);
    return true;
}

namespace {

FileStamp stampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileStamp> fileStampAt(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

FileStamp writeFileAtomically(const fs::path& file, ByteView contents, mode_t mode,
                              FileSystem& fileSystem) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // Built by appending: GCC 12 at -O3 misreports `"." + string` as an overflow.
    std::string temporaryName = ".";
    temporaryName += file.filename().string();
    temporaryName += ".tmp-XXXXXX";
    std::string temporary = (folder / temporaryName).string();
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0)
        throw FileError(FileErrorKind::write, file, reason("create temporary", errno));

    auto fail = [&](FileErrorKind kind, const char* step, int error) {
        ::unlink(temporary.c_str());
        throw FileError(kind, file, reason(step, error));
    };
    if (::fchmod(fd.get(), mode) != 0)
        fail(FileErrorKind::write, "chmod", errno);
    try {
        // A large file reaches the device as it is written, so the flush below has little left.
        writeInPieces(
            fd.get(), 0,
            std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()), file,
            fileSystem);
    } catch (const FileError&) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (fileSystem.syncFile(fd.get()) != 0)
        fail(FileErrorKind::write, "fsync", errno);
    // A rename keeps all of this; only the file itself says what was written.
    struct stat written {};
    if (::fstat(fd.get(), &written) != 0)
        fail(FileErrorKind::write, "stat", errno);
    if (fd.close() != 0)
        fail(FileErrorKind::write, "close", errno);
    if (fileSystem.rename(temporary, file) != 0)
        fail(FileErrorKind::rename, "rename", errno);

    // The rename is durable only once the folder's entry is on disk.
    if (fileSystem.syncFolder(folder) != 0)
        throw FileError(FileErrorKind::write, file, reason("fsync folder", errno));
    return stampOf(written);
}

void writeAllAt(int fd, std::uint64_t offset, std::string_view bytes,
                const std::filesystem::path& path, FileSystem& fileSystem) {
    const auto fail = [&](const char* step, int error) {
        throw FileError(FileErrorKind::write, path,
                        std::string(step) + ": " + std::strerror(error));
    };
    if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        fail("seek", errno);
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = fileSystem.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("write", n < 0 ? errno : EIO);
        written += static_cast<std::size_t>(n);
    }
}

std::size_t removeStaleTemporaryFiles(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = "." + file.filename().string() + ".tmp-";
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return 0;
    std::size_t removed = 0;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        // mkstemp's six characters exactly: nothing else of the folder is touched.
        if (!name.starts_with(prefix) || name.size() != prefix.size() + 6)
            continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (::unlink(entry.path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

std::optional<std::string> readFileIfPresent(const fs::path& file, std::size_t maxBytes) {
    try {
        return readRegularFile(file, maxBytes);
    } catch (const RegularFileError& e) {
        if (e.kind() == RegularFileErrorKind::missing)
            return std::nullopt;
        throw FileError(FileErrorKind::read, file, e.detail());
    }
}

OpenRegularFile openOwnFile(const fs::path& file, std::size_t maxBytes,
                            std::optional<mode_t> mode) {
    if (auto refusal =
            folderTrustRefusal(file.parent_path().empty() ? fs::path(".") : file.parent_path()))
        throw RegularFileError(RegularFileErrorKind::refusedFolder, file, *refusal);
    auto opened = openRegularFile(file, maxBytes);
    struct stat info {};
    if (::fstat(opened.fd.get(), &info) != 0)
        throw RegularFileError(RegularFileErrorKind::unreadable, file, reason("fstat", errno));
    if (info.st_uid != ::geteuid())
        throw RegularFileError(
            RegularFileErrorKind::notPrivate, file,
            "the file belongs to another user (uid " + std::to_string(info.st_uid) + ")");
    if (othersMayWriteTo(info,
                         ::fgetxattr(opened.fd.get(), "system.posix_acl_access", nullptr, 0) > 0))
        throw RegularFileError(RegularFileErrorKind::notPrivate, file,
                               "others may write to the file");
    if (mode && (info.st_mode & 07777) != *mode)
        throw RegularFileError(RegularFileErrorKind::notPrivate, file,
                               "the file is not private to this user");
    return opened;
}

std::string readOwnFile(const fs::path& file, std::size_t maxBytes, std::optional<mode_t> mode) {
    return readOpenedFile(openOwnFile(file, maxBytes, mode), file, maxBytes);
}

Bytes readOwnFileBytes(const fs::path& file, std::size_t maxBytes) {
    return readOpenedFileBytes(openOwnFile(file, maxBytes), file, maxBytes);
}

std::optional<std::string> readOwnFileIfPresent(const fs::path& file, std::size_t maxBytes) {
    try {
        return readOwnFile(file, maxBytes);
    } catch (const RegularFileError& e) {
        if (e.kind() == RegularFileErrorKind::missing)
            return std::nullopt;
        throw FileError(FileErrorKind::read, file, e.detail());
    }
}

fs::path moveAside(const fs::path& file, std::string_view label) {
    const fs::path folder = file.parent_path();
    const std::string stem = file.stem().string();
    const std::string extension = file.extension().string();
    for (int n = 1; n < 10000; ++n) {
        const fs::path target =
            folder / (stem + "." + std::string(label) + "-" + std::to_string(n) + extension);
        // renameat2 with RENAME_NOREPLACE: never replace an earlier file kept aside.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno != EEXIST)
            throw FileError(FileErrorKind::rename, file, reason("rename", errno));
    }
    throw FileError(FileErrorKind::rename, file, "no free name to move the file aside");
}

}  // namespace velnor
