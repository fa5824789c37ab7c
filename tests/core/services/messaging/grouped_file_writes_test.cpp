#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "core/services/messaging/file_journal.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/inbound_thread_journal.h"
#include "core/services/messaging/inbound_thread_store.h"
#include "core/services/messaging/messaging_json_file.h"
#include "tests/core/services/messaging/file_send_log.h"
#include "tests/core/services/messaging/inbound_router_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using testing::TempDir;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The real file system, watched at each step of every write, whether it replaces a file or
// writes into one. Each step runs under one lock, and before and after it the files are read as
// a crash at that moment would leave them: every append already answered must be there, and
// only once. It also counts the flushes and notes whether two threads ever wrote one file at once
// (a journal and the file it belongs to are two files).
class CrashPointFileSystem final : public FileSystem {
  public:
    using Names = std::function<std::multiset<std::string>()>;
    // Called at every step, with what had been answered by then.
    using Step = std::function<void(const std::set<std::string>& answered)>;

    explicit CrashPointFileSystem(Names names, Step step = {})
        : names_(std::move(names)), step_(std::move(step)) {}

    ssize_t write(int fd, const void* data, std::size_t size) override {
        std::lock_guard lock(mutex_);
        crashHere();
        // A write runs from its first bytes to its flush (a replacement: to its folder's flush).
        auto& writer = writers_[fileOf(fd)];
        const auto me = std::this_thread::get_id();
        if (writer == std::thread::id())
            writer = me;
        else if (writer != me)
            overlapped_ = true;
        return FileSystem::real().write(fd, data, size);
    }
    int syncFile(int fd) override {
        std::lock_guard lock(mutex_);
        ++writes_;
        crashHere();
        const bool fail = failFileFlushes_ && ++fileFlushes_ % 2 == 0;
        return fail ? (errno = ENOSPC, -1) : FileSystem::real().syncFile(fd);
    }
    int syncData(int fd) override {
        std::lock_guard lock(mutex_);
        ++writes_;
        crashHere();
        const int result = FileSystem::real().syncData(fd);
        crashHere();
        finished(fileOf(fd));
        return result;
    }
    int writeBack(int fd, std::uint64_t offset, std::size_t size) override {
        std::lock_guard lock(mutex_);
        ++writeBacks_;
        crashHere();
        return FileSystem::real().writeBack(fd, offset, size);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        std::lock_guard lock(mutex_);
        crashHere();
        const int result = FileSystem::real().rename(from, to);
        crashHere();
        renamed_ = std::filesystem::weakly_canonical(to);
        return result;
    }
    int syncFolder(const std::filesystem::path& folder) override {
        std::lock_guard lock(mutex_);
        const int result = FileSystem::real().syncFolder(folder);
        crashHere();
        finished(renamed_);
        return result;
    }

    void answered(const std::string& name) {
        std::lock_guard lock(mutex_);
        answered_.insert(name);
    }
    // Every second flush of a replaced file's contents fails as on a full disk, after the first.
    void failFileFlushes() { failFileFlushes_ = true; }

    int writes() const { return writes_; }
    int writeBacks() const { return writeBacks_; }
    bool overlapped() const { return overlapped_; }
    std::vector<std::string> lost() const {
        std::lock_guard lock(mutex_);
        return lost_;
    }
    std::vector<std::string> twice() const {
        std::lock_guard lock(mutex_);
        return twice_;
    }

  private:
    void crashHere() {
        const auto onDisk = names_();
        for (const auto& name : answered_)
            if (!onDisk.contains(name))
                lost_.push_back(name);
        for (auto it = onDisk.begin(); it != onDisk.end(); it = onDisk.upper_bound(*it))
            if (onDisk.count(*it) > 1)
                twice_.push_back(*it);
        if (step_)
            step_(answered_);
    }
    // The file a descriptor writes, a temporary file counting as the one it replaces.
    static std::string fileOf(int fd) {
        std::string path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
        if (const auto tmp = path.find(".tmp-"); tmp != std::string::npos) {
            const auto slash = path.rfind('/') + 1;
            path = path.substr(0, slash) + path.substr(slash + 1, tmp - slash - 1);
        }
        return path;
    }
    void finished(const std::string& file) {
        if (auto it = writers_.find(file);
            it != writers_.end() && it->second == std::this_thread::get_id())
            writers_.erase(it);
    }

