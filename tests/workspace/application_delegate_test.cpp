// The application delegate of a production launch: why the process ended, as the session ledger
// records it, and the bundle key that alone turns crash records on.
#include "workspace/app/application_delegate.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/diagnostics/session_ledger.h"
#include "tests/support/temp_dir.h"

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
        bool lastWindow;
        const char* recorded;
    } rows[] = {
        {false, false, "clean_quit"},
        {false, true, "last_window_closed"},
        // Shutting down wins even when the window was closed first.
        {true, true, "os_shutdown"},
        {true, false, "os_shutdown"},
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
