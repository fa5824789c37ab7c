/*
 * Stores tenant cache blobs as files below one root folder. Each operation that takes a path first
 * turns it into a file name through `location`, which refuses components that could lead
 * elsewhere. `write` goes straight to an atomic file write, while `replace` stages a temporary
 * file, checks it, links the old file as a backup, renames, checks again and then cleans up. A
 * failure after staging goes through `undo`, which brings back the old content before it throws.
 * `withQuarantineTransactionLock` runs a body under a lock file, so that several replacements and
 * reads can act as one step across processes.
 */
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/platform/crypto/uuid.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/file_descriptor.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

using F = TenantCacheReplacementFailure;

// Lets {"v1", "a.enc"} through but refuses {"..", "a.enc"}, so a joined path cannot climb out of
// the root. A NUL would cut the name short once it is passed on as a C string.
bool isPlainComponent(const std::string& component) {
    return !component.empty() && component != "." && component != ".." &&
           component.find('/') == std::string::npos && component.find('\0') == std::string::npos;
}

// `lstat` does not follow links, so a dangling symbolic link counts as present. A failed lookup of
// any sort counts as absent.
bool anythingAt(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The contents of a regular file of this user's in folders no one else can change, or nullopt
// for anything else (absent, a folder, a symbolic link, a FIFO, unreadable, larger than any blob,
// refused).
std::optional<Bytes> readStored(const fs::path& path) {
    try {
        return readOwnFileBytes(path, FileTenantCacheByteStore::maximumBlobBytes);
    } catch (const RegularFileError&) {
        return std::nullopt;
    }
}

// A missing file never equals anything, not even an empty `expected`.
bool equalBytes(const std::optional<Bytes>& stored, ByteView expected) {
    return stored && std::ranges::equal(*stored, expected);
}

// Creates `file` (which must not exist) with mode 0600 whatever the umask, writes `bytes` and
// flushes them to disk. A failed permission change is a failed write.
bool writeNewPrivateFile(const fs::path& file, ByteView bytes, FileSystem& fileSystem) {
    // O_EXCL fails on a name already taken, symbolic links included, so the bytes never land in a
    // file made by someone else.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return false;
    if (::fchmod(fd.get(), 0600) != 0)
        return false;
    // The chain stops at the first failure. Closing belongs to it because some file systems report
    // a failed write only then.
    return writeAll(fd.get(), bytes.data(), bytes.size()) && fileSystem.syncFile(fd.get()) == 0 &&
           fd.close() == 0;
}

// Removes the staging and backup files; true when neither exists afterwards.
bool removeArtifacts(const fs::path& temporary, const fs::path& backup) {
    // An absent artifact is skipped, so this can be called before the backup has been made.
    for (const auto* artifact : {&temporary, &backup}) {
        if (anythingAt(*artifact) && ::unlink(artifact->c_str()) != 0)
            return false;
    }
    return !anythingAt(temporary) && !anythingAt(backup);
}

// Puts the destination back as it was before a replacement: `previous` bytes, or nothing.
bool restorePrevious(const fs::path& destination, const fs::path& backup,
                     const std::optional<Bytes>& previous, FileSystem& fileSystem) {
    const fs::path folder = destination.parent_path();
    // With nothing there before, the errors of removal are ignored, since the look at the
    // destination decides the result.
    if (!previous) {
        std::error_code ignored;
        fs::remove(destination, ignored);
        fileSystem.syncFolder(folder);
        return !anythingAt(destination);
    }
    // Covers failures before the rename: the destination still holds the old bytes and nothing has
    // to move.
    if (equalBytes(readStored(destination), *previous))
        return true;
    // Moving the backup into place is judged by reading the destination back, not by what `unlink`
    // and `rename` return.
    if (anythingAt(backup)) {
        ::unlink(destination.c_str());
        fileSystem.rename(backup, destination);
        if (equalBytes(readStored(destination), *previous)) {
            fileSystem.syncFolder(folder);
            return true;
        }
    }
    // Last resort, from the bytes held in memory: used when the backup is already gone or could
    // not be moved back.
    try {
        writeFileAtomically(destination, *previous, 0600, fileSystem);
    } catch (const FileError&) {
        return false;
    }
    return equalBytes(readStored(destination), *previous);
}

// Holds an open-file-description lock: unlike `lockf`, it excludes a second descriptor of the
// same process as well as other processes.
class TransactionLock {
  public:
    // Does not wait: if another descriptor holds the lock, the constructor throws at once, and
    // only an interrupted call is retried. The zeroed start and length make the lock cover the
    // whole file, and the zeroed `l_pid` is required for this kind of lock.
    explicit TransactionLock(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_.get() < 0)
            throw TenantCacheTransactionLockError();
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        for (;;) {
            if (::fcntl(fd_.get(), F_OFD_SETLK, &request) == 0)
                return;
            if (errno != EINTR)
                throw TenantCacheTransactionLockError();
        }
    }
    // The lock belongs to the open file, which a forked child would share. Unlocking explicitly
    // releases it even while such a copy is still open.
    ~TransactionLock() {
        struct flock request {};
        request.l_type = F_UNLCK;
        request.l_whence = SEEK_SET;
        ::fcntl(fd_.get(), F_OFD_SETLK, &request);
    }
    TransactionLock(const TransactionLock&) = delete;
    TransactionLock& operator=(const TransactionLock&) = delete;

  private:
    // As a member it is destroyed even when the constructor throws, a case in which the destructor
    // above does not run.
    FileDescriptor fd_;
};

}  // namespace