    Names names_;
    Step step_;
    mutable std::mutex mutex_;
    std::set<std::string> answered_;
    std::vector<std::string> lost_;
    std::vector<std::string> twice_;
    std::map<std::string, std::thread::id> writers_;
    std::string renamed_;
    bool overlapped_ = false;
    bool failFileFlushes_ = false;
    int fileFlushes_ = 0;
    std::atomic<int> writes_ = 0;
    std::atomic<int> writeBacks_ = 0;  // pieces of journals made ahead and of large files
};

// Many callers at once through `append`: each answered one is on disk at every step of every
// write after it, the writes run one at a time, and callers arriving during a write share the
// next one.
void checkGroupedWrites(CrashPointFileSystem& fileSystem,
                        const std::function<void(const std::string&)>& append) {
    constexpr int kCallers = 16;
    constexpr int kEach = 25;
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int i = 0; i < kEach; ++i) {
                const std::string name = "m" + std::to_string(c) + "-" + std::to_string(i);
                append(name);
                fileSystem.answered(name);
            }
        });
    for (auto& caller : callers)
        caller.join();

    EXPECT_EQ(fileSystem.lost(), std::vector<std::string>{});
    EXPECT_EQ(fileSystem.twice(), std::vector<std::string>{});
    EXPECT_FALSE(fileSystem.overlapped());
    EXPECT_GT(fileSystem.writes(), 0);
    EXPECT_LT(fileSystem.writes(), kCallers * kEach);
}

std::multiset<std::string> threadContents(const StoredInboundThreads& threads) {
    std::multiset<std::string> names;
    for (const auto& [chat, turns] : threads)
        for (const auto& turn : turns)
            names.insert(turn.content);
    return names;
}

// The thread file with its journals, read as the next start reads them.
std::multiset<std::string> threadContents(const std::filesystem::path& file) {
    return threadContents(readInboundThreadFiles(file, SIZE_MAX).threads);
}

bool hasJournals(const std::filesystem::path& file) {
    return !inbound_journal::list(file).empty();
}

// A file and its journals copied as a crash would leave them.
void copyWithJournals(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // A journal removed meanwhile was one the file no longer needs.
        std::error_code ec;
        if (entry.path() == file ||
            inbound_journal::generationOf(file, entry.path().filename().string()))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), ec);
    }
}

// Each answered turn is on disk exactly once at every step, through the journal's lines, its
// folds into the file in the background (also when a fold fails on a full disk) and the fold at
// closing. Some of those steps are also restarted from: the store reopened on a copy of the
// files then holds everything answered, and its first write and its closing leave a file that
// holds it once.
TEST(GroupedFileWrites, ThreadStoreLosesNoAnsweredTurnAtAnyStepOfAWrite) {
    for (const bool failingFolds : {false, true}) {
        SCOPED_TRACE(failingFolds ? "folds failing" : "folds succeeding");
        TempDir dir;
        const auto path = dir / "inbound-threads.json";
        struct Image {
            std::filesystem::path folder;
            std::set<std::string> answered;
        };
        std::vector<Image> images;
        int steps = 0;
        std::uint64_t newestJournal = 0;
        CrashPointFileSystem fileSystem(
            [&] { return threadContents(path); },
            [&](const std::set<std::string>& answered) {
                for (const auto& [generation, journal] : inbound_journal::list(path))
                    newestJournal = std::max(newestJournal, generation);
                if (++steps % 29 != 0 || images.size() >= 12)
                    return;
                images.push_back({dir / ("crash-" + std::to_string(steps)), answered});
                copyWithJournals(path, images.back().folder);
            });
        if (failingFolds)
            fileSystem.failFileFlushes();
        {
            JSONFileInboundThreadStore store(path, 1000, fileSystem, 2048);
            checkGroupedWrites(fileSystem, [&](const std::string& name) {
                store.append("chat-" + std::to_string(name.size() % 5), AgentMessage::user(name));
            });
        }
        EXPECT_EQ(threadContents(path).size(), 16u * 25u);
        EXPECT_GT(newestJournal, 3u) << "the journal was folded into the file a few times";
        EXPECT_GT(fileSystem.writeBacks(), 0) << "journals were made ahead a piece at a time";
        if (!failingFolds) {
            // Closing folded the journal in: the file alone holds everything, and its bytes are
            // what encoding the whole map at once gives.
            const std::string text = readText(path);
            EXPECT_EQ(encodeInboundThreads(decodeInboundThreads(text)), text);
            EXPECT_EQ(threadContents(decodeInboundThreads(text)).size(), 16u * 25u);
            EXPECT_FALSE(hasJournals(path));
        }

        EXPECT_GE(images.size(), 3u);
        for (const auto& image : images) {
            const auto file = image.folder / "inbound-threads.json";
            {
                JSONFileInboundThreadStore reopened(file, 1000);
                std::multiset<std::string> held;
                for (int c = 0; c < 5; ++c)
                    for (const auto& turn : reopened.history("chat-" + std::to_string(c), 1000))
                        held.insert(turn.content.value_or(""));
                for (const auto& name : image.answered)
                    EXPECT_EQ(held.count(name), 1u) << name << " in " << image.folder;
                reopened.append("chat-0", AgentMessage::user("after"));
                held.insert("after");
                EXPECT_EQ(threadContents(file), held) << image.folder;
            }
            EXPECT_EQ(threadContents(file).count("after"), 1u);
            EXPECT_FALSE(hasJournals(file)) << image.folder;
        }
    }
}

