/*
 * Runs a disk-backed byte store against real files in a temporary folder and checks both what
 * callers get back and what is left on disk. The fixture supplies a store, one path and two
 * distinguishable byte strings. The replace tests follow one sequence: stage the bytes, validate
 * the staged copy, rename it into place, validate again, and undo the change if a late step fails.
 * A recording file system exposes the order of syncs and renames. The lock tests hold the
 * transaction lock in this process and then in a forked child, and expect a second holder to be
 * refused at once.
 */
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/platform/storage/atomic_file.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/core/platform/storage/recording_file_system.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

// Masking with 07777 drops the file type bits but keeps setuid, setgid and sticky, so an
// unexpected special bit also fails a comparison with 0600 or 0700. If stat fails, the zeroed
// struct makes the result 0.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Every file below `folder` whose name marks it as a staging or backup file.
std::vector<std::string> stagingFiles(const fs::path& folder) {
    // The iterator throws when `folder` does not exist, so a caller must have made the root first,
    // directly or through an earlier store call.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(".velnor-"))
            found.push_back(name);
    }
    return found;
}

// Sets the process umask for one test, so file modes are shown not to depend on it.
class ScopedUmask {
  public:
    // ::umask returns the mask it replaces, so one call both sets the new mask and saves the old
    // one. The mask belongs to the whole process, hence the restore in the destructor.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

  private:
    mode_t previous_;
};

class FileTenantCacheByteStoreTest : public ::testing::Test {
  protected:
    testing::TempDir dir;
    // Members initialise in declaration order: `root` needs `dir`, and `store` needs `root`.
    // Keeping the root one level below the temporary folder leaves room beside it for files that
    // the store must not reach.
    fs::path root = dir / "Cache";
    FileTenantCacheByteStore store{root};
    const TenantCachePath path{"user", "workspace", "state.enc"};
    const Bytes oldBytes = toBytes("old envelope");
    const Bytes newBytes = toBytes("new envelope");
    static bool acceptAll(ByteView) { return true; }
};

TEST_F(FileTenantCacheByteStoreTest, ReplaceCreatesPrivateFoldersAndFileWhateverTheUmask) {
    // A mask of 0 removes no bits, so a file created with mode 0666 would really end up as 0666.
    // The private modes below must therefore come from the store.
    ScopedUmask permissive(0);
    store.replace(newBytes, path, acceptAll);

    EXPECT_EQ(store.read(path), newBytes);
    EXPECT_EQ(modeOf(root / "user" / "workspace" / "state.enc"), 0600u);
    EXPECT_EQ(modeOf(root / "user" / "workspace"), 0700u);
    EXPECT_EQ(modeOf(root / "user"), 0700u);
    EXPECT_TRUE(stagingFiles(root).empty());

    // The second replace meets an existing file, which is a different case from creating one: the
    // new file must carry 0600 again and the staged copy must be gone.
    store.replace(oldBytes, path, acceptAll);
    EXPECT_EQ(store.read(path), oldBytes);
    EXPECT_EQ(modeOf(root / "user" / "workspace" / "state.enc"), 0600u);
    EXPECT_TRUE(stagingFiles(root).empty());
}

TEST_F(FileTenantCacheByteStoreTest, WriteIsPrivateWhateverTheUmask) {
    ScopedUmask permissive(0);
    store.write(newBytes, {"Quarantine", "v1", "legacy.enc"});
    EXPECT_EQ(store.read({"Quarantine", "v1", "legacy.enc"}), newBytes);
    EXPECT_EQ(modeOf(root / "Quarantine" / "v1" / "legacy.enc"), 0600u);
    EXPECT_EQ(modeOf(root / "Quarantine" / "v1"), 0700u);
}

TEST_F(FileTenantCacheByteStoreTest, RejectedStagingLeavesTheDestinationAsItWas) {
    for (const bool hadPrevious : {false, true}) {
        SCOPED_TRACE(hadPrevious);
        // On the first pass there is nothing to remove, so this relies on remove accepting an
        // absent path. On the second pass it gives the same clean start.
        store.remove(path);
        if (hadPrevious)
            store.replace(oldBytes, path, acceptAll);
        try {
            // A validator that refuses everything stops the replace at its first call, on the
            // staged copy, so the error kind is stagedReadback and the destination has not been
            // touched yet.
            store.replace(newBytes, path, [](ByteView) { return false; });
            FAIL() << "expected a replacement error";
        } catch (const TenantCacheReplacementError& error) {
            EXPECT_EQ(error.kind(), TenantCacheReplacementFailure::stagedReadback);
        }
        if (hadPrevious)
            EXPECT_EQ(store.read(path), oldBytes);
        else
            EXPECT_FALSE(store.exists(path));
        EXPECT_TRUE(stagingFiles(root).empty());
    }
}

