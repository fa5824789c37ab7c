#include "local_execution/execution/process_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using C = ProcessExitCategory;

// A blocking read of one line from a FIFO the stand-in writes once it is armed.
class Handshake {
  public:
    explicit Handshake(const testing::TempDir& dir) : path_(dir / "handshake") {
        ::mkfifo(path_.c_str(), 0600);
    }
    std::string path() const { return path_; }
    std::string line() const {
        std::ifstream in(path_);
        std::string text;
        std::getline(in, text);
        return text;
    }

  private:
    std::filesystem::path path_;
};

// A process is gone once /proc no longer lists it or it is a zombie nobody reaped yet.
bool processGone(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string all;
        if (!stat || !std::getline(stat, all))
            return true;
        const auto close = all.rfind(')');
        if (close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'Z')
            return true;
        std::this_thread::yield();
    }
    return false;
}

// Moves virtual time in steps of the kill grace while the run's watchdog sleeps, until the run
// is over. The grace sleep starts on the watchdog's own thread, so a test cannot tell exactly when.
// The steps also count against the run's time limit: a test that is not about the limit sets it
// out of reach.
template <typename Future>
auto finishOnManualTime(ManualClock& clock, Future& future) {
    while (future.wait_for(0s) != std::future_status::ready) {
        if (clock.sleeperCount() > 0)
            clock.advance(LinuxProcessLauncher::kKillGrace);
        std::this_thread::yield();
    }
    return future.get();
}

class ProcessLauncherTest : public ::testing::Test {
  protected:
    ProcessInvocation invocation(std::vector<std::string> arguments) {
        ProcessInvocation i;
        i.executable = VELNOR_CODING_CLI_STAND_IN;
        i.arguments = std::move(arguments);
        i.currentDirectory = dir.path();
        i.stdoutByteLimit = 1 << 16;
        i.stderrByteLimit = 1 << 16;
        i.timeoutNanoseconds = std::numeric_limits<std::uint64_t>::max();
        return i;
    }
    ProcessExit run(const ProcessInvocation& i) {
        ProcessControl control;
        return launcher.run(i, control);
    }

    testing::TempDir dir;
    ManualClock clock;
    LinuxProcessLauncher launcher{clock, clock};
};

TEST_F(ProcessLauncherTest, RefusesBadExecutablesAndFoldersBeforeLaunch) {
    std::ofstream(dir / "plain.txt") << "x";
    const struct {
        std::filesystem::path executable;
        std::filesystem::path cwd;
        C expected;
    } cases[] = {
        {dir / "missing", "/nonexistent", C::invalidExecutable},
        {"coding_cli_stand_in", dir.path(), C::invalidExecutable},  // relative: no PATH search
        {dir / "plain.txt", dir.path(), C::invalidExecutable},
        {dir.path(), dir.path(), C::invalidExecutable},
        {VELNOR_CODING_CLI_STAND_IN, dir / "missing", C::invalidCwd},
        {VELNOR_CODING_CLI_STAND_IN, dir / "plain.txt", C::invalidCwd},
        {VELNOR_CODING_CLI_STAND_IN, std::string("/tmp\0x", 6), C::invalidCwd},
    };
    for (const auto& c : cases) {
        auto i = invocation({"exit"});
        i.executable = c.executable;
        i.currentDirectory = c.cwd;
        EXPECT_EQ(run(i), ProcessExit::refused(c.expected)) << c.executable << " " << c.cwd;
    }
    EXPECT_EQ(run(invocation({"args", std::string("a\0b", 3)})),
              ProcessExit::refused(C::spawnFailed));
}