// The real file system; after each piece of a large write reaches the device, the thread file
// and its journals are copied as a crash then would leave them, with what had been answered.
class PieceImagingFileSystem final : public FileSystem {
  public:
    struct Image {
        std::filesystem::path folder;
        std::set<std::string> answered;
    };

    explicit PieceImagingFileSystem(std::filesystem::path file) : file_(std::move(file)) {}
    int syncFile(int fd) override { return FileSystem::real().syncFile(fd); }
    int syncData(int fd) override { return FileSystem::real().syncData(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const std::filesystem::path& folder) override {
        return FileSystem::real().syncFolder(folder);
    }
    int writeBack(int fd, std::uint64_t offset, std::size_t size) override {
        const int result = FileSystem::real().writeBack(fd, offset, size);
        std::lock_guard lock(mutex_);
        if (images_.size() < 8) {
            images_.push_back(
                {file_.parent_path() / ("piece-" + std::to_string(images_.size())), answered_});
            copyWithJournals(file_, images_.back().folder);
        }
        return result;
    }

    void answered(const std::string& name) {
        std::lock_guard lock(mutex_);
        answered_.insert(name);
    }
    std::vector<Image> images() const {
        std::lock_guard lock(mutex_);
        return images_;
    }

  private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::set<std::string> answered_;
    std::vector<Image> images_;
};

// A crash while the next journal is being made ahead, after any of its pieces: a start from
// what the disk then holds reads every answered turn once, takes the journal made only in part
// for nothing, and leaves no journal behind once it has written and closed.
TEST(GroupedFileWrites, ThreadStoreRestartsFromAJournalMadeAheadOnlyInPart) {
    TempDir dir;
    const auto path = dir / "inbound-threads.json";
    PieceImagingFileSystem fileSystem(path);
    {
        JSONFileInboundThreadStore store(path, 1000, fileSystem, 2048);
        std::vector<std::thread> callers;
        for (int c = 0; c < 4; ++c)
            callers.emplace_back([&, c] {
                for (int i = 0; i < 100; ++i) {
                    const std::string name = "m" + std::to_string(c) + "-" + std::to_string(i);
                    store.append("chat-" + std::to_string(c), AgentMessage::user(name));
                    fileSystem.answered(name);
                }
            });
        for (auto& caller : callers)
            caller.join();
    }

    const auto images = fileSystem.images();
    ASSERT_GE(images.size(), 4u) << "a journal was made ahead in several pieces";
    bool partOnly = false;
    for (const auto& image : images) {
        const auto file = image.folder / "inbound-threads.json";
        for (const auto& [generation, journal] : inbound_journal::list(file))
            partOnly = partOnly || readText(journal).starts_with('\0');
        {
            JSONFileInboundThreadStore reopened(file, 1000);
            std::multiset<std::string> held;
            for (int c = 0; c < 4; ++c)
                for (const auto& turn : reopened.history("chat-" + std::to_string(c), 1000))
                    held.insert(turn.content.value_or(""));
            for (const auto& name : image.answered)
                EXPECT_EQ(held.count(name), 1u) << name << " in " << image.folder;
            reopened.append("chat-0", AgentMessage::user("after"));
        }
        EXPECT_EQ(threadContents(file).count("after"), 1u) << image.folder;
        EXPECT_FALSE(hasJournals(file)) << image.folder;
    }
    EXPECT_TRUE(partOnly) << "an image holds a journal whose header is not written yet";
}

// A crash image of a thread file whose journal holds two writes after the file's own: the file
// holds "a", the journal "b" then "c".
struct JournalImage {
    static constexpr std::uint64_t generation = 3;
    std::string file;
    std::string journal;
    std::string journalName = "inbound-threads.json.journal.3";
    std::size_t firstLine = 0;  // where the line of "b" begins
    std::size_t lastLine = 0;   // where the line of "c" begins
};

StoredInboundThreads turnsOf(std::initializer_list<const char*> texts) {
    StoredInboundThreads threads{{"chat", {}}};
    for (const char* text : texts)
        threads["chat"].push_back({"user", text});
    return threads;
}

JournalImage journalImage() {
    JournalImage image;
    image.file = encodeInboundThreads(turnsOf({"a"}));
    image.journal = inbound_journal::headerLine(image.generation,
                                                inbound_journal::digest(image.file), std::nullopt);
    image.firstLine = image.journal.size();
    image.journal += inbound_journal::recordLine(image.generation, turnsOf({"b"}));
    image.lastLine = image.journal.size();
    image.journal += inbound_journal::recordLine(image.generation, turnsOf({"c"}));
    return image;
}

// What a start makes of a damaged or cut journal, and of a file its journal no longer fits:
// a line a crash cut short ends the journal, as do lines a reused journal file held before;
// damage keeps the damaged file aside and applies the rest; and the next write leaves a file
// holding each turn once with no journal beside it.
TEST(GroupedFileWrites, ThreadJournalTornOrDamagedIsUndoneCleanly) {
    TempDir dir;
    const JournalImage image = journalImage();
    const std::string& j = image.journal;
    const auto flipped = [&](std::size_t at) {
        std::string text = j;
        text[at] = text[at] == 'x' ? 'y' : 'x';
        return text;
    };
    // A line that passes its check but holds no record: a header where a record belongs.
    const std::string notARecord =
        inbound_journal::headerLine(image.generation, inbound_journal::digest("x"), std::nullopt);
    const std::string otherGeneration =
        inbound_journal::recordLine(image.generation + 7, turnsOf({"old"}));
    struct Case {
        std::string name;
        std::string file;
        std::string journal;
        std::vector<std::string> held;
        int keptAside;  // files kept under an "unreadable" name
        std::string logged;
    };
    std::vector<Case> cases{
        {"intact", image.file, j, {"a", "b", "c"}, 0, ""},
        {"last line fails its check", image.file, flipped(image.lastLine + 20), {"a", "b"}, 0, ""},
        {"last line zeroed up to its newline",
         image.file,
         j.substr(0, image.lastLine) + std::string(j.size() - image.lastLine - 1, '\0') + "\n",
         {"a", "b"},
         0,
         ""},
        {"lines of another generation after the last",
         image.file,
         j + otherGeneration + otherGeneration + std::string(100, '\0'),
         {"a", "b", "c"},
         0,
         ""},
        {"a line with lines after it damaged",
         image.file,
         flipped(image.firstLine + 20),
         {"a", "c"},
         1,
         "fails its check"},
        {"a checked line that is no record",
         image.file,
         j.substr(0, image.firstLine) + notARecord + j.substr(image.lastLine),
         {"a", "c"},
         1,
         "is skipped"},
        {"header cut short", image.file, j.substr(0, 30), {"a"}, 0, ""},
        {"header damaged with lines after it",
         image.file,
         flipped(20),
         {"a"},
         1,
         "header is damaged"},
        {"a file the journal does not fit", encodeInboundThreads(turnsOf({"z"})), j, {"z"}, 0, ""},
        {"an undecodable file", "not json", j, {}, 2, "could not be read"},
    };
    for (std::size_t cut = image.lastLine; cut < j.size(); cut += 7)
        cases.push_back(
            {"cut at " + std::to_string(cut), image.file, j.substr(0, cut), {"a", "b"}, 0, ""});

    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = dir / std::to_string(++n);
        std::filesystem::create_directories(folder);
        const auto file = folder / "inbound-threads.json";
        std::ofstream(file, std::ios::binary) << c.file;
        std::ofstream(folder / image.journalName, std::ios::binary) << c.journal;
        testing::LogCapture log;
        {
            JSONFileInboundThreadStore store(file, 100);
            std::vector<std::string> held;
            for (const auto& turn : store.history("chat", 100))
                held.push_back(turn.content.value_or(""));
            EXPECT_EQ(held, c.held);
            store.append("chat", AgentMessage::user("d"));
        }
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        StoredInboundThreads expected{{"chat", {}}};
        for (const auto& text : c.held)
            expected["chat"].push_back({"user", text});
        expected["chat"].push_back({"user", "d"});
        // The store's first write replaced the file whole, and closing it removed the journal.
        EXPECT_EQ(readText(file), encodeInboundThreads(expected));
        EXPECT_FALSE(hasJournals(file));
        // Nothing damaged is deleted: it is kept, byte for byte, under another name.
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().find("unreadable") == std::string::npos)
                continue;
            ++aside;
            const auto text = readText(entry.path());
            EXPECT_TRUE(text == c.journal || text == c.file) << entry.path();
        }
        EXPECT_EQ(aside, c.keptAside);
    }
}

