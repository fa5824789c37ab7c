#include <gtest/gtest.h>

#include <sys/stat.h>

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