TEST_F(FileTenantCacheByteStoreTest, FailedDestinationReadbackIsUndone) {
    for (const bool hadPrevious : {false, true}) {
        SCOPED_TRACE(hadPrevious);
        store.remove(path);
        if (hadPrevious)
            store.replace(oldBytes, path, acceptAll);
        // Counts the validator calls of a single replace and starts at 0 on each pass. The first
        // call gives 1 == 1 and accepts; the second gives 2 == 1 and refuses.
        int calls = 0;
        // Accepts the staged copy, refuses the same bytes once they are in place.
        auto acceptOnce = [&](ByteView) { return ++calls == 1; };
        try {
            store.replace(newBytes, path, acceptOnce);
            FAIL() << "expected a replacement error";
        } catch (const TenantCacheReplacementError& error) {
            EXPECT_EQ(error.kind(), TenantCacheReplacementFailure::destinationReadback);
        }
        // Exactly two calls: putting the old bytes back does not consult the validator, which
        // would refuse them too.
        EXPECT_EQ(calls, 2);
        if (hadPrevious)
            EXPECT_EQ(store.read(path), oldBytes);
        else
            EXPECT_FALSE(store.exists(path));
        EXPECT_TRUE(stagingFiles(root).empty());
    }
}

TEST_F(FileTenantCacheByteStoreTest, UnreadableDestinationFailsBeforeAnythingIsWritten) {
    // A folder where the record should be: it exists but holds no readable bytes.
    fs::create_directories(root / "user" / "workspace" / "state.enc");
    // The validator below assigns true and returns it, so one call would both accept the bytes and
    // set this flag. If it is still false, the replace gave up before validating a staged copy.
    bool validated = false;
    try {
        store.replace(newBytes, path, [&](ByteView) { return validated = true; });
        FAIL() << "expected a replacement error";
    } catch (const TenantCacheReplacementError& error) {
        EXPECT_EQ(error.kind(), TenantCacheReplacementFailure::destinationReadback);
    }
    EXPECT_FALSE(validated);
    EXPECT_TRUE(fs::is_directory(root / "user" / "workspace" / "state.enc"));
    EXPECT_TRUE(stagingFiles(root).empty());
    // read and exists answer different questions: an entry without readable bytes still counts as
    // existing, so a caller cannot take nullopt to mean that the path is free.
    EXPECT_EQ(store.read(path), std::nullopt);
    EXPECT_TRUE(store.exists(path));
}

// The order is what protects the data. Syncing the file before the rename keeps a crash from
// exposing the final name with incomplete contents, and syncing the folder afterwards makes the
// rename itself durable.
TEST(FileTenantCacheByteStoreDurability, EveryWriteFlushesTheFolderAfterItsRename) {
    testing::TempDir dir;
    testing::RecordingFileSystem fileSystem;
    FileTenantCacheByteStore store(dir / "Cache", fileSystem);
    const TenantCachePath path{"user", "workspace", "state.enc"};
    const std::vector<std::string> durable{"sync file", "rename state.enc",
                                           "sync folder workspace"};
    store.write(toBytes("first"), path);
    EXPECT_EQ(fileSystem.steps, durable) << "write";
    fileSystem.steps.clear();
    store.replace(toBytes("second"), path, [](ByteView) { return true; });
    EXPECT_EQ(fileSystem.steps, durable) << "replace";

    // A rename that cannot be made durable is undone: the old bytes stay.
    fileSystem.steps.clear();
    // The switch stays on while the store undoes the rename, so the undo cannot depend on a
    // successful folder sync either.
    fileSystem.failFolderSyncs = true;
    try {
        store.replace(toBytes("third"), path, [](ByteView) { return true; });
        FAIL() << "expected a replacement error";
    } catch (const TenantCacheReplacementError& error) {
        EXPECT_EQ(error.kind(), TenantCacheReplacementFailure::replacement);
    }
    // The undo may record further steps, so only the first three are compared. This has to be an
    // ASSERT because begin() + 3 would run past the end of a shorter list.
    ASSERT_GE(fileSystem.steps.size(), 3u);
    EXPECT_EQ(std::vector(fileSystem.steps.begin(), fileSystem.steps.begin() + 3), durable);
    EXPECT_EQ(store.read(path), toBytes("second"));
}