TEST_F(ProcessLauncherTest, ReportsExitStatusCapturesAndIdentity) {
    auto zero = run(invocation({"exit", "0"}));
    EXPECT_EQ(zero.category, C::exitedZero);
    EXPECT_EQ(zero.status, 0);
    ASSERT_TRUE(zero.startIdentity);
    EXPECT_EQ(zero.startIdentity->startedAt, clock.now());
    EXPECT_EQ(zero.startIdentity->executable, VELNOR_CODING_CLI_STAND_IN);

    auto failed = run(invocation({"exit", "7"}));
    EXPECT_EQ(failed.category, C::exitedNonZero);
    EXPECT_EQ(failed.status, 7);

    // Arguments reach the tool verbatim: no shell sees them.
    auto args = run(invocation({"args", "$(touch pwned)", "a b;c", "*", "--x=../../etc"}));
    EXPECT_EQ(args.stdoutBytes, "$(touch pwned)\na b;c\n*\n--x=../../etc\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    auto where = run(invocation({"pwd-stdin"}));
    EXPECT_EQ(where.stdoutBytes, dir.path().string() + "\nstdin-empty\n");
}

TEST_F(ProcessLauncherTest, ChildSeesOnlyTheSanitizedEnvironment) {
    ::setenv("ANTHROPIC_API_KEY", "sk-ant-leak", 1);
    ::setenv("LD_PRELOAD", "/tmp/evil.so", 1);
    auto i = invocation({"env"});
    i.environment = {{"CODEX_HOME", "/x"}, {"LD_PRELOAD", "/tmp/evil.so"},
                     {"DYLD_X", "1"},      {"A=B", "1"},
                     {"PATH", "/opt/bin"}, {std::string("N\0M", 3), "1"}};
    const auto exit = run(i);
    ::unsetenv("ANTHROPIC_API_KEY");
    ::unsetenv("LD_PRELOAD");
    EXPECT_EQ(exit.category, C::exitedZero);
    const std::string& env = exit.stdoutBytes;
    EXPECT_NE(env.find("CODEX_HOME=/x\n"), std::string::npos);
    EXPECT_NE(env.find("PATH=/opt/bin\n"), std::string::npos);
    EXPECT_NE(env.find("LANG=C\n"), std::string::npos);
    for (const char* absent : {"ANTHROPIC", "LD_PRELOAD", "DYLD_", "A=B", "N"})
        EXPECT_EQ(env.find(std::string("\n") + absent), std::string::npos) << absent;
}

// An invocation carries only what its caller put in it: no capture cap or time limit of its own.
TEST(ProcessInvocationRecord, HoldsNoLimitsItsCallerDidNotGive) {
    const ProcessInvocation empty;
    EXPECT_EQ(empty.stdoutByteLimit, 0u);
    EXPECT_EQ(empty.stderrByteLimit, 0u);
    EXPECT_EQ(empty.timeoutNanoseconds, 0u);
    EXPECT_EQ(empty, (ProcessInvocation{"", {}, "", {}, 0, 0, 0}));
    EXPECT_NE(empty, (ProcessInvocation{"", {}, "", {}, 0, 0, 1}));
}

TEST(SanitizedEnvironment, KeepsFixedEntriesAndFiveCopiedNames) {
    const auto env = sanitizedEnvironment(
        {{"LANG", "en_US.UTF-8"},
         {"LD_LIBRARY_PATH", "/x"},
         {"", "1"},
         {"V", std::string("a\0b", 3)}},
        {{"HOME", "/home/ann"}, {"USER", "ann"}, {"OPENAI_API_KEY", "sk"}, {"http_proxy", "p"}});
    const std::map<std::string, std::string> expected{{"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"},
                                                      {"LANG", "en_US.UTF-8"},
                                                      {"HOME", "/home/ann"},
                                                      {"USER", "ann"}};
    EXPECT_EQ(env, expected);
}

TEST_F(ProcessLauncherTest, CapsCapturesAndFlagsBadUtf8) {
    // The stand-in writes each 4 KiB chunk to standard output, then to standard error; an overrun
    // sends SIGTERM, which a fast tool may outrun, so only the capped stream is checked.
    const struct {
        std::size_t stdoutLimit;
        std::size_t stderrLimit;
        bool stdoutCut;
        bool stderrCut;
    } cases[] = {{1000, 1 << 21, true, false}, {1 << 21, 0, false, true}};
    for (const auto& c : cases) {
        auto i = invocation({"flood", "1048576"});
        i.stdoutByteLimit = c.stdoutLimit;
        i.stderrByteLimit = c.stderrLimit;
        auto running = std::async(std::launch::async, [&] { return run(i); });
        const auto flooded = finishOnManualTime(clock, running);
        if (c.stdoutCut) {
            EXPECT_EQ(flooded.stdoutBytes.size(), 1000u);
            EXPECT_TRUE(flooded.truncatedStdout);
        }
        if (c.stderrCut) {
            EXPECT_EQ(flooded.stderrBytes, "");
            EXPECT_TRUE(flooded.truncatedStderr);
            EXPECT_FALSE(flooded.truncatedStdout);
        }
        EXPECT_LE(flooded.stderrBytes.size(), c.stderrLimit);
        EXPECT_TRUE(flooded.category == C::exitedNonZero || flooded.category == C::exitedZero);
    }

    // Reaching the cap exactly counts as truncated; one byte short of it does not.
    const struct {
        std::size_t limit;
        bool cut;
    } exact[] = {{4, true}, {5, false}};
    for (const auto& c : exact) {
        auto i = invocation({"args", "abc"});
        i.stdoutByteLimit = c.limit;
        auto running = std::async(std::launch::async, [&] { return run(i); });
        const auto written = finishOnManualTime(clock, running);
        EXPECT_EQ(written.stdoutBytes, "abc\n");
        EXPECT_EQ(written.truncatedStdout, c.cut) << c.limit;
    }

    const auto bad = run(invocation({"bad-utf8"}));
    EXPECT_EQ(bad.category, C::invalidUTF8);
    EXPECT_FALSE(bad.utf8Valid);
    EXPECT_EQ(bad.status, 0);
}

TEST_F(ProcessLauncherTest, TimeLimitEscalatesToKillOnTheInjectedClock) {
    Handshake ready(dir);
    auto i = invocation({"ignore-term", ready.path()});
    i.timeoutNanoseconds = 5'000'000'000;
    auto result = std::async(std::launch::async, [&] { return run(i); });
    EXPECT_EQ(ready.line(), "ready");
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(5s);  // SIGTERM, ignored; SIGKILL follows after the grace
    const auto exit = finishOnManualTime(clock, result);
    EXPECT_EQ(exit.category, C::timedOut);
    EXPECT_EQ(exit.status, 128 + SIGKILL);
    EXPECT_EQ(exit.stdoutBytes, "ignoring\n");
}

TEST_F(ProcessLauncherTest, EscalationReachesAGrandchildInTheGroup) {
    Handshake ready(dir);
    auto i = invocation({"grandchild", ready.path(), "stay"});
    i.timeoutNanoseconds = 1'000'000'000;
    auto result = std::async(std::launch::async, [&] { return run(i); });
    const pid_t grandchild = std::stoi(ready.line());
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1s);  // the child dies of SIGTERM; the group's SIGKILL still follows
    const auto exit = finishOnManualTime(clock, result);
    EXPECT_EQ(exit.category, C::timedOut);
    EXPECT_EQ(exit.status, 128 + SIGTERM);
    EXPECT_TRUE(processGone(grandchild));
}

