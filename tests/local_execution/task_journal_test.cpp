#include "local_execution/persistence/task_journal.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/platform/concurrency/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using S = JournalState;
using K = TaskJournalErrorKind;
using namespace std::chrono_literals;

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

template <typename F>
void expectJournalError(K kind, F&& f) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const TaskJournalError& e) {
        EXPECT_EQ(e.kind(), kind);
    }
}

SafeEvent event(std::string id) {
    return SafeEvent{id, "progress", 1, "P1", "text", false, "d"};
}

class TaskJournalTest : public ::testing::Test {
  protected:
    testing::TempDir dir;
    ManualClock clock;
    TaskJournal journal{dir / "journal", clock};
    std::filesystem::path file(const std::string& task) {
        return dir / "journal" / (task + ".json");
    }
};

TEST_F(TaskJournalTest, OpenCreatesPrivateFilesAndReturnsStoredRecordUnchanged) {
    EXPECT_EQ(modeOf(journal.directory()), 0700u);
    const auto created = journal.open("t1", "w1", 3, 9);
    EXPECT_EQ(created.state, S::claimed);
    EXPECT_EQ(created.updatedAt, clock.now());
    EXPECT_EQ(modeOf(file("t1")), 0600u);
    const auto bytes = slurp(file("t1"));
    EXPECT_EQ(bytes.find("\"process\""), std::string::npos);
    EXPECT_EQ(bytes.find("\"resultDigest\""), std::string::npos);

    clock.advance(5s);
    EXPECT_EQ(journal.open("t1", "other", 4, 10), created);
    EXPECT_EQ(slurp(file("t1")), bytes);
}

TEST_F(TaskJournalTest, TransitionsFollowTheTableAndRefusalsWriteNothing) {
    journal.open("t", "w", 1, 1);
    journal.transition("t", S::preflight);
    journal.transition("t", S::running);
    const auto before = slurp(file("t"));
    expectJournalError(K::illegalTransition, [&] { journal.transition("t", S::cancelled); });
    EXPECT_EQ(slurp(file("t")), before);
    journal.transition("t", S::cancelRequested);
    EXPECT_EQ(journal.transition("t", S::cancelled).state, S::cancelled);
    clock.advance(1s);
    EXPECT_EQ(journal.transition("t", S::cancelled).updatedAt, clock.now());
    expectJournalError(K::illegalTransition, [&] { journal.transition("t", S::running); });

    for (int to = 0; to <= static_cast<int>(S::ambiguous); ++to)
        EXPECT_EQ(TaskJournal::legal(S::idle, static_cast<S>(to)), to == 0);
    EXPECT_TRUE(TaskJournal::legal(S::awaitingInput, S::timedOut));
    EXPECT_FALSE(TaskJournal::legal(S::awaitingInput, S::succeeded));
}

TEST_F(TaskJournalTest, EventsOutboxAndReceipts) {
    journal.open("t", "w", 1, 1);
    journal.enqueue("t", event("e1"));
    journal.enqueue("t", event("e2"));
    journal.acknowledge("t", "e1");
    journal.acknowledge("t", "e1");
    journal.acknowledge("t", "unknown");
    const auto before = slurp(file("t"));
    journal.enqueue("t", event("e1"));  // known, though delivered: ignored, file untouched
    EXPECT_EQ(slurp(file("t")), before);
    const auto record = journal.load("t");
    EXPECT_EQ(record.events, (std::vector{event("e1"), event("e2")}));
    EXPECT_EQ(record.outbox, std::vector{event("e2")});
    EXPECT_EQ(record.receipts, (std::vector<std::string>{"e1", "unknown"}));

    journal.attachProcess("t", {42, clock.now(), "/usr/bin/codex"});
    EXPECT_EQ(journal.load("t").process,
              (JournalProcessIdentity{42, clock.now(), "/usr/bin/codex"}));
}

TEST_F(TaskJournalTest, BadFilesAreQuarantinedLatestCopyKept) {
    const std::string bad[] = {
        "{", R"({"taskId":"t"})", "[]",
        R"({"taskId":"t","workspaceId":"w","revision":1,"generation":1,"state":"paused","events":[],"outbox":[],"receipts":[],"updatedAt":0})"};
    for (const auto& text : bad) {
        std::ofstream(file("t")) << text;
        expectJournalError(K::corrupt, [&] { journal.load("t"); });
        EXPECT_FALSE(std::filesystem::exists(file("t")));
        EXPECT_EQ(slurp(dir / "journal" / "quarantine" / "t.json"), text);
    }
    std::ofstream(file("t")) << "garbage";
    EXPECT_EQ(journal.open("t", "w", 1, 1).state, S::claimed);
    EXPECT_EQ(slurp(dir / "journal" / "quarantine" / "t.json"), "garbage");
    expectJournalError(K::notFound, [&] { journal.load("missing"); });
}

TEST_F(TaskJournalTest, NamesAreCheckedBeforeAnyFileIsTouched) {
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "../escape", "a/b", std::string("a\0b", 3)}) {
        expectJournalError(K::workspacePathRejected, [&] { journal.open(name, "w", 1, 1); });
        expectJournalError(K::workspacePathRejected, [&] { journal.load(name); });
        expectJournalError(K::workspacePathRejected,
                           [&] { journal.storeArtifact("t", "x", name); });
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.json"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(journal.directory()), {}), 0);
}

