#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "core/platform/storage/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(entryCount(temp.path()), 1u);

    // A folder where a file is expected cannot be read: an error, not "absent".
    EXPECT_THROW(readFileIfPresent(temp / "taken"), FileError);
}

TEST(AtomicFile, MoveAsideNeverReplacesAnEarlierCopy) {
    testing::TempDir temp;
    const fs::path file = temp / "prefs.json";
    std::ofstream(file) << "one";
    EXPECT_EQ(moveAside(file, "corrupt"), temp / "prefs.corrupt-1.json");
    std::ofstream(file) << "two";
    EXPECT_EQ(moveAside(file, "corrupt"), temp / "prefs.corrupt-2.json");
    EXPECT_EQ(readFileIfPresent(temp / "prefs.corrupt-1.json"), "one");
    EXPECT_EQ(readFileIfPresent(temp / "prefs.corrupt-2.json"), "two");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_THROW(moveAside(file, "corrupt"), FileError);
}

}  // namespace
}  // namespace velnor
