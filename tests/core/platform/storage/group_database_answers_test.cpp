#include "core/platform/storage/group_database_answers.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform/storage/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace {
std::atomic<int> userDatabaseReads{0};
}  // namespace

// Every read of the whole user database starts here: counted, then passed on to the C library.
extern "C" void setpwent() {
    ++userDatabaseReads;
    static const auto real = reinterpret_cast<void (*)()>(::dlsym(RTLD_NEXT, "setpwent"));
    real();
}

namespace velnor {
namespace {

namespace fs = std::filesystem;

// Whether the folder check has to read the databases here: the user's primary group is named as
// the user (root's is, and every user's on a system with user-private groups), and the files
// have not changed in the last seconds.
bool privateGroupIsRead() {
    const passwd* user = ::getpwuid(::geteuid());
    const group* primary = user ? ::getgrgid(user->pw_gid) : nullptr;
    if (!primary || std::string(primary->gr_name) != user->pw_name)
        return false;
    for (const char* file : {"/etc/passwd", "/etc/group"}) {
        struct stat info {};
        if (::stat(file, &info) != 0 ||
            std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) > std::time(nullptr) - 10)
            return false;
    }
    return true;
}

// A walk over a folder its user-private group may write to (as umask 002 makes them) reads the
// user database once, not once a walk, and still takes the folder.
TEST(PrivateGroupCheck, WalksReadTheUserDatabaseOnceWhileItStaysAsItIs) {
    if (!privateGroupIsRead())
        GTEST_SKIP() << "this user's primary group is not a private one, or /etc just changed";
    testing::TempDir temp;
    const fs::path shared = temp.path() / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0770), 0);
    const int before = userDatabaseReads.load();
    for (int walk = 0; walk < 5; ++walk)
        EXPECT_NO_THROW(createPrivateDirectories(shared / "inner"));
    EXPECT_LE(userDatabaseReads.load() - before, 1);
    struct stat info {};
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0770u) << "a folder the user named keeps its mode";
}

// The time a minute from now: a stand-in file just written (its change time now, which a test
// cannot set back) has settled by then.
struct AMinuteAhead final : Clock {
    Timestamp now() const override { return SystemClock::shared().now() + std::chrono::minutes(1); }
    Instant monotonicNow() const override { return SystemClock::shared().monotonicNow(); }
};

// Stand-ins for the two database files, last modified an hour ago unless a case says otherwise,
// looked at a minute ahead.
struct GroupDatabaseAnswersTest : ::testing::Test {
    AMinuteAhead clock;
    testing::TempDir temp;
    fs::path users = temp.path() / "passwd";
    fs::path groups = temp.path() / "group";
    std::map<gid_t, std::optional<bool>> truth{{10, true}, {20, false}};
    std::atomic<int> reads{0};
    GroupDatabaseAnswers::Reader reader = [this](gid_t gid) -> std::optional<bool> {
        ++reads;
        const auto found = truth.find(gid);
        return found == truth.end() ? std::optional(false) : found->second;
    };

    void SetUp() override {
        write(users, "ann:x:1000:10::/home/ann:/bin/sh\n");
        write(groups, "ann:x:10:\n");
    }
    const std::time_t anHourAgo = std::time(nullptr) - 3600;

    void write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::trunc) << text;
        stamp(file, anHourAgo, 0);
    }
    static void stamp(const fs::path& file, std::time_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
};

// An answer is read again after any change of either file a stamp tells: a new file in its
// place, another size, another modification time even by a nanosecond alone.
TEST_F(GroupDatabaseAnswersTest, AnAnswerIsKeptUntilEitherFileChanges) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
    } changes[] = {
        {"replaced by a renamed file",
         [&](const fs::path& file) {
             const fs::path next = temp.path() / "next";
             std::ifstream in(file);
             std::ofstream(next) << in.rdbuf();
             stamp(next, anHourAgo, 0);
             fs::rename(next, file);
         }},
        {"grown",
         [&](const fs::path& file) {
             std::ofstream(file, std::ios::app) << "bob:x:1001:10::/home/bob:/bin/sh\n";
             stamp(file, anHourAgo, 0);
         }},
        {"rewritten in place, the same size, a nanosecond later",
         [&](const fs::path& file) { stamp(file, anHourAgo, 1); }},
    };
    for (const auto& change : changes) {
        for (const fs::path* file : {&users, &groups}) {
            SCOPED_TRACE(std::string(change.name) + ": " + file->filename().string());
            SetUp();
            GroupDatabaseAnswers answers({users, groups}, clock);
            reads = 0;
            EXPECT_TRUE(answers.answer(10, reader));
            EXPECT_FALSE(answers.answer(20, reader));
            EXPECT_TRUE(answers.answer(10, reader));
            EXPECT_FALSE(answers.answer(20, reader));
            EXPECT_EQ(reads, 2);
            change.change(*file);
            truth[10] = false;  // what the changed file says
            EXPECT_FALSE(answers.answer(10, reader));
            EXPECT_EQ(reads, 3);
            EXPECT_FALSE(answers.answer(10, reader));
            EXPECT_EQ(reads, 3);
            truth[10] = true;
        }
    }
}

