// The application delegate of a production launch: why the process ended, as the session ledger
// records it, and the bundle key that alone turns crash records on.
// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/app/application_delegate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/diagnostics/session_ledger.h"
#include "core/platform/concurrency/thread_priority.h"
#include "tests/support/temp_dir.h"
#include "workspace/services/crash_report_harvester.h"

namespace velnor {
namespace {

// The ledger's last line.
std::string lastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

TEST(ApplicationDelegate, TheExitReasonIsTheFirstThatHolds) {
    const struct {
        bool powerOff;
        bool quit;
        bool lastWindow;
        const char* recorded;
    } rows[] = {
        {false, false, false, "clean_quit"},
        {false, false, true, "last_window_closed"},
        // A quit (a termination signal, "Relaunch") closes the window on its way out.
        {false, true, true, "clean_quit"},
        // Shutting down wins even when the window was closed first.
        {true, false, true, "os_shutdown"},
        {true, false, false, "os_shutdown"},
    };
    for (const auto& row : rows) {
        testing::TempDir support;
        const auto terminate = std::get_terminate();
        {
            ApplicationDelegate delegate({.flavor = AuthBuildFlavor::production,
                                          .version = "2.4.0",
                                          .build = "240",
                                          .applicationSupport = support.path(),
                                          .diagnosticsEnabled = false});
            delegate.launched();
            ASSERT_NE(delegate.ledger(), nullptr);
            // Diagnostics off in production: no handler of ours takes uncaught exceptions.
            EXPECT_EQ(std::get_terminate(), terminate);
            if (row.powerOff)
                delegate.prepareForShutdown(true);
            if (row.quit)
                delegate.quitRequested();
            if (row.lastWindow)
                delegate.lastWindowClosed();
            delegate.terminating();
            delegate.terminating();  // once only
        }
        SessionLedger::setShared(nullptr);
        const auto line =
            lastLine(SessionLedger::defaultDirectory(support.path()) / SessionLedger::fileName);
        EXPECT_NE(line.find(std::string("\"exit_kind\":\"") + row.recorded + "\""),
                  std::string::npos)
            << row.recorded << ": " << line;
    }
}

TEST(ApplicationDelegate, ACancelledPowerOffIsNoShutdown) {
    testing::TempDir support;
    {
        ApplicationDelegate delegate(
            {.flavor = AuthBuildFlavor::production, .applicationSupport = support.path()});
        delegate.launched();
        delegate.prepareForShutdown(false);
        EXPECT_FALSE(delegate.powerOffInProgress());
        delegate.terminating();
    }
    SessionLedger::setShared(nullptr);
    EXPECT_NE(lastLine(SessionLedger::defaultDirectory(support.path()) / SessionLedger::fileName)
                  .find("\"exit_kind\":\"clean_quit\""),
              std::string::npos);
}

// A ledger whose file cannot be opened (a file where its folder should be) is kept and shared all
// the same; it writes nothing, and the quit still goes through it.
TEST(ApplicationDelegate, ALedgerThatCouldNotOpenIsStillTheSharedOne) {
    testing::TempDir support;
    const auto diagnostics = SessionLedger::defaultDirectory(support.path());
    { std::ofstream(diagnostics) << "in the way"; }
    {
        ApplicationDelegate delegate(
            {.flavor = AuthBuildFlavor::production, .applicationSupport = support.path()});
        delegate.launched();
        ASSERT_NE(delegate.ledger(), nullptr);
        EXPECT_EQ(SessionLedger::shared(), delegate.ledger());
        delegate.terminating();
    }
    SessionLedger::setShared(nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(diagnostics));
}

// The harvest yields to the launch: its thread runs at utility priority, and the thread that
// launched is untouched. The harvest says on its own thread what it staged, so the log tells
// that thread's priority. In a process of its own, since crash handlers are installed once per
// process and a forked child would inherit them.
TEST(ApplicationDelegate, TheHarvestRunsAtUtilityPriority) {
    if (currentThreadNiceness() >= kUtilityNiceness)
        GTEST_SKIP() << "the tests already run at utility priority or nicer";
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                testing::TempDir support;
                const auto diagnostics = SessionLedger::defaultDirectory(support.path());
                const auto reports = CrashReportHarvester::defaultReportsDirectory(diagnostics);
                std::filesystem::create_directories(reports);
                std::ofstream(reports / "Velnor-1.ips") << "{\"app_name\":\"Velnor\"}\n{}";
                const int own = currentThreadNiceness();
                std::atomic<int> harvestNiceness = -100;
                std::atomic<bool> elsewhere = false;
                log::setMinimumLevel(log::Level::info);
                auto previous = log::setSink([&](const log::Record& record) {
                    if (record.category == "diagnostics" &&
                        record.message.find("staged") != std::string_view::npos) {
                        harvestNiceness = currentThreadNiceness();
                        elsewhere = ::gettid() != ::getpid();
                    }
                });
                ApplicationDelegate delegate({.flavor = AuthBuildFlavor::production,
                                              .applicationSupport = support.path(),
                                              .diagnosticsEnabled = true});
                delegate.launched();
                delegate.terminating();
                log::setSink(std::move(previous));
                SessionLedger::setShared(nullptr);
                std::fprintf(
                    stderr, "lowered %d, own unchanged %d, staged %d\n",
                    int(elsewhere && harvestNiceness == kUtilityNiceness),
                    int(currentThreadNiceness() == own),
                    int(std::filesystem::exists(diagnostics / "pending" / "Velnor-1.json")));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "lowered 1, own unchanged 1, staged 1");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(ApplicationDelegate, OnlyTheBooleanTrueTurnsDiagnosticsOn) {
    const auto with = [](std::optional<PropertyListValue> value) {
        PropertyListDict info;
        info.set("CFBundleName", PropertyListValue(std::string("Velnor")));
        if (value)
            info.set(std::string(ApplicationDelegate::kDiagnosticsEnabledKey), *value);
        return ApplicationDelegate::diagnosticsEnabled(info);
    };
    EXPECT_TRUE(with(PropertyListValue(true)));
    EXPECT_FALSE(with(PropertyListValue(false)));
    EXPECT_FALSE(with(std::nullopt));
    EXPECT_FALSE(with(PropertyListValue(std::string("true"))));
    EXPECT_FALSE(with(PropertyListValue(std::int64_t{1})));
}

}  // namespace
}  // namespace velnor
