#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/inbound_thread_store.h"
#include "core/services/messaging/messaging_json_file.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using testing::TempDir;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The real file system, watched at each step of every write of one file, whether it replaces
// the file or writes into it. At each step it reads the file as a crash at that moment would
// leave it and checks that every append already answered is in it; it also counts the writes
// and notes whether two threads' writes ever ran at once.
class CrashPointFileSystem final : public FileSystem {
  public:
    using Names = std::function<std::set<std::string>(const std::string& text)>;

    CrashPointFileSystem(std::filesystem::path file, Names names)
        : file_(std::move(file)), names_(std::move(names)) {}

    ssize_t write(int fd, const void* data, std::size_t size) override {
        crashHere();
        // A write runs from its first bytes to its flush (a replacement: to its folder's flush).
        const auto me = std::this_thread::get_id();
        auto none = std::thread::id();
        if (!writer_.compare_exchange_strong(none, me) && none != me)
            overlapped_ = true;
        return FileSystem::real().write(fd, data, size);
    }
    int syncFile(int fd) override {
        ++writes_;
        crashHere();
        return FileSystem::real().syncFile(fd);
    }
    int syncData(int fd) override {
        ++writes_;
        crashHere();
        const int result = FileSystem::real().syncData(fd);
        crashHere();
        finished();
        return result;
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        crashHere();
        const int result = FileSystem::real().rename(from, to);
        crashHere();
        return result;
    }
    int syncFolder(const std::filesystem::path& folder) override {
        const int result = FileSystem::real().syncFolder(folder);
        crashHere();
        finished();
        return result;
    }

    void answered(const std::string& name) {
        std::lock_guard lock(mutex_);
        answered_.insert(name);
    }

    int writes() const { return writes_; }
    bool overlapped() const { return overlapped_; }
    std::vector<std::string> lost() const {
        std::lock_guard lock(mutex_);
        return lost_;
    }

  private:
    void crashHere() {
        std::lock_guard lock(mutex_);
        const auto onDisk =
            std::filesystem::exists(file_) ? names_(readText(file_)) : std::set<std::string>{};
        for (const auto& name : answered_)
            if (!onDisk.contains(name))
                lost_.push_back(name);
    }

    std::filesystem::path file_;
    Names names_;
    mutable std::mutex mutex_;
    std::set<std::string> answered_;
    std::vector<std::string> lost_;
    void finished() {
        auto me = std::this_thread::get_id();
        writer_.compare_exchange_strong(me, std::thread::id());
    }

    std::atomic<std::thread::id> writer_;
    std::atomic<bool> overlapped_ = false;
    std::atomic<int> writes_ = 0;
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
    EXPECT_FALSE(fileSystem.overlapped());
    EXPECT_GT(fileSystem.writes(), 0);
    EXPECT_LT(fileSystem.writes(), kCallers * kEach);
}

std::set<std::string> threadContents(const std::string& text) {
    std::set<std::string> names;
    for (const auto& [chat, turns] : decodeInboundThreads(text))
        for (const auto& turn : turns)
            names.insert(turn.content);
    return names;
}

TEST(GroupedFileWrites, ThreadStoreLosesNoAnsweredTurnAtAnyStepOfAWrite) {
    TempDir dir;
    const auto path = dir / "inbound-threads.json";
    CrashPointFileSystem fileSystem(path, threadContents);
    JSONFileInboundThreadStore store(path, 1000, fileSystem);
    checkGroupedWrites(fileSystem, [&](const std::string& name) {
        store.append("chat-" + std::to_string(name.size() % 5), AgentMessage::user(name));
    });
    // The file is what encoding the whole map at once gives, byte for byte.
    const std::string text = readText(path);
    EXPECT_EQ(encodeInboundThreads(decodeInboundThreads(text)), text);
    EXPECT_EQ(threadContents(text).size(), 16u * 25u);
}

TEST(GroupedFileWrites, AppendedListLosesNoAnsweredElementAtAnyStepOfAWrite) {
    TempDir dir;
    const auto path = dir / "imessage-send-log.json";
    const auto outcomes = [](const std::string& text) {
        std::set<std::string> names;
        for (const auto& entry : decodeSendLog(text))
            names.insert(entry.outcome);
        return names;
    };
    CrashPointFileSystem fileSystem(path, outcomes);
    MessagingJsonFile file(path, fileSystem);
    checkGroupedWrites(fileSystem, [&](const std::string& name) {
        file.append(decodeSendLogEntry,
                    writeSendLogEntryJson({"h", timestampFromMillis(978307200000), name}).dump());
    });
    EXPECT_EQ(outcomes(readText(path)).size(), 16u * 25u);
}

// Appends extend the text this object wrote without reading it back, but a file replaced behind
// its back is read again (and a damaged one set aside), so nothing written there is lost.
TEST(GroupedFileWrites, AppendedListReadsAFileReplacedBehindItsBack) {
    TempDir dir;
    const auto path = dir / "imessage-send-log.json";
    MessagingJsonFile file(path);
    const auto entry = [](const std::string& outcome) {
        return writeSendLogEntryJson({"h", timestampFromMillis(978307201000), outcome}).dump();
    };
    std::ofstream(path) << R"( [ {"recipientHash":"a","sentAt":0,"outcome":"replied"} ] )"
                        << "\n";
    file.append(decodeSendLogEntry, entry("one"));
    file.append(decodeSendLogEntry, entry("two"));
    const std::string one = R"({"outcome":"one","recipientHash":"h","sentAt":1.0})";
    const std::string two = R"({"outcome":"two","recipientHash":"h","sentAt":1.0})";
    EXPECT_EQ(readText(path), R"( [ {"recipientHash":"a","sentAt":0,"outcome":"replied"} ,)" + one +
                                  "," + two + "]");

    const std::string other = R"([{"recipientHash":"b","sentAt":2,"outcome":"other"}])";
    {
        std::ofstream out(path.string() + ".new");
        out << other;
    }
    std::filesystem::rename(path.string() + ".new", path);
    file.append(decodeSendLogEntry, entry("two"));
    EXPECT_EQ(readText(path), other.substr(0, other.size() - 1) + "," + two + "]");

    file.save("[]");
    file.append(decodeSendLogEntry, entry("one"));
    EXPECT_EQ(readText(path), "[" + one + "]");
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

}  // namespace
}  // namespace velnor
