#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <fstream>
#include <functional>
#include <thread>

#include "core/diagnostics/session_ledger.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

const Uuid kSession = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

Timestamp fixedTime() {
    return timestampFromMillis(1'700'000'000'123);
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SessionLedgerTest : public ::testing::Test {
  public:
    testing::TempDir temp;
    std::filesystem::path directory = temp.path() / "Velnor" / "diagnostics";
    std::filesystem::path file = directory / SessionLedger::fileName;
};

TEST_F(SessionLedgerTest, BeginCreatesThePrivateFileWithOneStartLine) {
    SessionLedger ledger(directory, fixedTime);
    EXPECT_EQ(ledger.begin(kSession, "1.2", "34", "development"),
              "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // The folders it makes, the application's own among them, are this user's alone.
    for (const auto& folder : {directory, directory.parent_path()}) {
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700) << folder;
    }
    EXPECT_EQ(readAll(file),
              "{\"schema\":1,\"kind\":\"start\",\"session_id\":\"e621e1f8-c36c-495a-93fc-"
              "0c247a3e6e5f\",\"ts\":\"2023-11-14T22:13:20.123Z\",\"version\":\"1.2\",\"build\":"
              "\"34\",\"flavor\":\"development\"}\n");
}

TEST_F(SessionLedgerTest, ValuesAreSanitisedAndTheLineStillParses) {
    SessionLedger ledger(directory, fixedTime);
    ledger.begin(kSession, "1\"2\\3\t4", "0", "development");
    const auto contents = readSessionLedger(file);
    ASSERT_EQ(contents.records.size(), 1u);
    EXPECT_EQ(contents.records[0]["version"], "1'23 4");
}

TEST_F(SessionLedgerTest, RotatesOnlyAFileOfMoreThanTwoHundredLines) {
    for (const int lines : {200, 201}) {
        std::filesystem::create_directories(directory);
        std::filesystem::remove(file);
        std::ofstream(directory / SessionLedger::rotatedFileName) << "old\n";
        {
            std::ofstream out(file);
            for (int i = 0; i < lines; ++i)
                out << "{}\n";
        }
        SessionLedger ledger(directory, fixedTime);
        ledger.begin(kSession, "1", "1", "development");
        const auto current = readSessionLedger(file).records.size();
        if (lines == 200) {
            EXPECT_EQ(current, 201u);
            EXPECT_EQ(readAll(directory / SessionLedger::rotatedFileName), "old\n");
        } else {
            EXPECT_EQ(current, 1u);
            EXPECT_EQ(readSessionLedger(directory / SessionLedger::rotatedFileName).records.size(),
                      201u);
        }
    }
}

// A ledger far larger than its lines could fill (damaged, or written with no line breaks) is
// rotated by its size, unread: counting its lines would hold every launch, as it is never
// rotated otherwise. The file is sparse, so its size costs no disk.
TEST_F(SessionLedgerTest, AHugeLedgerIsRotatedByItsSizeWithoutBeingRead) {
    std::filesystem::create_directories(directory);
    std::ofstream(file) << "{}\n";
    std::filesystem::resize_file(file, std::uintmax_t{64} << 20);  // 64 MiB, one line
    SessionLedger ledger(directory, fixedTime);
    ASSERT_TRUE(ledger.begin(kSession, "1", "1", "development"));
    EXPECT_EQ(readSessionLedger(file).records.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(directory / SessionLedger::rotatedFileName),
              std::uintmax_t{64} << 20);
    // At the size bound a ledger of few lines stays.
    std::filesystem::remove(directory / SessionLedger::rotatedFileName);
    std::filesystem::resize_file(file, SessionLedger::maxBytesBeforeRotation);
    SessionLedger next(directory, fixedTime);
    ASSERT_TRUE(next.begin(kSession, "1", "1", "development"));
    EXPECT_FALSE(std::filesystem::exists(directory / SessionLedger::rotatedFileName));
}

// What stands at the rotated name and is not a ledger of ours (a folder, with files or none, a
// link, a second name of another file) is left as it is, and the ledger rotates to the next name:
// it stays bounded launch after launch. With every name so taken, its records go in place.
TEST_F(SessionLedgerTest, RotationPassesOverWhatIsNotALedgerOfOursAndNeverStops) {
    const auto fill = [&](int lines) {
        std::ofstream out(file, std::ios::trunc);
        for (int i = 0; i < lines; ++i)
            out << "{}\n";
    };
    const auto rotate = [&] {
        SessionLedger ledger(directory, fixedTime);
        ASSERT_TRUE(ledger.begin(kSession, "1", "1", "development"));
    };
    const auto outside = temp.path() / "thesis.txt";
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        std::function<void(const std::filesystem::path&)> check;
    } blockers[] = {
        {"a folder with a file",
         [](const auto& at) {
             std::filesystem::create_directory(at);
             std::ofstream(at / "notes.txt") << "kept\n";
         },
         [](const auto& at) { EXPECT_EQ(readAll(at / "notes.txt"), "kept\n"); }},
        {"an empty folder", [](const auto& at) { std::filesystem::create_directory(at); },
         [](const auto& at) { EXPECT_TRUE(std::filesystem::is_directory(at)); }},
        {"a link to a file elsewhere",
         [&](const auto& at) { std::filesystem::create_symlink(outside, at); },
         [&](const auto& at) {
             EXPECT_TRUE(std::filesystem::is_symlink(at));
             EXPECT_EQ(readAll(outside), "chapter one\n");
         }},
        {"a second name of a file elsewhere",
         [&](const auto& at) { std::filesystem::create_hard_link(outside, at); },
         [&](const auto& at) {
             EXPECT_EQ(std::filesystem::hard_link_count(at), 2u);
             EXPECT_EQ(readAll(outside), "chapter one\n");
         }},
    };
    for (const auto& blocker : blockers) {
        SCOPED_TRACE(blocker.name);
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        std::ofstream(outside, std::ios::trunc) << "chapter one\n";
        const auto first = directory / SessionLedger::rotatedFileNameAt(1);
        const auto second = directory / SessionLedger::rotatedFileNameAt(2);
        blocker.plant(first);
        for (const int lines : {201, 202}) {  // two rotations: the second replaces the first's
            fill(lines);
            rotate();
            EXPECT_EQ(readSessionLedger(file).records.size(), 1u);
            EXPECT_EQ(readSessionLedger(second).records.size(), static_cast<std::size_t>(lines));
            blocker.check(first);
        }
    }

    // Every name taken: the ledger starts again in place, and what holds the names stays.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    for (int index = 1; index <= SessionLedger::rotatedFileNames; ++index) {
        const auto at = directory / SessionLedger::rotatedFileNameAt(index);
        std::filesystem::create_directory(at);
        std::ofstream(at / "notes.txt") << "kept\n";
    }
    fill(201);
    rotate();
    EXPECT_EQ(readSessionLedger(file).records.size(), 1u);
    for (int index = 1; index <= SessionLedger::rotatedFileNames; ++index)
        EXPECT_EQ(readAll(directory / SessionLedger::rotatedFileNameAt(index) / "notes.txt"),
                  "kept\n");
}

