#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/log_capture.h"
#include "tests/support/shared_group.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

template <typename F>
UserDefaultsErrorKind defaultsErrorOf(F&& f) {
    try {
        f();
    } catch (const UserDefaultsError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no UserDefaultsError thrown";
    return UserDefaultsErrorKind::invalidValue;
}

// What the allocator has handed out and not had back: a suite's share of memory, before and after.
long long heldHeapBytes() {
    const auto info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

mode_t permissions(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The typed surface is the same for both implementations.
void exerciseTypedValues(UserDefaults& defaults) {
    defaults.setString("name", "Ann");
    defaults.setBoolean("reduceMotion", true);
    defaults.setInteger("lastTab", -3);
    defaults.setData("blob", Bytes{0x00, 0xff});
    defaults.setValue("big", Json(std::uint64_t{1} << 63));

    EXPECT_EQ(defaults.string("name"), "Ann");
    EXPECT_EQ(defaults.boolean("reduceMotion"), true);
    EXPECT_EQ(defaults.integer("lastTab"), -3);
    EXPECT_EQ(defaults.data("blob"), (Bytes{0x00, 0xff}));
    EXPECT_EQ(defaults.integer("big"), std::nullopt) << "does not fit a signed 64-bit integer";

    // Another type than asked, or absent: nothing.
    EXPECT_EQ(defaults.string("lastTab"), std::nullopt);
    EXPECT_EQ(defaults.boolean("name"), std::nullopt);
    EXPECT_EQ(defaults.integer("reduceMotion"), std::nullopt);
    EXPECT_EQ(defaults.data("name"), std::nullopt) << "\"Ann\" is not Base64";
    EXPECT_EQ(defaults.value("absent"), std::nullopt);

    defaults.setValue("name", Json());
    EXPECT_EQ(defaults.value("name"), std::nullopt) << "null removes";
    defaults.removeValue("lastTab");
    defaults.removeValue("lastTab");
    EXPECT_EQ(defaults.value("lastTab"), std::nullopt);

    EXPECT_EQ(defaultsErrorOf([&] { defaults.setString("bad", "\xff\xfe"); }),
              UserDefaultsErrorKind::invalidValue);
    EXPECT_EQ(defaults.value("bad"), std::nullopt);
}

TEST(InMemoryUserDefaults, TypedValues) {
    InMemoryUserDefaults defaults;
    exerciseTypedValues(defaults);
}

TEST(JsonFileUserDefaults, TypedValuesPersistAcrossInstances) {
    testing::TempDir temp;
    {
        JsonFileUserDefaults defaults(temp / "velnor", "app.velnor");
        exerciseTypedValues(defaults);
        defaults.setValue("nested", Json{{"a", Json::array({1, 2})}});
    }
    JsonFileUserDefaults reopened(temp / "velnor", "app.velnor");
    EXPECT_EQ(reopened.loadIssue(), std::nullopt);
    EXPECT_EQ(reopened.boolean("reduceMotion"), true);
    EXPECT_EQ(reopened.data("blob"), (Bytes{0x00, 0xff}));
    EXPECT_EQ(reopened.value("name"), std::nullopt);
    EXPECT_EQ(reopened.value("nested"), (Json{{"a", Json::array({1, 2})}}));

    EXPECT_EQ(reopened.filePath(), temp / "velnor/app.velnor.json");
    EXPECT_EQ(permissions(temp / "velnor"), 0700u);
    EXPECT_EQ(permissions(reopened.filePath()), 0600u);
}

TEST(JsonFileUserDefaults, CorruptFileIsKeptAsideAndReported) {
    testing::TempDir temp;
    testing::LogCapture log;
    const fs::path file = temp / "suite.json";
    for (const char* damaged : {"{\"a\": tru", "[1, 2]"}) {
        std::ofstream(file) << damaged;
        JsonFileUserDefaults defaults(temp.path(), "suite");
        const auto issue = defaults.loadIssue();
        ASSERT_TRUE(issue) << damaged;
        EXPECT_EQ(issue->kind, JsonFileUserDefaults::LoadIssue::Kind::corrupt);
        ASSERT_TRUE(issue->preservedAt);
        EXPECT_EQ(readFileIfPresent(*issue->preservedAt), damaged) << "the damaged bytes survive";
        EXPECT_EQ(defaults.value("a"), std::nullopt);
        defaults.setBoolean("a", true);
    }
    EXPECT_TRUE(fs::exists(temp / "suite.corrupt-1.json"));
    EXPECT_TRUE(fs::exists(temp / "suite.corrupt-2.json"));
    EXPECT_EQ(JsonFileUserDefaults(temp.path(), "suite").boolean("a"), true);
    EXPECT_NE(log.text().find("damaged"), std::string::npos);
}

// A file past the 1 GiB any saved workspace stays within (sparse here, so it takes no disk) is
// damage too: it is moved aside by its name, the same file under a new name, and the next save
// has its place, at this launch and the next.
TEST(JsonFileUserDefaults, AFileOverAGibibyteIsMovedAsideUnread) {
    testing::TempDir temp;
    const fs::path file = temp / "suite.json";
    std::ofstream(file) << "{";
    fs::resize_file(file, (std::uintmax_t{1} << 30) + 1);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    {
        JsonFileUserDefaults defaults(temp.path(), "suite");
        const auto issue = defaults.loadIssue();
        ASSERT_TRUE(issue);
        EXPECT_EQ(issue->kind, JsonFileUserDefaults::LoadIssue::Kind::corrupt);
        ASSERT_TRUE(issue->preservedAt);
        struct stat kept {};
        ASSERT_EQ(::stat(issue->preservedAt->c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino, before.st_ino) << "renamed, not copied";
        EXPECT_EQ(kept.st_size, before.st_size);
        EXPECT_NO_THROW(defaults.setBoolean("a", true));
    }
    JsonFileUserDefaults again(temp.path(), "suite");
    EXPECT_EQ(again.loadIssue(), std::nullopt);
    EXPECT_EQ(again.boolean("a"), true);
}

TEST(JsonFileUserDefaults, AFileWithAByteOrderMarkStillLoads) {
    // The strict reader refuses the mark; the general one, which read this file before, skips it.
    testing::TempDir temp;
    std::ofstream(temp / "suite.json", std::ios::binary) << "\xEF\xBB\xBF{\"a\": true}";
    JsonFileUserDefaults defaults(temp.path(), "suite");
    EXPECT_EQ(defaults.loadIssue(), std::nullopt);
    EXPECT_EQ(defaults.boolean("a"), true);
}

// A saved workspace makes one string the bulk of the file: long strings, one of them escaped, load
// whole beside the rest, with or without a byte-order mark, and the file stays as it was. The file
// is over a megabyte, so the reader's buffers its parse grew are let go at load; the data comes
// with room behind it for the reader that reads it next.
TEST(JsonFileUserDefaults, LongStringsLoadWholeBesideTheRest) {
    const Bytes record(900'000, 0xA7);
    const std::string encoded = base64Encode(record);
    std::string noteText;
    for (int n = 0; n < 20'000; ++n)
        noteText += "line \"" + std::to_string(n) + "\"\n";
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        testing::TempDir temp;
        const std::string file = mark + "{\"a\": 1, \"record\": \"" + encoded + "\", \"note\": \"" +
                                 Json(noteText).dump().substr(1) +
                                 ", \"z\": [true, \"\\u00e9\"]}\n";
        std::ofstream(temp / "suite.json", std::ios::binary) << file;
        JsonFileUserDefaults defaults(temp.path(), "suite");
        EXPECT_EQ(defaults.loadIssue(), std::nullopt) << mark.size();
        const auto data = defaults.data("record");
        EXPECT_EQ(data, record) << mark.size();
        ASSERT_TRUE(data);
        EXPECT_GE(data->capacity(), record.size() + kJsonReadPadding);
        EXPECT_EQ(JsonDocument::parse(R"({"next": [1, 2]})").root().find("next")->size(), 2u);
        EXPECT_EQ(defaults.string("note"), noteText) << mark.size();
        EXPECT_EQ(defaults.integer("a"), 1);
        EXPECT_EQ(defaults.value("z"), (Json::array({true, "\u00e9"})));
        EXPECT_EQ(readFileIfPresent(temp / "suite.json"), file);
    }
}

// A large file's long texts are read only when asked for: a long text that does not read (a
// damaged workspace value) leaves the rest of the file loaded, reads as nothing, is kept aside
// whole as the file holds it, and a write keeps it as it stands; a long text that reads gives its
// data, head and value as before, and a write writes the suite in its usual form.
TEST(JsonFileUserDefaults, ALargeFilesLongTextsAreReadWhenAskedFor) {
    const Bytes record(900'000, 0x5C);
    const std::string encoded = base64Encode(record);
    const std::string damaged = "\"" + encoded + "\\q\x01" + "\"";  // a bad escape, a control
    {
        testing::TempDir temp;
        const std::string file = "{\"a\": 1, \"record\": " + damaged + ", \"z\": [true]}";
        std::ofstream(temp / "suite.json", std::ios::binary) << file;
        JsonFileUserDefaults defaults(temp.path(), "suite");
        EXPECT_EQ(defaults.loadIssue(), std::nullopt);
        EXPECT_EQ(defaults.integer("a"), 1);
        EXPECT_EQ(defaults.value("z"), Json::array({true}));
        EXPECT_TRUE(defaults.contains("record"));
        EXPECT_EQ(defaults.value("record"), std::nullopt);
        EXPECT_EQ(defaults.data("record"), std::nullopt);
        defaults.setBoolean("b", true);
        EXPECT_NE(readFileIfPresent(temp / "suite.json")->find(damaged), std::string::npos);
        const auto kept = defaults.keepValueAside("record", "kept");
        ASSERT_TRUE(kept);
        EXPECT_EQ(readFileIfPresent(*kept), damaged + "\n");
        EXPECT_EQ(readFileIfPresent(temp / "suite.json"),
                  Json({{"a", 1}, {"b", true}, {"z", {true}}}).dump(2) + "\n");
    }
    testing::TempDir temp;
    {
        JsonFileUserDefaults defaults(temp.path(), "suite");
        defaults.setData("record", record);
        defaults.setString("note", std::string(300'000, 'n') + "\"\u00e9");
        defaults.setInteger("a", 1);
    }
    JsonFileUserDefaults defaults(temp.path(), "suite");
    EXPECT_EQ(defaults.data("record"), record);
    EXPECT_EQ(defaults.dataHead("record", 4), Bytes(4, 0x5C));
    EXPECT_EQ(defaults.string("note"), std::string(300'000, 'n') + "\"\u00e9");
    defaults.setInteger("b", 2);
    EXPECT_EQ(readFileIfPresent(temp / "suite.json"),
              Json({{"a", 1},
                    {"b", 2},
                    {"note", std::string(300'000, 'n') + "\"\u00e9"},
                    {"record", encoded}})
                      .dump(2) +
                  "\n");
}

// The bytes of a large file's long text stay in the file until they are asked for: the suite
// holds a small part of what it loaded, the text it gives later, kept aside or spliced into a
// write, is the file's byte for byte, also after a write has replaced the file meanwhile.
TEST(JsonFileUserDefaults, ALongTextStaysInTheFileUntilAskedFor) {
    testing::TempDir temp;
    Bytes damage(24u << 20);
    for (std::size_t i = 0; i < damage.size(); ++i)
        damage[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    const std::string literal = "\"" + base64Encode(damage) + "\"";
    const std::string small = "\"\\u00e9\\\"" + std::string(2000, 's') + "\"";
    std::ofstream(temp / "suite.json", std::ios::binary)
        << "{\"a\": " << small << ", \"record\": " << literal << ", \"z\": {\"n\": [1]}}";
    const auto heldBefore = heldHeapBytes();
    JsonFileUserDefaults defaults(temp.path(), "suite");
    EXPECT_LT(heldHeapBytes() - heldBefore, 4 << 20)
        << "the suite holds the text it left in the file";
    EXPECT_EQ(defaults.loadIssue(), std::nullopt);
    EXPECT_EQ(defaults.string("a"), "\u00e9\"" + std::string(2000, 's'));
    EXPECT_EQ(defaults.value("z"), (Json{{"n", {1}}}));
    EXPECT_EQ(defaults.dataHead("record", 48), Bytes(damage.begin(), damage.begin() + 48));
    defaults.holdWrites();
    defaults.setBoolean("b", true);
    defaults.releaseHeldWrites();  // the file is replaced, the text spliced in from the old one
    const auto written = readFileIfPresent(temp / "suite.json");
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("\"record\": " + literal + ",\n"), std::string::npos);
    const auto kept = defaults.keepValueAside("record", "kept");
    ASSERT_TRUE(kept);
    EXPECT_EQ(readFileIfPresent(*kept), literal + "\n");
    EXPECT_EQ(defaults.data("record"), std::nullopt);
    EXPECT_EQ(JsonFileUserDefaults(temp.path(), "suite").boolean("b"), true);
}

// The head of a value is the head of its whole decode, and a head that is no Base64 means a
// whole that is none either.
TEST(JsonFileUserDefaults, AValuesHeadDecodesAsTheWholeBegins) {
    testing::TempDir dir;
    JsonFileUserDefaults defaults(dir.path(), "app");
    Bytes bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    defaults.setData("long", bytes);
    defaults.setData("short", toBytes("ab"));
    defaults.setString("damaged", "%%%%" + base64Encode(bytes));
    defaults.setString("damaged later", base64Encode(bytes).substr(0, 100) + "%%%%");
    defaults.setInteger("number", 5);
    for (const std::size_t size : {1u, 3u, 47u, 48u}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(defaults.dataHead("long", size), Bytes(bytes.begin(), bytes.begin() + size));
        const Bytes ab = toBytes("ab");
        EXPECT_EQ(defaults.dataHead("short", size),
                  Bytes(ab.begin(), ab.begin() + std::min(size, ab.size())));
        EXPECT_EQ(defaults.dataHead("damaged", size), std::nullopt);
        EXPECT_EQ(defaults.dataHead("number", size), std::nullopt);
        EXPECT_EQ(defaults.dataHead("absent", size), std::nullopt);
    }
    // Damage past the head is the whole decode's to find.
    EXPECT_EQ(defaults.dataHead("damaged later", 48), Bytes(bytes.begin(), bytes.begin() + 48));
    EXPECT_EQ(defaults.data("damaged later"), std::nullopt);
}

TEST(JsonFileUserDefaults, UnreadableFileIsNeverReplaced) {
    // What sits at the suite's path instead of a file: a folder cannot be read whoever runs the
    // test; a FIFO nobody writes to must not stall the load; a link is not followed.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    } cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directories(p); }, fs::file_type::directory},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"symbolic link",
         [](const fs::path& p) {
             std::ofstream(p.parent_path() / "elsewhere.json") << R"({"k": "theirs"})";
             fs::create_symlink(p.parent_path() / "elsewhere.json", p);
         },
         fs::file_type::symlink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir temp;
        c.make(temp / "suite.json");
        testing::LogCapture log;
        testing::BlockingCallGuard guard;
        JsonFileUserDefaults defaults(temp.path(), "suite");
        ASSERT_TRUE(defaults.loadIssue());
        EXPECT_EQ(defaults.loadIssue()->kind, JsonFileUserDefaults::LoadIssue::Kind::unreadable);
        EXPECT_EQ(defaultsErrorOf([&] { defaults.setString("k", "v"); }),
                  UserDefaultsErrorKind::unreadable);
        EXPECT_EQ(defaults.value("k"), std::nullopt);
        EXPECT_EQ(fs::symlink_status(temp / "suite.json").type(), c.type);
    }
}

// A workspace record another user could have written is never taken for this user's: a shared
// config folder where another user made velnor/ and the record, another user's record in a
// folder of ours, or a folder above that its group may write to. It is not read, not replaced,
// and the log says why.
TEST(JsonFileUserDefaults, ARecordAnotherUserCouldHaveWrittenIsNotRead) {
    testing::TempDir temp;
    const auto plant = [](const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / "suite.json") << R"({"k": "theirs"})";
        return folder;
    };
    std::vector<std::pair<fs::path, const char*>> refused;
    if (const auto group = testing::sharedGroup()) {
        const fs::path team = temp / "team";
        plant(team / "velnor");
        EXPECT_EQ(::chown(team.c_str(), static_cast<uid_t>(-1), *group), 0);
        ::chmod(team.c_str(), 02775);
        refused.push_back({team / "velnor", "others may write to it and it is not sticky"});
    }
    if (::geteuid() == 0) {
        const uid_t other = 65534;
        const fs::path shared = temp / "shared";
        const fs::path theirs = plant(shared / "velnor");
        ::chmod(shared.c_str(), 01777);
        ::chmod(theirs.c_str(), 0777);
        ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
        ASSERT_EQ(::chown((theirs / "suite.json").c_str(), other, other), 0);
        refused.push_back({theirs, "belongs to another user (uid 65534)"});
        const fs::path mine = plant(temp / "mine/velnor");
        ASSERT_EQ(::chown((mine / "suite.json").c_str(), other, other), 0);
        refused.push_back({mine, "the file belongs to another user (uid 65534)"});
    }
    for (const auto& [folder, why] : refused) {
        SCOPED_TRACE(folder.string());
        testing::LogCapture log;
        JsonFileUserDefaults defaults(folder, "suite");
        EXPECT_EQ(defaults.value("k"), std::nullopt);
        ASSERT_TRUE(defaults.loadIssue());
        EXPECT_EQ(defaults.loadIssue()->kind, JsonFileUserDefaults::LoadIssue::Kind::unreadable);
        EXPECT_NE(log.text().find(why), std::string::npos) << log.text();
        EXPECT_EQ(defaultsErrorOf([&] { defaults.setString("k", "mine"); }),
                  UserDefaultsErrorKind::unreadable);
        EXPECT_EQ(readFileIfPresent(folder / "suite.json"), R"({"k": "theirs"})");
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder or file to another user needs root";
}

TEST(JsonFileUserDefaults, FailedWriteIsReportedAndRetriedByTheNextChange) {
    testing::TempDir temp;
    std::ofstream(temp / "blocked") << "a file where the folder should be";
    JsonFileUserDefaults defaults(temp / "blocked", "suite");
    EXPECT_EQ(defaultsErrorOf([&] { defaults.setString("k", "v"); }),
              UserDefaultsErrorKind::writeFailed);
    EXPECT_EQ(defaults.string("k"), "v") << "the change holds for this run";

    fs::remove(temp / "blocked");
    defaults.setString("k", "v");  // same value: still written, because the file is behind
    EXPECT_EQ(JsonFileUserDefaults(temp / "blocked", "suite").string("k"), "v");
}

// A process killed between making its temporary file and renaming it leaves the file behind:
// opening the suite removes such leftovers of its own, and nothing else of the folder.
TEST(JsonFileUserDefaults, LeftoversOfUnfinishedWritesAreRemovedWhenOpened) {
    testing::TempDir temp;
    for (const char* name : {".suite.json.tmp-AbC123", ".suite.json.tmp-zz9zz9",
                             ".other.json.tmp-AbC123", ".suite.json.tmp-short", "suite.json"})
        std::ofstream(temp / name) << "{}";
    fs::create_directory(temp / ".suite.json.tmp-folder");
    JsonFileUserDefaults defaults(temp.path(), "suite");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".other.json.tmp-AbC123", ".suite.json.tmp-folder",
                                              ".suite.json.tmp-short", "suite.json"}));
}

TEST(JsonFileUserDefaults, RefusesSuiteNamesThatAreNotPlainFileNames) {
    testing::TempDir temp;
    for (const char* bad : {"", ".hidden", "../escape", "a/b", "name with space"}) {
        EXPECT_THROW(JsonFileUserDefaults(temp.path(), bad), std::invalid_argument) << bad;
    }
}

TEST(JsonFileUserDefaults, ConcurrentWritersLoseNothing) {
    testing::TempDir temp;
    {
        JsonFileUserDefaults defaults(temp.path(), "suite");
        std::vector<std::jthread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&defaults, t] {
                for (int i = 0; i < 25; ++i) {
                    defaults.setInteger("k" + std::to_string(t) + "." + std::to_string(i), i);
                    defaults.value("k0.0");
                }
            });
        }
    }
    JsonFileUserDefaults reopened(temp.path(), "suite");
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(reopened.integer("k" + std::to_string(t) + "." + std::to_string(i)), i);
}

}  // namespace
}  // namespace velnor