std::vector<IMessageSendLogEntry> sendLogAsAStartReadsIt(const std::filesystem::path& path) {
    return MessagingJsonFile(path).load<IMessageSendLogEntry>(decodeSendLogEntry);
}

std::multiset<std::string> outcomesOf(const std::vector<IMessageSendLogEntry>& entries) {
    std::multiset<std::string> names;
    for (const auto& entry : entries)
        names.insert(entry.outcome);
    return names;
}

std::string sendLogElement(const std::string& outcome) {
    return writeSendLogEntryJson({"h", timestampFromMillis(978307200000), outcome}).dump();
}

// Each answered element is on disk exactly once at every step, through the journal's lines, its
// folds into the file in the background (also when a fold fails on a full disk) and the fold at
// the end. Some of those steps are restarted from: a log reopened on a copy of the files holds
// everything answered, and its end leaves a file that holds it once, with the bytes appending
// each element in place would have left.
TEST(GroupedFileWrites, AppendedListLosesNoAnsweredElementAtAnyStepOfAWrite) {
    for (const bool failingFolds : {false, true}) {
        SCOPED_TRACE(failingFolds ? "folds failing" : "folds succeeding");
        TempDir dir;
        const auto path = dir / "imessage-send-log.json";
        std::vector<std::pair<std::filesystem::path, std::set<std::string>>> images;
        int steps = 0;
        std::uint64_t newestJournal = 0;
        CrashPointFileSystem fileSystem(
            [&] { return outcomesOf(sendLogAsAStartReadsIt(path)); },
            [&](const std::set<std::string>& answered) {
                for (const auto& [generation, journal] : file_journal::list(path))
                    newestJournal = std::max(newestJournal, generation);
                if (++steps % 29 != 0 || images.size() >= 12)
                    return;
                images.emplace_back(dir / ("crash-" + std::to_string(steps)), answered);
                copyWithJournals(path, images.back().first);
            });
        if (failingFolds)
            fileSystem.failFileFlushes();
        {
            MessagingJsonFile file(path, fileSystem, 2048);
            checkGroupedWrites(fileSystem, [&](const std::string& name) {
                file.append(decodeSendLogEntry, sendLogElement(name));
            });
        }
        EXPECT_EQ(outcomesOf(sendLogAsAStartReadsIt(path)).size(), 16u * 25u);
        EXPECT_GT(newestJournal, 3u) << "the journal was folded into the file a few times";
        if (!failingFolds) {
            const std::string text = readText(path);
            const auto entries = decodeSendLog(text);
            EXPECT_EQ(entries.size(), 16u * 25u);
            std::string inPlace = "[";
            for (const auto& entry : entries)
                inPlace += (inPlace.size() > 1 ? "," : "") + writeSendLogEntryJson(entry).dump();
            EXPECT_EQ(text, inPlace + "]");
            EXPECT_FALSE(hasJournals(path));
        }

        EXPECT_GE(images.size(), 3u);
        for (const auto& [folder, answered] : images) {
            const auto file = folder / "imessage-send-log.json";
            {
                MessagingJsonFile reopened(file);
                auto held = outcomesOf(reopened.load<IMessageSendLogEntry>(decodeSendLogEntry));
                for (const auto& name : answered)
                    EXPECT_EQ(held.count(name), 1u) << name << " in " << folder;
                reopened.append(decodeSendLogEntry, sendLogElement("after"));
                held.insert("after");
                EXPECT_EQ(outcomesOf(sendLogAsAStartReadsIt(file)), held) << folder;
            }
            EXPECT_EQ(outcomesOf(decodeSendLog(readText(file))).count("after"), 1u);
            EXPECT_FALSE(hasJournals(file)) << folder;
        }
    }
}