TEST_F(TaskJournalTest, ArtifactsAreNamedByContent) {
    const auto digest = journal.storeArtifact("t", "bytes", "diff");
    EXPECT_EQ(digest, sha256Hex("bytes"));
    EXPECT_EQ(journal.storeArtifact("t", "bytes", "diff"), digest);
    const auto path = dir / "journal" / "artifacts" / ("t-diff-" + digest.substr(0, 16) + ".bin");
    EXPECT_EQ(slurp(path), "bytes");
    EXPECT_EQ(modeOf(path), 0600u);
    journal.storeArtifact("t", "other", "diff");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "journal" / "artifacts"), {}),
              2);
}

TEST_F(TaskJournalTest, ALeftoverTemporaryIsOverwrittenByTheNextWrite) {
    journal.open("t1", "w1", 3, 9);
    // What a crash between writing and renaming leaves, and a link planted in its place.
    const auto folder = dir / "journal";
    std::ofstream(folder / ".t1.tmp") << "half a record";
    std::ofstream(dir / "outside") << "keep";
    std::filesystem::create_symlink(dir / "outside", folder / ".t2.tmp");
    journal.open("t2", "w1", 3, 9);
    journal.transition("t1", S::preflight);
    EXPECT_EQ(journal.load("t1").state, S::preflight);
    EXPECT_EQ(slurp(dir / "outside"), "keep");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"t1.json", "t2.json"}));

    const auto digest = sha256Hex("bytes");
    const auto artifact = "t-diff-" + digest.substr(0, 16) + ".bin";
    std::filesystem::create_directories(folder / "artifacts");
    std::ofstream(folder / "artifacts" / (artifact + ".tmp")) << "half";
    journal.storeArtifact("t", "bytes", "diff");
    EXPECT_EQ(slurp(folder / "artifacts" / artifact), "bytes");
    EXPECT_FALSE(std::filesystem::exists(folder / "artifacts" / (artifact + ".tmp")));
}

TEST_F(TaskJournalTest, ExpireRemovesOnlyOldFinishedJournalsWithNothingUndelivered) {
    auto setAge = [&](const std::string& task, int seconds) {
        const auto when = std::chrono::system_clock::to_time_t(clock.now()) - seconds;
        const utimbuf times{when, when};
        ::utime(file(task).c_str(), &times);
    };
    journal.open("done", "w", 1, 1);
    journal.transition("done", S::failed);
    journal.open("running", "w", 1, 1);
    journal.transition("running", S::preflight);
    journal.transition("running", S::running);
    journal.open("pending", "w", 1, 1);
    journal.enqueue("pending", event("e1"));
    journal.transition("pending", S::cancelled);
    journal.open("fresh", "w", 1, 1);
    journal.transition("fresh", S::cancelled);
    for (const char* task : {"done", "running", "pending"})
        setAge(task, 101);
    setAge("fresh", 100);

    const auto removed = journal.expire(100, clock.now());
    EXPECT_EQ(removed, std::vector{file("done")});
    for (const char* task : {"running", "pending", "fresh"})
        EXPECT_TRUE(std::filesystem::exists(file(task))) << task;

    journal.acknowledge("pending", "e1");
    setAge("pending", 101);
    EXPECT_EQ(journal.expire(100, clock.now()), std::vector{file("pending")});
}

// The journal keeps the record it last wrote, so a long journal is not decoded on every event; the
// file stays the truth whenever someone else changed it.
TEST_F(TaskJournalTest, AFileChangedBehindTheJournalIsReadAgain) {
    journal.open("t1", "w1", 1, 1);
    journal.enqueue("t1", event("a"));

    // Another broker instance appended an event and acknowledged "a".
    TaskJournal other{dir / "journal", clock};
    other.enqueue("t1", event("b"));
    other.acknowledge("t1", "a");

    journal.enqueue("t1", event("c"));
    auto record = journal.load("t1");
    ASSERT_EQ(record.events.size(), 3u);
    EXPECT_EQ(record.events[1].eventId, "b");
    ASSERT_EQ(record.outbox.size(), 2u);
    EXPECT_EQ(record.outbox[0].eventId, "b");
    EXPECT_EQ(record.receipts, std::vector<std::string>{"a"});

    // A damaged file is noticed even when its size did not change.
    std::string bytes = slurp(file("t1"));
    std::replace(bytes.begin(), bytes.end(), '{', '[');
    std::ofstream(file("t1"), std::ios::binary | std::ios::trunc) << bytes;
    expectJournalError(K::corrupt, [&] { journal.enqueue("t1", event("d")); });

    // An edit that leaves size, inode and change time as they were is read too: a second store
    // through a shared mapping, to a page already made writable, does not touch the change time.
    journal.open("t3", "w1", 1, 1);
    const int fd = ::open(file("t3").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string text = slurp(file("t3"));
    const auto at = text.find("\"revision\":1");
    ASSERT_NE(at, std::string::npos);
    void* mapped = ::mmap(nullptr, text.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* bytesInFile = static_cast<char*>(mapped);
    const std::size_t digit = at + std::string("\"revision\":").size();
    bytesInFile[digit] = '1';
    EXPECT_EQ(journal.load("t3").revision, 1);
    struct stat before {};
    ::fstat(fd, &before);
    bytesInFile[digit] = '7';
    struct stat after {};
    ::fstat(fd, &after);
    EXPECT_EQ(journal.load("t3").revision, 7)
        << "change time moved: " << (after.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
    ::munmap(mapped, text.size());
    ::close(fd);

    // A removed file is gone for the journal too.
    journal.open("t2", "w1", 1, 1);
    std::filesystem::remove(file("t2"));
    expectJournalError(K::notFound, [&] { journal.load("t2"); });
}

}  // namespace
}  // namespace velnor