// A FIFO, a link or a file not ours alone at the ledger's name is not written: opening a FIFO
// no one reads would hold the launch (and its quit) for good, and the others would have the
// records go elsewhere. No ledger is kept then, and the launch goes on.
TEST_F(SessionLedgerTest, AFifoALinkOrAFileNotOursAtItsNameIsNotWritten) {
    std::filesystem::create_directories(directory);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    {
        SessionLedger ledger(directory, fixedTime);
        EXPECT_EQ(ledger.begin(kSession, "1", "1", "development"), std::nullopt);
    }
    std::filesystem::remove(file);
    const auto elsewhere = temp.path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "mine\n";
    std::filesystem::create_symlink(elsewhere, file);
    {
        SessionLedger ledger(directory, fixedTime);
        EXPECT_EQ(ledger.begin(kSession, "1", "1", "development"), std::nullopt);
    }
    EXPECT_EQ(readAll(elsewhere), "mine\n");

    // Nor a second name of another file, nor a file another user left while the folder was open
    // to them (which they read, and write, through a name of theirs elsewhere).
    std::filesystem::remove(file);
    ASSERT_EQ(::link(elsewhere.c_str(), file.c_str()), 0);
    {
        SessionLedger ledger(directory, fixedTime);
        EXPECT_EQ(ledger.begin(kSession, "1", "1", "development"), std::nullopt);
    }
    EXPECT_EQ(readAll(elsewhere), "mine\n");
    if (::geteuid() != 0)
        return;  // handing a file to another user needs root
    std::filesystem::remove(file);
    std::ofstream(file) << "theirs\n";
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    SessionLedger ledger(directory, fixedTime);
    EXPECT_EQ(ledger.begin(kSession, "1", "1", "development"), std::nullopt);
    EXPECT_EQ(readAll(file), "theirs\n");
}