FileTenantCacheByteStore::FileTenantCacheByteStore(fs::path root, FileSystem& fileSystem)
    : root_(std::move(root)), fileSystem_(&fileSystem) {}

fs::path FileTenantCacheByteStore::defaultRoot(const AppPaths& paths) {
    return paths.applicationSupportFolder() / "Cache" / "v2";
}

std::optional<fs::path> FileTenantCacheByteStore::location(const TenantCachePath& path) const {
    // `all_of` is true for an empty path, so that case needs its own test. Without it an empty
    // path would name the root, and `remove` would delete the whole store.
    if (path.empty() || !std::ranges::all_of(path, isPlainComponent))
        return std::nullopt;
    fs::path result = root_;
    for (const auto& component : path)
        result /= component;
    return result;
}

std::optional<Bytes> FileTenantCacheByteStore::read(const TenantCachePath& path) const {
    const auto file = location(path);
    if (!file)
        return std::nullopt;
    return readStored(*file);
}

// Has no validator and no rollback of its own; `replace` is the call for data that must be proven
// readable.
void FileTenantCacheByteStore::write(ByteView bytes, const TenantCachePath& path) {
    const auto file = location(path);
    if (!file)
        throw FileError(FileErrorKind::write, joinedTenantCachePath(path), "invalid path");
    createPrivateDirectories(file->parent_path());
    writeFileAtomically(*file, bytes, 0600, *fileSystem_);
}

