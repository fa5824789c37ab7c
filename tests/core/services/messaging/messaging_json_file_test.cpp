#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <thread>

#include "core/services/messaging/messaging_json_file.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using testing::TempDir;

struct Item {
    std::string name;
    Timestamp at;
};

Item decodeItem(const JsonValue& record) {
    return {required<std::string>(record, "name"), requiredReferenceDate(record, "at")};
}

Json writeItem(const Item& item) {
    return Json{{"name", item.name}, {"at", referenceDateSeconds(item.at)}};
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

void append(MessagingJsonFile& file, std::string name) {
    file.update<Item>(
        decodeItem,
        [&](std::vector<Item>& items) {
            items.push_back({name, timestampFromMillis(978307200000 + 1500)});
            return true;
        },
        [](const std::vector<Item>& items) { return encodeJsonList(items, writeItem); });
}

TEST(MessagingJsonFile, OneObjectPerPathAndWritesArePrivateAndCompact) {
    TempDir dir;
    const auto path = dir / "Velnor/items.json";
    auto file = MessagingJsonFile::at(path);
    EXPECT_EQ(MessagingJsonFile::at(dir.path() / "Velnor/../Velnor/items.json"), file);
    EXPECT_NE(MessagingJsonFile::at(dir / "Velnor/other.json"), file);

    EXPECT_TRUE(file->load<Item>(decodeItem).empty());
    append(*file, "a");
    EXPECT_EQ(readText(path), R"([{"at":1.5,"name":"a"}])");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto items = file->load<Item>(decodeItem);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].at, timestampFromMillis(978307201500));
}

// Two store objects over one file used to lose each other's entries; the shared lock keeps all.
TEST(MessagingJsonFile, ConcurrentUpdatesThroughSeparateHandlesLoseNothing) {
    TempDir dir;
    const auto path = dir / "items.json";
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 25; ++i)
                append(*MessagingJsonFile::at(path), std::to_string(w) + "-" + std::to_string(i));
        });
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(MessagingJsonFile::at(path)->load<Item>(decodeItem).size(), 100u);
}

TEST(MessagingJsonFile, AnUndecodableFileIsMovedAsideBeforeASave) {
    TempDir dir;
    const auto path = dir / "items.json";
    for (const char* damaged : {"{not json", R"([{"name":"a"}])", R"({"name":"a","at":1})",
                                R"([{"name":"a","at":"yesterday"}])"}) {
        std::filesystem::remove_all(dir.path());
        writeText(path, damaged);
        auto file = MessagingJsonFile::at(path);
        EXPECT_TRUE(file->load<Item>(decodeItem).empty()) << damaged;
        append(*file, "b");
        EXPECT_EQ(file->load<Item>(decodeItem).size(), 1u);
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path() != path && readText(entry.path()) == damaged)
                ++kept;
        EXPECT_EQ(kept, 1) << damaged;
    }
}
// Appending to the list through `append`, as the send log does.
void appendElement(MessagingJsonFile& file, const std::string& name) {
    file.append(decodeItem, writeItem({name, timestampFromMillis(978307200000 + 1500)}).dump());
}

std::string element(const std::string& name) {
    return R"({"at":1.5,"name":")" + name + R"("})";
}

std::vector<std::string> names(MessagingJsonFile& file) {
    std::vector<std::string> out;
    for (const auto& item : file.load<Item>(decodeItem))
        out.push_back(item.name);
    return out;
}

// A device that runs out of space in the middle of any write longer than the small record of
// an append in flight: half of it reaches the file first.
class FillingFileSystem final : public FileSystem {
  public:
    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (!full || size <= 42)
            return FileSystem::real().write(fd, data, size);
        (void)FileSystem::real().write(fd, data, size / 2);
        errno = ENOSPC;
        return -1;
    }
    int syncFile(int fd) override { return FileSystem::real().syncFile(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const std::filesystem::path& folder) override {
        return FileSystem::real().syncFolder(folder);
    }
    bool full = false;
};