// Appends extend the text this object holds without reading the file back, but a file replaced
// behind its back is read again (and a damaged one set aside), so nothing written there is lost.
TEST(GroupedFileWrites, AppendedListReadsAFileReplacedBehindItsBack) {
    TempDir dir;
    const auto path = dir / "imessage-send-log.json";
    const auto entry = [](const std::string& outcome) {
        return writeSendLogEntryJson({"h", timestampFromMillis(978307201000), outcome}).dump();
    };
    const std::string one = R"({"outcome":"one","recipientHash":"h","sentAt":1.0})";
    const std::string two = R"({"outcome":"two","recipientHash":"h","sentAt":1.0})";
    const std::string other = R"([{"recipientHash":"b","sentAt":2,"outcome":"other"}])";
    {
        MessagingJsonFile file(path);
        std::ofstream(path) << R"( [ {"recipientHash":"a","sentAt":0,"outcome":"replied"} ] )"
                            << "\n";
        file.append(decodeSendLogEntry, entry("one"));
        file.append(decodeSendLogEntry, entry("two"));
        EXPECT_EQ(outcomesOf(sendLogAsAStartReadsIt(path)),
                  (std::multiset<std::string>{"replied", "one", "two"}));

        {
            std::ofstream out(path.string() + ".new");
            out << other;
        }
        std::filesystem::rename(path.string() + ".new", path);
        file.append(decodeSendLogEntry, entry("two"));
        EXPECT_EQ(readText(path), other.substr(0, other.size() - 1) + "," + two + "]");

        file.save("[]");
        file.append(decodeSendLogEntry, entry("one"));
        EXPECT_EQ(outcomesOf(sendLogAsAStartReadsIt(path)), std::multiset<std::string>{"one"});
    }
    EXPECT_EQ(readText(path), "[" + one + "]");

    // The bytes of a file the first append reads are kept as they stand.
    std::ofstream(path) << R"( [ {"recipientHash":"a","sentAt":0,"outcome":"replied"} ] )"
                        << "\n";
    {
        MessagingJsonFile file(path);
        file.append(decodeSendLogEntry, entry("one"));
        file.append(decodeSendLogEntry, entry("two"));
    }
    EXPECT_EQ(readText(path), R"( [ {"recipientHash":"a","sentAt":0,"outcome":"replied"} ,)" + one +
                                  "," + two + "]");
}