TEST_F(SessionLedgerTest, RecordsEveryKindInItsFieldOrder) {
    SessionLedger ledger(directory, fixedTime);
    ledger.begin(kSession, "1", "1", "development");
    ledger.recordWipe(SessionLedger::WipeKind::purgeAll);
    ledger.recordCacheRecovery(SessionLedger::CacheRecoveryKind::newerVersion);
    ledger.recordException("NSRangeException", "Fatal error: Index out of range123456789");
    ledger.recordException("Other", std::nullopt);
    ledger.recordExit(SessionLedger::ExitKind::cleanQuit);
    const auto records = readSessionLedger(file).records;
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[1]["wipe"], "purge_all");
    EXPECT_EQ(records[2]["cache_recovery"], "cache_newer_version");
    EXPECT_EQ(records[3]["reason_class"], "Fatal error: Index out of range");
    EXPECT_EQ(records[3]["reason_length"], 40);
    EXPECT_EQ(records[4]["reason_class"], "other");
    EXPECT_EQ(records[4]["reason_length"], 0);
    EXPECT_EQ(records[5].dump(),
              "{\"exit_kind\":\"clean_quit\",\"kind\":\"end\",\"schema\":1,"
              "\"session_id\":\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\","
              "\"ts\":\"2023-11-14T22:13:20.123Z\"}");
    EXPECT_TRUE(readAll(file).ends_with(
        "{\"schema\":1,\"kind\":\"end\",\"session_id\":\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\","
        "\"ts\":\"2023-11-14T22:13:20.123Z\",\"exit_kind\":\"clean_quit\"}\n"));
}

TEST_F(SessionLedgerTest, ShortWritesAreCompleted) {
    // The kernel may accept fewer bytes than asked; seven at a time here.
    SessionLedger ledger(directory, fixedTime, [](int fd, const void* data, std::size_t size) {
        return ::write(fd, data, std::min<std::size_t>(size, 7));
    });
    ledger.begin(kSession, "1", "1", "development");
    ledger.recordWipe(SessionLedger::WipeKind::quarantineWritten);
    const auto contents = readSessionLedger(file);
    EXPECT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.skippedLines, 0u);
}

TEST_F(SessionLedgerTest, AWriteFailingMidwayDamagesOnlyItsOwnLine) {
    int call = 0;
    SessionLedger ledger(directory, fixedTime,
                         [&call](int fd, const void* data, std::size_t size) -> ssize_t {
                             ++call;
                             if (call == 2)  // the second record: part of it, then the disk fills
                                 return ::write(fd, data, size / 2);
                             if (call == 3) {
                                 errno = ENOSPC;
                                 return -1;
                             }
                             return ::write(fd, data, size);
                         });
    ledger.begin(kSession, "1", "1", "development");
    ledger.recordWipe(SessionLedger::WipeKind::purgeAll);
    ledger.recordExit(SessionLedger::ExitKind::cleanQuit);
    const auto contents = readSessionLedger(file);
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.skippedLines, 1u);
    EXPECT_EQ(contents.records[0]["kind"], "start");
    EXPECT_EQ(contents.records[1]["kind"], "end");
}