TEST_F(FileTenantCacheByteStoreTest, ReadsOnlyRegularFilesWithoutBlocking) {
    const fs::path folder = root / "user" / "workspace";
    fs::create_directories(folder);
    // Opening a FIFO for reading normally waits for a writer, and this one has none, so a plain
    // open in the store would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo.enc").c_str(), 0600), 0);
    std::ofstream(dir / "elsewhere") << "not ours";
    fs::create_symlink(dir / "elsewhere", folder / "link.enc");
    testing::BlockingCallGuard guard;
    for (const char* name : {"fifo.enc", "link.enc"}) {
        EXPECT_EQ(store.read({"user", "workspace", name}), std::nullopt) << name;
        EXPECT_TRUE(store.exists({"user", "workspace", name})) << name;
        try {
            store.replace(newBytes, {"user", "workspace", name}, acceptAll);
            // ADD_FAILURE does not return from the test as FAIL would, so the second name is still
            // tried after a failure on the first.
            ADD_FAILURE() << name << " was replaced";
        } catch (const TenantCacheReplacementError& error) {
            EXPECT_EQ(error.kind(), TenantCacheReplacementFailure::destinationReadback) << name;
        }
    }
    // symlink_status does not follow links. Both entries must still be the original objects, not
    // regular files renamed over them.
    EXPECT_EQ(fs::symlink_status(folder / "fifo.enc").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::read_symlink(folder / "link.enc"), dir / "elsewhere");
}

TEST_F(FileTenantCacheByteStoreTest, FolderThatCannotBeCreatedIsDirectoryCreation) {
    fs::create_directories(root);
    std::ofstream(root / "user") << "a file where a folder belongs";
    try {
        store.replace(newBytes, path, acceptAll);
        FAIL() << "expected a replacement error";
    } catch (const TenantCacheReplacementError& error) {
        EXPECT_EQ(error.kind(), TenantCacheReplacementFailure::directoryCreation);
    }
    // The same obstacle reaches callers of write as a FileError, while replace wraps it in its own
    // error type with a kind.
    EXPECT_THROW(store.write(newBytes, path), FileError);
}

TEST_F(FileTenantCacheByteStoreTest, ListsEveryFileIncludingHiddenOnesAndRemovesFolders) {
    store.write(oldBytes, {"a", "w1", "state.enc"});
    store.write(oldBytes, {"a", "w2", ".hidden"});
    // "ab" begins with the same letter as "a", so removing folder {"a"} below would take this file
    // too if paths were matched as plain text.
    store.write(oldBytes, {"ab", "w1", "state.enc"});
    fs::create_directories(root / "empty-folder");

    auto paths = store.allPaths();
    // The listing order is not part of what is tested, so the paths are sorted before the
    // comparison. The empty folder must not show up among them.
    std::ranges::sort(paths);
    EXPECT_EQ(paths,
              (std::vector<TenantCachePath>{
                  {"a", "w1", "state.enc"}, {"a", "w2", ".hidden"}, {"ab", "w1", "state.enc"}}));

    store.removeDirectory({"a"});
    EXPECT_EQ(store.allPaths(), (std::vector<TenantCachePath>{{"ab", "w1", "state.enc"}}));
    store.remove({"ab", "w1", "state.enc"});
    EXPECT_FALSE(store.exists({"ab", "w1", "state.enc"}));
    store.remove({"never", "there"});  // best effort, no error
}