// What a start makes of a send log's journal a crash or damage left: lines cut short end it;
// a line whose record is no list of entries, or holds an entry that does not decode, is skipped
// and keeps the journal aside; a journal beside a file it does not fit is ignored, one beside an
// undecodable file kept aside with it. The next append leaves a file holding each entry once.
TEST(GroupedFileWrites, SendLogJournalTornOrDamagedIsReadCleanly) {
    const std::string a = sendLogElement("a"), b = sendLogElement("b"), c = sendLogElement("c");
    const std::string file = "[" + a + "]";
    const auto line = [](const std::string& payload) {
        return file_journal::recordLine(2, payload);
    };
    const std::string header =
        file_journal::headerLine(2, file_journal::digest(file), std::nullopt);
    const std::string whole = header + line("[" + b + "]") + line("[" + c + "]");
    struct Case {
        const char* what;
        std::string file;
        std::string journal;
        std::multiset<std::string> read;
        bool keptAside;
    };
    const std::vector<Case> cases{
        {"both lines", file, whole, {"a", "b", "c"}, false},
        {"the last line cut short", file, whole.substr(0, whole.size() - 9), {"a", "b"}, false},
        {"zeros after the lines", file, whole + std::string(64, '\0'), {"a", "b", "c"}, false},
        {"an empty list and two entries in one line",
         file,
         header + line("[]") + line("[" + b + "," + c + "]"),
         {"a", "b", "c"},
         false},
        {"a record that is no list",
         file,
         header + line("{}") + line("[" + c + "]"),
         {"a", "c"},
         true},
        {"an entry that does not decode",
         file,
         header + line(R"([{"outcome":"x"}])") + line("[" + c + "]"),
         {"a", "c"},
         true},
        {"a file the journal does not fit", "[" + b + "]", whole, {"b"}, false},
        {"an undecodable file", "[{", whole, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = dir / "imessage-send-log.json";
        std::ofstream(path) << c.file;
        std::ofstream(file_journal::path(path, 2)) << c.journal;
        {
            MessagingJsonFile log(path);
            EXPECT_EQ(outcomesOf(log.load<IMessageSendLogEntry>(decodeSendLogEntry)), c.read);
            log.append(decodeSendLogEntry, sendLogElement("d"));
        }
        auto expected = c.read;
        expected.insert("d");
        EXPECT_EQ(outcomesOf(decodeSendLog(readText(path))), expected);
        EXPECT_FALSE(hasJournals(path));
        std::size_t aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            aside += entry.path().filename().string().find("unreadable") != std::string::npos;
        EXPECT_EQ(aside > 0, c.keptAside);
    }
}

// The thread file's bytes are those of nlohmann's compact dump of the same map, also for text
// that needs escaping, non-ASCII text and bytes that are not UTF-8.
TEST(GroupedFileWrites, ThreadFileBytesMatchTheCompactJsonDump) {
    const StoredInboundThreads threads{
        {"", {}},
        {"chat \"1\"", {{"user", "plain"}, {"assistant", ""}}},
        {"caf\xC3\xA9",
         {{"user", "tab\there\nnew \\ line \x01 \x7f"}, {"narrator", "\xFF\xFE ok"}}},
        {"\xE2\x80", {{"user", "\xF0\x9F\x98\x80 \xC3"}}},
    };
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [chatId, turns] : threads) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& turn : turns)
            list.push_back({{"role", turn.role}, {"content", turn.content}});
        root[chatId] = std::move(list);
    }
    EXPECT_EQ(encodeInboundThreads(threads),
              root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    EXPECT_EQ(encodeInboundThreads({}), "{}");
}

