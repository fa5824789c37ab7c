/*
 * Exercises writing, reading and moving aside files on a real temporary folder. Most tests write
 * through writeFileAtomically and read back with readFileIfPresent, which tells an absent file
 * (nullopt) from an unreadable one (FileError). Where the order of flushes and renames matters, a
 * RecordingFileSystem is passed in and its recorded steps are compared.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/platform/storage/atomic_file.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/core/platform/storage/recording_file_system.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

// Hidden entries count too, so a leftover temporary file beside the target is noticed whatever its
// name.
std::size_t entryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(AtomicFile, WritesAndReplacesPrivatelyWithoutLeftovers) {
    testing::TempDir temp;
    const fs::path file = temp / "suite.json";
    EXPECT_EQ(readFileIfPresent(file), std::nullopt);

    writeFileAtomically(file, asBytes("first"));
    writeFileAtomically(file, asBytes("second, longer"));
    EXPECT_EQ(readFileIfPresent(file), "second, longer");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entryCount(temp.path()), 1u) << "no temporary file left behind";

    // An empty write leaves an existing file of zero bytes, which reads as "" and not as nullopt.
    writeFileAtomically(file, {});
    EXPECT_EQ(readFileIfPresent(file), "");
}

TEST(AtomicFile, FailuresAreTypedAndLeaveTheOldFile) {
    testing::TempDir temp;
    try {
        writeFileAtomically(temp / "missing-folder/file", asBytes("x"));
        ADD_FAILURE() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileErrorKind::write);
    }

    // Renaming over a folder fails: the folder stays and no temporary file is left.
    fs::create_directory(temp / "taken");
    std::ofstream(temp / "taken/inside") << "keep";
    try {
        writeFileAtomically(temp / "taken", asBytes("x"));
        ADD_FAILURE() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileErrorKind::rename);
    }
    EXPECT_EQ(readFileIfPresent(temp / "taken/inside"), "keep");
    // The one entry is "taken", so neither failed write left anything behind.
    EXPECT_EQ(entryCount(temp.path()), 1u);

    // A folder where a file is expected cannot be read: an error, not "absent".
    EXPECT_THROW(readFileIfPresent(temp / "taken"), FileError);
}

TEST(AtomicFile, FlushesTheFileThenRenamesThenFlushesTheFolder) {
    testing::TempDir temp;
    const fs::path folder = temp / "suite";
    fs::create_directory(folder);
    testing::RecordingFileSystem fileSystem;
    writeFileAtomically(folder / "prefs.json", asBytes("one"), 0600, fileSystem);
    // The order is the guarantee: flushing the file first means a crash after the rename cannot
    // expose a name with incomplete contents, and flushing the folder makes the rename itself
    // durable.
    const std::vector<std::string> durable{"sync file", "rename prefs.json", "sync folder suite"};
    EXPECT_EQ(fileSystem.steps, durable);

    // A folder that cannot be flushed is a failed write, although the new contents are in place.
    fileSystem.steps.clear();
    fileSystem.failFolderSyncs = true;
    try {
        writeFileAtomically(folder / "prefs.json", asBytes("two"), 0600, fileSystem);
        ADD_FAILURE() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileErrorKind::write);
        // rfind with position 0 matches only at the start, so this is a prefix check.
        EXPECT_EQ(e.detail().rfind("fsync folder", 0), 0u) << e.detail();
    }
    EXPECT_EQ(fileSystem.steps, durable);
    EXPECT_EQ(readFileIfPresent(folder / "prefs.json"), "two");
}

TEST(AtomicFile, ReadingRefusesWhatIsNotARegularFileWithoutBlocking) {
    testing::TempDir temp;
    ASSERT_EQ(::mkfifo((temp / "fifo.json").c_str(), 0600), 0);
    std::ofstream(temp / "target.json") << "{}";
    fs::create_symlink(temp / "target.json", temp / "link.json");
    std::ofstream(temp / "big.json") << "12345";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The guard
    // has to exist before the first read to break such a wait.
    testing::BlockingCallGuard guard;
    // The link's target is a readable regular file, so its refusal is due to the link itself.
    for (const char* name : {"fifo.json", "link.json"}) {
        try {
            readFileIfPresent(temp / name);
            ADD_FAILURE() << name << " was read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), FileErrorKind::read) << name;
        }
    }
    // The size limit is inclusive: five bytes fail with a limit of 4 and pass with 5.
    EXPECT_THROW(readFileIfPresent(temp / "big.json", 4), FileError);
    EXPECT_EQ(readFileIfPresent(temp / "big.json", 5), "12345");
}

TEST(AtomicFile, MoveAsideNeverReplacesAnEarlierCopy) {
    testing::TempDir temp;
    const fs::path file = temp / "prefs.json";
    std::ofstream(file) << "one";
    // The label and number go before the extension. The second move finds corrupt-1 taken and uses
    // corrupt-2, so both copies survive.
    EXPECT_EQ(moveAside(file, "corrupt"), temp / "prefs.corrupt-1.json");
    std::ofstream(file) << "two";
    EXPECT_EQ(moveAside(file, "corrupt"), temp / "prefs.corrupt-2.json");
    EXPECT_EQ(readFileIfPresent(temp / "prefs.corrupt-1.json"), "one");
    EXPECT_EQ(readFileIfPresent(temp / "prefs.corrupt-2.json"), "two");
    EXPECT_FALSE(fs::exists(file));
    // The file was already moved away, and a missing source is an error rather than a silent
    // no-op.
    EXPECT_THROW(moveAside(file, "corrupt"), FileError);
}

}  // namespace
}  // namespace velnor
