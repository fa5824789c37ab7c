/*
 * Runs the regular-file readers against real entries in a temporary folder and checks what they
 * return or refuse. A refusal arrives as an exception, which failureOf turns into an optional
 * kind, so that each expectation compares a single value. The plain and the private reader share
 * the table of things that are not regular files; the private one is then tested for its
 * permission rule.
 */
#include "core/platform/storage/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using Kind = RegularFileErrorKind;

// Empty means the read returned normally. An exception of another type is not caught here and
// fails the test.
std::optional<Kind> failureOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const RegularFileError& e) {
        return e.kind();
    }
    return std::nullopt;
}

// The mode is set after the file is written because the umask can narrow the mode a new file gets.
void writeText(const fs::path& path, const std::string& text, mode_t mode = 0600) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

TEST(RegularFile, ReadsARegularFileWithinItsLimit) {
    testing::TempDir dir;
    writeText(dir / "file", "contents");
    // The limit is inclusive: "contents" is 8 bytes, so 8 passes and 7, below, is too large.
    EXPECT_EQ(readRegularFile(dir / "file", 8), "contents");
    EXPECT_EQ(readRegularFileBytes(dir / "file", 100), toBytes("contents"));
    writeText(dir / "empty", "");
    EXPECT_EQ(readRegularFile(dir / "empty", 0), "");
    EXPECT_EQ(failureOf([&] { readRegularFile(dir / "file", 7); }), Kind::tooLarge);
}

TEST(RegularFile, RefusesEverythingButARegularFileWithoutBlocking) {
    testing::TempDir dir;
    writeText(dir / "target", "secret");
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_directory(dir / "folder");
    // Nobody ever opens the FIFO's other end: a blocking open would wait forever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    testing::BlockingCallGuard guard;
    const struct {
        const char* name;
        fs::path path;
        Kind kind;
    } cases[] = {
        {"fifo", dir / "fifo", Kind::notRegularFile},
        {"symbolic link", dir / "link", Kind::notRegularFile},
        {"folder", dir / "folder", Kind::notRegularFile},
        {"character device", "/dev/zero", Kind::notRegularFile},
        {"missing", dir / "missing", Kind::missing},
        {"below a file", dir / "target" / "child", Kind::missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf([&] { readRegularFile(c.path, 1024); }), c.kind) << c.name;
        // The kind of file is reported ahead of its permissions: /dev/zero is not 0600 either, yet
        // the answer is notRegularFile. The link's target is 0600, so following the link would
        // have succeeded.
        EXPECT_EQ(failureOf([&] { readPrivateRegularFile(c.path, 1024); }), c.kind) << c.name;
    }
    EXPECT_EQ(readRegularFile(dir / "target", 1024), "secret") << "the link's target is intact";
}

TEST(RegularFile, PrivateFileMustBeOwnedWithExactlyTheMode) {
    testing::TempDir dir;
    writeText(dir / "key", "k", 0600);
    EXPECT_EQ(readPrivateRegularFile(dir / "key", 16), "k");
    // 0400 grants less than 0600 and is still refused: the mode must match exactly.
    for (const mode_t mode : {0644, 0640, 0604, 0400, 0700}) {
        ::chmod((dir / "key").c_str(), mode);
        EXPECT_EQ(failureOf([&] { readPrivateRegularFile(dir / "key", 16); }), Kind::notPrivate)
            << std::oct << mode;
    }
    // The loop left the file at 0700, which passes once the caller asks for that mode.
    EXPECT_EQ(readPrivateRegularFile(dir / "key", 16, 0700), "k");
}

}  // namespace
}  // namespace velnor