// The real file system, with the flush of each record appended to a journal held until a
// record of the other file has begun its flush too (or, if that never comes, a guard's time): so
// a caller's two appends can both be flushed without that wait only if the files are written at
// once.
class TogetherFileSystem final : public FileSystem {
  public:
    ssize_t write(int fd, const void* data, std::size_t size) override {
        {
            std::lock_guard lock(mutex_);
            // A record's line; a journal's space written ahead comes in far larger pieces.
            if (size < 4096 && fileOf(fd).find(".journal.") != std::string::npos)
                record_.insert(fd);
        }
        return FileSystem::real().write(fd, data, size);
    }
    int syncData(int fd) override {
        std::unique_lock lock(mutex_);
        if (!record_.erase(fd))
            return FileSystem::real().syncData(fd);
        const bool thread = fileOf(fd).find("inbound-threads") != std::string::npos;
        (thread ? threadBegun_ : logBegun_) = true;
        changed_.notify_all();
        if (holding_ && !changed_.wait_for(lock, std::chrono::seconds(10),
                                           [this] { return threadBegun_ && logBegun_; }))
            apart_ = true;
        lock.unlock();
        const int result = FileSystem::real().syncData(fd);
        lock.lock();
        ++(thread ? threadFlushed_ : logFlushed_);
        return result;
    }
    int syncFile(int fd) override { return FileSystem::real().syncFile(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const std::filesystem::path& folder) override {
        return FileSystem::real().syncFolder(folder);
    }

    // From now on each record's flush waits until the other file's has begun; the flushes are
    // counted anew.
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
        threadBegun_ = logBegun_ = false;
        threadFlushed_ = logFlushed_ = 0;
    }
    bool apart() const {
        std::lock_guard lock(mutex_);
        return apart_;
    }
    std::pair<int, int> flushed() const {
        std::lock_guard lock(mutex_);
        return {threadFlushed_, logFlushed_};
    }