TEST_F(SessionLedgerTest, ARecordWithoutItsLineFeedIsStillRead) {
    const auto contents = parseSessionLedger("{\"kind\":\"start\"}\n{\"ki\n{\"kind\":\"end\"}");
    EXPECT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.skippedLines, 1u);
}

TEST_F(SessionLedgerTest, AfterCloseNothingIsWrittenAndTheHookRunsOnce) {
    int hookCalls = 0;
    SessionLedger::setWillCloseDescriptor([&] { ++hookCalls; });
    SessionLedger ledger(directory, fixedTime);
    ledger.begin(kSession, "1", "1", "development");
    ledger.close();
    ledger.recordExit(SessionLedger::ExitKind::cleanQuit);
    ledger.recordStagedUpdate("2.0");
    SessionLedger::setWillCloseDescriptor({});
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(readSessionLedger(file).records.size(), 1u);
    EXPECT_TRUE(ledger.hasStagedUpdateThisSession());
    EXPECT_FALSE(ledger.crashDescriptor());
}

TEST_F(SessionLedgerTest, RecordsFromTwoThreadsNeverMix) {
    SessionLedger ledger(directory, fixedTime);
    ledger.begin(kSession, "1", "1", "development");
    auto writer = [&] {
        for (int i = 0; i < 200; ++i)
            ledger.recordWipe(SessionLedger::WipeKind::purgeAll);
    };
    std::thread a(writer), b(writer);
    a.join();
    b.join();
    const auto contents = readSessionLedger(file);
    EXPECT_EQ(contents.records.size(), 401u);
    EXPECT_EQ(contents.skippedLines, 0u);
}

TEST_F(SessionLedgerTest, AFolderThatCannotBeMadeLeavesTheLedgerClosed) {
    std::ofstream(temp.path() / "blocked") << "a file where the folder should be";
    SessionLedger ledger(temp.path() / "blocked" / "diagnostics", fixedTime);
    EXPECT_FALSE(ledger.begin(kSession, "1", "1", "development"));
    ledger.recordExit(SessionLedger::ExitKind::cleanQuit);
    EXPECT_EQ(ledger.currentSessionID(), "");
}

// A ledger kept in a folder of a shared one (as a test's ledger in the system's temporary folder
// is): the folders above the ledger's own keep their modes, sticky or shared.
TEST_F(SessionLedgerTest, TheFoldersAboveTheLedgerKeepTheirModes) {
    for (const mode_t mode : {01777, 0755}) {
        SCOPED_TRACE(mode);
        const auto shared = temp.path() / ("shared-" + std::to_string(mode));
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        SessionLedger ledger(shared / "ledger", fixedTime);
        EXPECT_TRUE(ledger.begin(kSession, "1", "1", "development"));
        struct stat info {};
        ASSERT_EQ(::stat(shared.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

TEST_F(SessionLedgerTest, WipeRecordersWriteThroughTheSharedLedgerOnly) {
    const auto recorder = SessionLedger::wipeRecorder(SessionLedger::WipeKind::purgeAll);
    recorder();  // nothing shared yet: nothing happens
    auto ledger = std::make_shared<SessionLedger>(directory, fixedTime);
    ledger->begin(kSession, "1", "1", "development");
    SessionLedger::setShared(ledger);
    recorder();
    SessionLedger::setShared(nullptr);
    const auto records = readSessionLedger(file).records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["wipe"], "purge_all");
}

TEST(CrashMessageClassifierTest, LabelsByLeadingPrefixOnly) {
    EXPECT_EQ(CrashMessageClassifier::classify("Precondition failed: x").label,
              "Precondition failed");
    EXPECT_EQ(CrashMessageClassifier::classify("boom Precondition failed").label, "other");
    EXPECT_EQ(CrashMessageClassifier::classify(""), (CrashMessageClassifier::Result{"other", 0}));
}

}  // namespace
}  // namespace velnor
