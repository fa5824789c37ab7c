#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "core/services/messaging/file_journal.h"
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
    std::atomic<bool> full = false;  // the journal's worker writes through it too
};

// After the first append the file is left where it stands: each append is a line of the journal
// beside it, which the next start reads with the file and the object's end folds in, leaving the
// bytes in-place appends would have. A line the disk cuts short is dropped (logged) and the
// journal ends before it; the next append lands once there is room.
TEST(MessagingJsonFile, AppendsGoToAJournalThatTheEndFoldsIntoTheFile) {
    TempDir dir;
    const auto path = dir / "log.json";
    const std::vector<std::string> all{"a", "b", "c"};
    FillingFileSystem fileSystem;
    {
        MessagingJsonFile file(path, fileSystem);
        appendElement(file, "a");
        struct stat first {};
        ASSERT_EQ(::stat(path.c_str(), &first), 0);
        appendElement(file, "b");
        struct stat second {};
        ASSERT_EQ(::stat(path.c_str(), &second), 0);
        EXPECT_EQ(second.st_ino, first.st_ino);
        EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
        EXPECT_EQ(readText(path), "[" + element("a") + "]");

        fileSystem.full = true;
        appendElement(file, "lost to the full disk");
        fileSystem.full = false;
        appendElement(file, "c");
        EXPECT_EQ(names(file), all);
        MessagingJsonFile afterACrash(path);
        EXPECT_EQ(names(afterACrash), all);
    }
    EXPECT_EQ(readText(path), "[" + element("a") + "," + element("b") + "," + element("c") + "]");
    EXPECT_TRUE(file_journal::list(path).empty());
    MessagingJsonFile reopened(path);
    EXPECT_EQ(names(reopened), all);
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

// After the first append, an append flushes one line of a journal and nothing else: it never
// replaces or extends the file (only the worker's folds rewrite it), so no flush on its road has
// to record a new size or place on disk.
TEST(MessagingJsonFile, AppendsAfterTheFirstFlushOnlyTheJournal) {
    struct CountingFileSystem final : FileSystem {
        int syncFile(int fd) override {
            count(fd);
            return FileSystem::real().syncFile(fd);
        }
        int syncData(int fd) override {
            count(fd);
            return FileSystem::real().syncData(fd);
        }
        int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
            count(-1);
            return FileSystem::real().rename(from, to);
        }
        int syncFolder(const std::filesystem::path& folder) override {
            count(-1);
            return FileSystem::real().syncFolder(folder);
        }
        // What the thread that appends does (the file's writer, which makes the first step);
        // the journal worker's steps are not counted.
        void count(int fd) {
            std::lock_guard lock(mutex);
            if (caller == std::thread::id())
                caller = std::this_thread::get_id();
            if (std::this_thread::get_id() != caller)
                return;
            const auto name =
                fd < 0 ? std::filesystem::path()
                       : std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
            ++(name.filename().string().starts_with("log.json.journal.") ? journalFlushes
                                                                         : otherSteps);
        }
        std::mutex mutex;
        std::thread::id caller;
        int journalFlushes = 0;
        int otherSteps = 0;
    } fileSystem;
    TempDir dir;
    MessagingJsonFile file(dir / "log.json", fileSystem);
    appendElement(file, "first");
    const int otherSteps = fileSystem.otherSteps;
    const int journalFlushes = fileSystem.journalFlushes;
    for (int i = 0; i < 11; ++i)
        appendElement(file, "e" + std::to_string(i));
    EXPECT_EQ(names(file).size(), 12u);
    EXPECT_EQ(fileSystem.otherSteps, otherSteps);
    EXPECT_EQ(fileSystem.journalFlushes, journalFlushes + 11);
}

// Someone else's file put at the path the moment the log's own rename lands is read again, not
// taken for the file the log wrote: whether it came by a rename of its own or was written over
// the log's new file in place.
TEST(MessagingJsonFile, AFileReplacedAsSoonAsTheLogWroteItIsReadAgain) {
    struct ReplacingFileSystem final : FileSystem {
        int syncFile(int fd) override { return FileSystem::real().syncFile(fd); }
        int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
            const int result = FileSystem::real().rename(from, to);
            if (result == 0 && to == target && armed.exchange(false))
                replace(to);
            return result;
        }
        int syncFolder(const std::filesystem::path& folder) override {
            return FileSystem::real().syncFolder(folder);
        }
        std::filesystem::path target;
        std::function<void(const std::filesystem::path&)> replace;
        std::atomic<bool> armed = true;
    };
    const std::string theirs = "[" + element("theirs") + "]";
    const struct {
        const char* how;
        std::function<void(const std::filesystem::path&)> replace;
    } cases[] = {
        {"in place", [&](const std::filesystem::path& path) { writeText(path, theirs); }},
        {"by a rename",
         [&](const std::filesystem::path& path) {
             writeText(path.string() + ".theirs", theirs);
             std::filesystem::rename(path.string() + ".theirs", path);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = dir / "log.json";
        ReplacingFileSystem fileSystem;
        fileSystem.target = path;
        fileSystem.replace = c.replace;
        {
            MessagingJsonFile file(path, fileSystem);
            appendElement(file, "a");
            ASSERT_FALSE(fileSystem.armed) << c.how;
            EXPECT_EQ(names(file), std::vector<std::string>{"theirs"}) << c.how;
            appendElement(file, "b");
            EXPECT_EQ(names(file), (std::vector<std::string>{"theirs", "b"})) << c.how;
        }
        EXPECT_EQ(readText(path), "[" + element("theirs") + "," + element("b") + "]") << c.how;
    }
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
