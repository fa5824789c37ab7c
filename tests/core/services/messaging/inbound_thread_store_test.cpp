/*
 * Runs the in-memory and the JSON-file store of chat turns through one shared trimming check, then
 * tests what the file alone adds: its exact text and permissions, decoding, damaged content and
 * parallel writers. The file tests compare raw text from disk or open another store on the same
 * path, so a turn held only in the first object's memory would fail them. Each of them has its own
 * temporary folder, so no file carries over between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/services/messaging/inbound_thread_store.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

// A missing file reads as an empty string, so a comparison fails with a message instead of an
// exception.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before a store opens it.
    std::ofstream(path) << text;
}

// Both stores keep the newest turns of each chat and answer the newest `limit` of them.
template <typename Make>
void checkTrimmingAndLimits(Make make) {
    auto store = make(100);
    // One append more than the cap of 100 drops just "turn 1"; of turns 2 to 101 the newest 12 run
    // from 101 - 12 + 1 = 90 to 101, oldest first.
    for (int i = 1; i <= 101; ++i)
        store->append("chat", AgentMessage::user("turn " + std::to_string(i)));
    const auto last = store->history("chat", 12);
    ASSERT_EQ(last.size(), 12u);
    EXPECT_EQ(last.front().content, "turn 90");
    EXPECT_EQ(last.back().content, "turn 101");
    EXPECT_EQ(store->history("chat", 1000).size(), 100u);
    EXPECT_TRUE(store->history("chat", 0).empty());
    EXPECT_TRUE(store->history("never seen", 12).empty());
}

TEST(InboundThreadStore, InMemoryKeepsTheNewestTurns) {
    checkTrimmingAndLimits(
        [](int max) { return std::make_shared<InMemoryInboundThreadStore>(max); });
}

TEST(InboundThreadStore, FileStoreKeepsTheNewestTurns) {
    testing::TempDir dir;
    checkTrimmingAndLimits([&](int max) {
        return std::make_shared<JSONFileInboundThreadStore>(dir / "threads.json", max);
    });
}

TEST(InboundThreadStore, FileSurvivesARestartWithOwnerOnlyPermissions) {
    testing::TempDir dir;
    const auto path = dir / "Velnor" / "inbound-threads.json";
    {
        // The inner scope destroys this store first, so the later checks see only what reached the
        // disk.
        JSONFileInboundThreadStore store(path, 100);
        store.append("chat-1", AgentMessage::user("hi"));
        AgentMessage silent;
        silent.role = AgentRole::assistant;
        store.append("chat-1", silent);
    }
    // The text is compared byte for byte: no whitespace, keys in alphabetical order, and a turn
    // without text still written with an empty content.
    EXPECT_EQ(readFile(path),
              R"({"chat-1":[{"content":"hi","role":"user"},{"content":"","role":"assistant"}]})");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    JSONFileInboundThreadStore reopened(path, 100);
    const auto history = reopened.history("chat-1", 12);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].role, AgentRole::user);
    EXPECT_EQ(history[1].role, AgentRole::assistant);
    EXPECT_EQ(history[1].content, "");
}

TEST(InboundThreadStore, UnknownRolesReadAsUserTurns) {
    testing::TempDir dir;
    writeFile(dir / "t.json", R"({"c":[{"role":"narrator","content":"once"}]})");
    JSONFileInboundThreadStore store(dir / "t.json", 100);
    EXPECT_EQ(store.history("c", 5), std::vector{AgentMessage::user("once")});
}

// An undecodable file is kept aside, never overwritten, and the store starts empty.
TEST(InboundThreadStore, UndecodableFilesAreMovedAsideBeforeTheFirstWrite) {
    // One bad record condemns the whole file: a missing content or a role that is no string counts
    // as damage, unlike an unknown role name.
    for (const std::string bad :
         {"[]", R"({"c":[{"role":"user"}]})", R"({"c":[{"role":1,"content":"x"}]})", "not json"}) {
        testing::TempDir dir;
        const auto path = dir / "inbound-threads.json";
        writeFile(path, bad);
        JSONFileInboundThreadStore store(path, 100);
        EXPECT_TRUE(store.history("c", 5).empty()) << bad;
        store.append("new", AgentMessage::user("fresh"));
        EXPECT_EQ(readFile(path), R"({"new":[{"content":"fresh","role":"user"}]})") << bad;
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path() != path && readFile(entry.path()) == bad)
                ++aside;
        EXPECT_EQ(aside, 1) << bad;
    }
}

// Appends made at once all reach the file: each is written, in order, under the store's lock.
TEST(InboundThreadStore, ConcurrentAppendsAllReachTheFile) {
    testing::TempDir dir;
    const auto path = dir / "inbound-threads.json";
    // The cap is far above the 25 turns of each chat, so a short count can only mean a lost
    // append, not trimming.
    auto store = JSONFileInboundThreadStore::open(path, 1000);
    EXPECT_EQ(JSONFileInboundThreadStore::open(path), store);
    std::vector<std::jthread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 25; ++i)
                store->append("chat-" + std::to_string(w), AgentMessage::user(std::to_string(i)));
        });
    // Destroying the jthreads joins them, so every append has returned before the file is read
    // again.
    writers.clear();
    JSONFileInboundThreadStore reopened(path, 1000);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(reopened.history("chat-" + std::to_string(w), 1000).size(), 25u);
}

}  // namespace
}  // namespace velnor