TEST_F(ProcessLauncherTest, AGrandchildHoldingThePipesDoesNotHoldTheRun) {
    Handshake ready(dir);
    auto result = std::async(std::launch::async, [&] {
        return run(invocation({"grandchild", ready.path(), "leave"}));
    });
    const pid_t grandchild = std::stoi(ready.line());
    const auto exit = result.get();
    ::kill(grandchild, SIGKILL);
    EXPECT_EQ(exit.category, C::exitedZero);
    EXPECT_EQ(exit.stdoutBytes, "grandchild " + std::to_string(grandchild) + "\n");
}

TEST_F(ProcessLauncherTest, CancelStopsTheRunAndWins) {
    Handshake ready(dir);
    ProcessControl control;
    auto result = std::async(std::launch::async, [&] {
        return launcher.run(invocation({"ignore-term", ready.path()}), control);
    });
    EXPECT_EQ(ready.line(), "ready");
    control.cancel();
    const auto exit = finishOnManualTime(clock, result);
    EXPECT_EQ(exit.category, C::cancelled);
    EXPECT_TRUE(control.isCancelled());

    // Cancelled before the start: the child is stopped as soon as it runs.
    ProcessControl early;
    early.cancel();
    auto second = std::async(std::launch::async, [&] {
        return launcher.run(invocation({"wait", ready.path()}), early);
    });
    EXPECT_EQ(finishOnManualTime(clock, second).category, C::cancelled);
}

}  // namespace
}  // namespace velnor