void FileTenantCacheByteStore::replace(ByteView bytes, const TenantCachePath& path,
                                       const Validator& validating) {
    const auto destination = location(path);
    if (!destination)
        throw TenantCacheReplacementError(F::directoryCreation, "invalid path");
    const fs::path folder = destination->parent_path();
    // Staging and backup names sit in the destination's own folder, which keeps the link and the
    // rename on one file system. For "a.enc" they start with ".velnor-a.enc-", and the random part
    // keeps them apart from another run's leftovers.
    const std::string stem =
        ".velnor-" + destination->filename().string() + "-" + Uuid::random().lowercaseString();
    const fs::path temporary = folder / (stem + ".tmp");
    const fs::path backup = folder / (stem + ".bak");

    try {
        createPrivateDirectories(folder);
    } catch (const FileError& error) {
        throw TenantCacheReplacementError(F::directoryCreation, error.detail());
    }

    const bool existed = anythingAt(*destination);
    std::optional<Bytes> previous;
    // Something that exists but cannot be read is refused before anything is written, because its
    // bytes could not be restored later.
    if (existed) {
        previous = readStored(*destination);
        if (!previous)
            throw TenantCacheReplacementError(F::destinationReadback, "existing file unreadable");
    }

    if (!writeNewPrivateFile(temporary, bytes, *fileSystem_)) {
        // Saved before the cleanup, whose own system calls may change `errno`.
        const int error = errno;
        removeArtifacts(temporary, backup);
        throw TenantCacheReplacementError(F::temporaryWrite, std::strerror(error));
    }
    // The validator sees the bytes as read from disk while the destination is still untouched. The
    // comparison comes first, so `staged` is known to hold a value when it is dereferenced.
    const auto staged = readStored(temporary);
    if (!equalBytes(staged, bytes) || !validating(*staged)) {
        removeArtifacts(temporary, backup);
        throw TenantCacheReplacementError(F::stagedReadback);
    }

    // Always throws, so the steps below need no return after calling it. The caller's failure is
    // reported only if the old state is back; otherwise the kind is `restoration`.
    auto undo = [&](F failure) {
        if (restorePrevious(*destination, backup, previous, *fileSystem_)) {
            removeArtifacts(temporary, backup);
            throw TenantCacheReplacementError(failure);
        }
        // The backup may hold the only good copy: keep it.
        ::unlink(temporary.c_str());
        throw TenantCacheReplacementError(F::restoration);
    };

    // The backup is a second name for the old file, so the rename below replaces the
    // destination atomically while the old bytes stay reachable until the end.
    if (existed && ::link(destination->c_str(), backup.c_str()) != 0)
        undo(F::replacement);
    if (fileSystem_->rename(temporary, *destination) != 0)
        undo(F::replacement);
    // The rename is lasting only once the folder entry is flushed; before that, a crash could
    // bring the old file back.
    if (fileSystem_->syncFolder(folder) != 0)
        undo(F::replacement);

    // The same check again, now through the final name, so success means that a later `read` had
    // these bytes to find.
    const auto stored = readStored(*destination);
    if (!equalBytes(stored, bytes) || !validating(*stored))
        undo(F::destinationReadback);

    // Once this succeeds the backup is gone, so a failed `chmod` below is undone from the bytes in
    // `previous`.
    if (!removeArtifacts(temporary, backup))
        undo(F::replacement);
    // The rename was synced above; leftover staging names after a crash are harmless.
    if (::chmod(destination->c_str(), 0600) != 0)
        undo(F::replacement);
}

void FileTenantCacheByteStore::withQuarantineTransactionLock(const std::function<void()>& body) {
    const fs::path folder = root_ / quarantineNamespace;
    // The lock file needs its folder first. A failure here is reported as a lock error, so callers
    // handle a single type for not getting in.
    try {
        createPrivateDirectories(folder);
    } catch (const FileError&) {
        throw TenantCacheTransactionLockError();
    }
    // Held until `body` returns or throws.
    TransactionLock held(folder / transactionLockFileName);
    body();
}

void FileTenantCacheByteStore::remove(const TenantCachePath& path) {
    const auto target = location(path);
    if (!target)
        return;
    // `remove_all` takes a single file or a whole tree, which is why `removeDirectory` can simply
    // forward here. An absent target is not an error.
    std::error_code ignored;
    fs::remove_all(*target, ignored);
}

void FileTenantCacheByteStore::removeDirectory(const TenantCachePath& path) {
    remove(path);
}

// Also true for things `read` refuses, such as a folder or a symbolic link. Callers can thus tell
// an unreadable entry from an absent one.
bool FileTenantCacheByteStore::exists(const TenantCachePath& path) const {
    const auto target = location(path);
    return target && anythingAt(*target);
}

std::vector<TenantCachePath> FileTenantCacheByteStore::allPaths() const {
    std::vector<TenantCachePath> paths;
    std::error_code error;
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied,
                                        error);
    // A root that does not exist yet ends here with an empty list.
    if (error)
        return paths;
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        std::error_code statusError;
        // Looks at the entry itself rather than at a link's target, so symbolic links are left
        // out.
        const auto status = it->symlink_status(statusError);
        if (statusError || !fs::is_regular_file(status))
            continue;
        TenantCachePath path;
        // Turns the file "a/b" below the root into {"a", "b"}, the form that `location` accepts.
        for (const auto& component : it->path().lexically_relative(root_))
            path.push_back(component.string());
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace velnor