  private:
    static std::string fileOf(int fd) {
        return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<int> record_;  // descriptors holding a record not yet flushed
    bool holding_ = false;
    bool apart_ = false;
    bool threadBegun_ = false, logBegun_ = false;
    int threadFlushed_ = 0, logFlushed_ = 0;
};

using testing_support::FileSendLog;

// A routed text's turns and its outcome go to two files: both are written at once (each flush
// is held until the other file's is under way too), and the text is answered only after both
// writes have finished. The sender's turn joins the thread before the answer goes out, so its
// write may begin before the answer's turn is added: one or two writes of the thread per text.
TEST(GroupedFileWrites, ARoutedTextWritesItsThreadAndItsSendLogAtOnce) {
    TempDir dir;
    TogetherFileSystem fileSystem;
    testing_support::RouterFixture f;
    f.link("5551234567", "Alice");
    const auto threads =
        std::make_shared<JSONFileInboundThreadStore>(dir / "inbound-threads.json", 100, fileSystem);
    const auto log = std::make_shared<FileSendLog>(dir / "imessage-send-log.json", fileSystem);
    f.router.threads = threads;
    f.router.log = log;
    // The first text replaces each file whole; the next ones append to its journal.
    ASSERT_EQ(f.router.handle(f.text("+15551234567", "first")), InboundRouteOutcome::replied);

    for (const char* text : {"second", "third"}) {
        fileSystem.hold();
        ASSERT_EQ(f.router.handle(f.text("+15551234567", text)), InboundRouteOutcome::replied);
        const auto [threadFlushes, logFlushes] = fileSystem.flushed();
        EXPECT_GE(threadFlushes, 1) << text;
        EXPECT_LE(threadFlushes, 2) << text;
        EXPECT_EQ(logFlushes, 1) << text;
    }
    EXPECT_FALSE(fileSystem.apart()) << "one file was written only after the other";
    std::vector<std::string> turns;
    for (const auto& turn : threads->history("chat-1", 10))
        turns.push_back(turn.content.value_or(""));
    EXPECT_EQ(turns,
              (std::vector<std::string>{"first", "on it", "second", "on it", "third", "on it"}));
    std::vector<std::string> outcomes;
    for (const auto& entry : log->loadEntries())
        outcomes.push_back(entry.outcome);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"replied", "replied", "replied"}));
}

// After its worker is stopped, a journaled file still takes the owner's last writes, however many:
// none of them waits for a worker that is gone, and the file ends with the last one.
TEST(GroupedFileWrites, JournaledFileTakesWholeWritesAfterItsWorkerStopped) {
    TempDir dir;
    JsonListFile file(dir.path() / "log.json", "messaging");
    JournaledFile journaled(file, FileSystem::real(), 64, {}, "messaging");
    ASSERT_TRUE(journaled.replaceWhole("[1]"));
    journaled.stop();
    EXPECT_TRUE(journaled.replaceWhole("[1,2]"));
    EXPECT_TRUE(journaled.replaceWhole("[1,2,3]"));
    journaled.removeJournal();
    EXPECT_EQ(readText(dir.path() / "log.json"), "[1,2,3]");
    EXPECT_TRUE(file_journal::list(dir.path() / "log.json").empty());
}

}  // namespace
}  // namespace velnor