TEST_F(FileTenantCacheByteStoreTest, PathsThatWouldLeaveTheirFolderAreRefused) {
    fs::create_directories(root);
    std::ofstream(dir / "outside") << "secret";
    // Each entry breaks a different rule: no components at all, which would name the root itself;
    // dot names; a separator inside a component; an empty component; and an embedded NUL. The
    // explicit length 3 keeps that NUL in the string, whereas a C call would stop there and see
    // just "a".
    for (const TenantCachePath& bad : std::vector<TenantCachePath>{{},
                                                                   {".."},
                                                                   {"..", "outside"},
                                                                   {"a/b"},
                                                                   {""},
                                                                   {"."},
                                                                   {"a", ".."},
                                                                   {std::string("a\0b", 3)}}) {
        SCOPED_TRACE(joinedTenantCachePath(bad));
        EXPECT_EQ(store.read(bad), std::nullopt);
        EXPECT_FALSE(store.exists(bad));
        EXPECT_THROW(store.write(newBytes, bad), FileError);
        EXPECT_THROW(store.replace(newBytes, bad, acceptAll), TenantCacheReplacementError);
        // Refused without an error. The checks after the loop show that it deleted nothing: an
        // empty path taken literally would remove the root, and {"..", "outside"} the file beside
        // it.
        store.removeDirectory(bad);
    }
    EXPECT_TRUE(fs::exists(dir / "outside"));
    EXPECT_TRUE(fs::exists(root));
}

TEST_F(FileTenantCacheByteStoreTest, UnlistableRootGivesNoPaths) {
    // This test creates no root of its own and stores nothing first; the listing must come back
    // empty instead of throwing.
    EXPECT_TRUE(store.allPaths().empty());
}

TEST_F(FileTenantCacheByteStoreTest, TransactionLockExcludesASecondHolderEvenInThisProcess) {
    int runs = 0;
    store.withQuarantineTransactionLock([&] {
        ++runs;
        // A second store over the same root opens its own descriptor: a per-process lock would
        // let it in.
        FileTenantCacheByteStore other(root);
        bool nestedRan = false;
        EXPECT_THROW(other.withQuarantineTransactionLock([&] { nestedRan = true; }),
                     TenantCacheTransactionLockError);
        EXPECT_FALSE(nestedRan);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(modeOf(root / "Quarantine" / ".transaction.lock"), 0600u);

    // Released afterwards, also when the body throws.
    EXPECT_THROW(store.withQuarantineTransactionLock([] { throw std::runtime_error("body"); }),
                 std::runtime_error);
    // This would throw TenantCacheTransactionLockError if the body that threw had left the lock
    // held.
    store.withQuarantineTransactionLock([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    // The lock file outlives the lock. If it were deleted on release, two holders could each lock
    // a different file under the same name.
    EXPECT_TRUE(fs::exists(root / "Quarantine" / ".transaction.lock"));
}

TEST_F(FileTenantCacheByteStoreTest, TransactionLockHeldByAnotherProcessFailsAtOnce) {
    store.withQuarantineTransactionLock([] {});  // creates the lock file
    const fs::path lockFile = root / "Quarantine" / ".transaction.lock";
    // `ready` carries the child's report that it holds the lock, and `release` carries the
    // parent's permission to let go. Without both, the result would depend on timing.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other process: only system calls from here on.
        const int fd = ::open(lockFile.c_str(), O_RDWR);
        // Zeroed l_start and l_len make the request cover the whole file, and open file
        // description locks require l_pid to be 0. F_OFD_SETLK returns at once on a conflict
        // instead of waiting.
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        const char status = (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &request) == 0) ? 'y' : 'n';
        (void)!::write(ready[1], &status, 1);
        // The read keeps the child alive, and with it the lock, until the parent writes a byte.
        // _exit then skips destructors and exit handlers, so the child does not clean up the
        // temporary folder that the parent still uses.
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    char status = 0;
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'y');
    bool ran = false;
    EXPECT_THROW(store.withQuarantineTransactionLock([&] { ran = true; }),
                 TenantCacheTransactionLockError);
    EXPECT_FALSE(ran);

    (void)!::write(release[1], "x", 1);
    // The child's lock goes when its descriptor closes at exit. Waiting for that exit is what
    // makes the next attempt certain to find the lock free.
    int exitStatus = 0;
    ::waitpid(child, &exitStatus, 0);
    store.withQuarantineTransactionLock([&] { ran = true; });
    EXPECT_TRUE(ran);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(FileTenantCacheByteStoreTest, TransactionLockUnavailableWhenItsFolderCannotBeMade) {
    fs::create_directories(root);
    // A regular file takes the folder's name. The caller sees the lock error, not a FileError, and
    // the body must not run without the lock.
    std::ofstream(root / "Quarantine") << "not a folder";
    bool ran = false;
    EXPECT_THROW(store.withQuarantineTransactionLock([&] { ran = true; }),
                 TenantCacheTransactionLockError);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace velnor