// A rewrite in place to the same size whose modification time is put back (cp -p, rsync
// --inplace -t) still changes the file's change time, which no one can set back.
TEST_F(GroupDatabaseAnswersTest, AnAnswerIsReadAgainAfterAnInPlaceRewriteWithItsTimePutBack) {
    for (const fs::path* file : {&users, &groups}) {
        SCOPED_TRACE(file->filename().string());
        SetUp();
        truth[10] = true;
        GroupDatabaseAnswers answers({users, groups}, clock);
        reads = 0;
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_EQ(reads, 1);
        struct stat before {};
        ASSERT_EQ(::stat(file->c_str(), &before), 0);
        {  // rewritten in place to the same size, its time put back
            std::fstream out(*file, std::ios::in | std::ios::out);
            out << "bob";
        }
        stamp(*file, anHourAgo, 0);
        struct stat after {};
        ASSERT_EQ(::stat(file->c_str(), &after), 0);
        // Only the clock sets the change time; a file system whose times are coarser than the
        // moments between these writes gives the rewrite the time it had.
        if (after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
            after.st_ctim.tv_nsec == before.st_ctim.tv_nsec)
            GTEST_SKIP() << "the file system gave the rewrite the change time it had";
        truth[10] = false;
        EXPECT_FALSE(answers.answer(10, reader));
        EXPECT_EQ(reads, 2);
    }
}

// Nothing is kept that could not be told stale, nor a read that did not go through; and only a
// handful of group numbers are.
TEST_F(GroupDatabaseAnswersTest, KeepsOnlyWhatItCanTellStaleAndAHandful) {
    {
        // Changed a moment ago: a rewrite in the same clock tick would keep its stamp.
        stamp(groups,
              std::chrono::system_clock::to_time_t(
                  std::chrono::system_clock::time_point(clock.now().time_since_epoch())),
              0);
        GroupDatabaseAnswers answers({users, groups}, clock);
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_EQ(reads, 2);
        stamp(groups, anHourAgo, 0);
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_EQ(reads, 3);
    }
    {
        // Its change time a moment ago, its modification time put back an hour: the same.
        reads = 0;
        GroupDatabaseAnswers answers({users, groups}, SystemClock::shared());
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_EQ(reads, 2);
    }
    {
        reads = 0;
        GroupDatabaseAnswers answers({users, temp.path() / "missing"}, clock);
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_TRUE(answers.answer(10, reader));
        EXPECT_EQ(reads, 2);
    }
    {
        // A database that failed midway: the caller's answer for it, read again next time.
        reads = 0;
        truth[30] = std::nullopt;
        GroupDatabaseAnswers answers({users, groups}, clock);
        EXPECT_FALSE(answers.answer(30, reader));
        EXPECT_TRUE(answers.answer(30, reader, true));
        EXPECT_EQ(reads, 2);
    }
    {
        reads = 0;
        GroupDatabaseAnswers answers({users, groups}, clock);
        const auto many = static_cast<gid_t>(GroupDatabaseAnswers::kCapacity) + 1;
        for (gid_t gid = 100; gid < 100 + many; ++gid)
            answers.answer(gid, reader);
        EXPECT_EQ(reads, static_cast<int>(many));
        answers.answer(100 + many - 1, reader);  // the newest is kept
        EXPECT_EQ(reads, static_cast<int>(many));
        answers.answer(100, reader);  // the oldest went
        EXPECT_EQ(reads, static_cast<int>(many) + 1);
    }
}

// Walks on several threads at once share the answers (the sanitizer build checks the locking).
TEST_F(GroupDatabaseAnswersTest, ThreadsShareTheAnswers) {
    GroupDatabaseAnswers answers({users, groups}, clock);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const gid_t gid = (i + t) % 2 == 0 ? 10 : 20;
                if (answers.answer(gid, reader) != (gid == 10))
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(reads, 16);  // at most each thread's first look at each group
}

}  // namespace
}  // namespace velnor