// After the first append the file is extended where it stands, not replaced; a write the disk
// cuts short leaves the file as it was, and the next append lands once there is room.
TEST(MessagingJsonFile, AppendsExtendTheFileInPlaceAndAFullDiskLeavesItWhole) {
    TempDir dir;
    const auto path = dir / "log.json";
    FillingFileSystem fileSystem;
    MessagingJsonFile file(path, fileSystem);
    appendElement(file, "a");
    struct stat first {};
    ASSERT_EQ(::stat(path.c_str(), &first), 0);
    appendElement(file, "b");
    struct stat second {};
    ASSERT_EQ(::stat(path.c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino);
    EXPECT_EQ(readText(path), "[" + element("a") + "," + element("b") + "]");

    fileSystem.full = true;
    appendElement(file, "lost to the full disk");
    EXPECT_EQ(readText(path), "[" + element("a") + "," + element("b") + "]");
    fileSystem.full = false;
    appendElement(file, "c");
    EXPECT_EQ(names(file), (std::vector<std::string>{"a", "b", "c"}));
    MessagingJsonFile reopened(path);
    EXPECT_EQ(names(reopened), (std::vector<std::string>{"a", "b", "c"}));
}

// What a crash in the middle of an append can leave: the next process to read the file cuts it
// back to the last element the append wrote whole, or to where the closing bracket stood, which
// keeps every element written before; appends after the one that flushed the record are covered
// by it too. A file that is whole, or damaged beyond what the appends could have touched, is left
// to the usual rules.
TEST(MessagingJsonFile, AnAppendCutShortByACrashIsUndoneAtTheNextRead) {
    const std::string before = "[" + element("a") + "," + element("b") + "]";
    const std::string tail = "," + element("c") + "]";
    const std::string open = before.substr(0, before.size() - 1);
    // The record of an earlier append that still covers the one cut short.
    const std::size_t earlier = element("a").size() + 2;
    struct Case {
        const char* what;
        std::string onDisk;
        std::vector<std::string> read;
        std::size_t recordBefore;
    };
    const std::vector<Case> cases{
        {"bracket overwritten, nothing more", open + ",", {"a", "b"}, before.size()},
        {"half the element", open + tail.substr(0, 9), {"a", "b"}, before.size()},
        {"all but the bracket",
         open + tail.substr(0, tail.size() - 1),
         {"a", "b", "c"},
         before.size()},
        {"the whole append", open + tail, {"a", "b", "c"}, before.size()},
        {"a later append cut short", open + tail.substr(0, 9), {"a", "b"}, earlier},
        {"a later append, zeros where its element was",
         open + "," + std::string(20, '\0'),
         {"a", "b"},
         earlier},
        {"damaged before the append",
         "[" + element("a") + ",{" + before.substr(20),
         {},
         before.size()},
        {"damaged before the record",
         "[" + element("a").substr(0, 5) + "," + element("b"),
         {},
         earlier},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = dir / "log.json";
        writeText(path, c.onDisk);
        char record[43];
        std::snprintf(record, sizeof record, "%020zu %020zu\n", c.recordBefore,
                      before.size() + (std::size_t{1} << 20));
        writeText(dir / "log.json.append", record);

        MessagingJsonFile file(path);
        EXPECT_EQ(names(file), c.read) << c.what;
        appendElement(file, "d");
        auto expected = c.read;
        expected.push_back("d");
        EXPECT_EQ(names(file), expected) << c.what;
        MessagingJsonFile reopened(path);
        EXPECT_EQ(names(reopened), expected) << c.what;
    }
}

// One record covers the appends that follow it within its reach, so they flush the file alone.
TEST(MessagingJsonFile, AppendsWithinTheRecordsReachFlushOnlyTheFile) {
    struct CountingFileSystem final : FileSystem {
        int syncFile(int fd) override { return FileSystem::real().syncFile(fd); }
        int syncData(int fd) override {
            ++flushes;
            return FileSystem::real().syncData(fd);
        }
        int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
            return FileSystem::real().rename(from, to);
        }
        int syncFolder(const std::filesystem::path& folder) override {
            return FileSystem::real().syncFolder(folder);
        }
        int flushes = 0;
    } fileSystem;
    TempDir dir;
    MessagingJsonFile file(dir / "log.json", fileSystem);
    for (int i = 0; i < 12; ++i)
        appendElement(file, "e" + std::to_string(i));
    // The first replaces the file; the second flushes the record and the file; the rest the file.
    EXPECT_EQ(fileSystem.flushes, 2 + 10);
    EXPECT_EQ(names(file).size(), 12u);
}

TEST(CancellableMutex, AWaitEndsWhenItsCallerIsCancelled) {
    CancellableMutex turn;
    turn.lock({});
    std::stop_source stop;
    std::thread waiter([&] { EXPECT_THROW(turn.lock(stop.get_token()), CancelledError); });
    stop.request_stop();
    waiter.join();
    turn.unlock();
    turn.lock({});  // still free for others after the cancelled wait
    turn.unlock();
}

}  // namespace
}  // namespace velnor
