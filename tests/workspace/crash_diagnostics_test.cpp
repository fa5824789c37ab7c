// Crash diagnostics: the signal handler's trap line and crash report, and the harvester that
// stages those reports.

#include "workspace/services/crash_report_harvester.h"
#include "workspace/services/crash_signals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include "core/diagnostics/session_ledger.h"
#include "core/platform/crypto/uuid.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/failing_listing.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using Harvester = CrashReportHarvester;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& path, std::string_view text, double secondsSince1970) {
    std::ofstream(path) << text;
    const auto time = std::chrono::file_clock::from_sys(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(secondsSince1970))));
    fs::last_write_time(path, time);
}

// A report as the signal handler writes it.
std::string report(std::string_view signal, int frames = 3) {
    std::string text =
        R"({"app_name":"Velnor"})"
        "\n"
        R"({"bundleInfo":{"CFBundleVersion":"42"},"exception":{"type":"EXC_CRASH","signal":")" +
        std::string(signal) +
        R"("},"termination":{"namespace":"SIGNAL","code":6,"indicator":"SIGABRT"},"faultingThread":0,"threads":[{"frames":[)";
    for (int i = 0; i < frames; ++i)
        text += (i ? "," : "") + std::string(R"({"imageIndex":0,"imageOffset":)") +
                std::to_string(100 + i) + "}";
    return text + "]}]}\n";
}

// In a child process: the handler writes the trap line and the report, and the process still
// dies by the signal.
TEST(CrashSignals, AFatalSignalLeavesATrapLineAndAHarvestableReport) {
    GTEST_FLAG_SET(death_test_style, "fast");
    testing::TempDir folder;
    const auto diagnostics = folder / "diagnostics";
    const auto reports = folder / "crashes";
    EXPECT_EXIT(
        {
            auto ledger = std::make_shared<SessionLedger>(
                diagnostics, [] { return Timestamp(std::chrono::milliseconds(0)); });
            ledger->begin(Uuid::random(), "1.0", "42", "development");
            CrashSignals::install(*ledger, reports, "42");
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const auto records = readSessionLedger(diagnostics / SessionLedger::fileName).records;
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().value("kind", ""), "trap");
    EXPECT_EQ(records.back().value("signal", ""), "SIGABRT");
    EXPECT_FALSE(records.back().contains("ts"));

    ASSERT_TRUE(fs::exists(reports));
    auto entry = fs::directory_iterator(reports);
    ASSERT_NE(entry, fs::directory_iterator());
    const auto name = entry->path().filename().string();
    EXPECT_TRUE(name.starts_with("Velnor-")) << name;
    const auto staged = Harvester::stagedReport(readAll(entry->path()), name);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->exceptionSignal, "SIGABRT");
    EXPECT_EQ(staged->bundleVersion, "42");
    EXPECT_FALSE(staged->frames.empty());
}

// Only the five crash signals are taken over; any other keeps its default action and leaves no
// trap line.
TEST(CrashSignals, OtherSignalsAreLeftAlone) {
    GTEST_FLAG_SET(death_test_style, "fast");
    std::vector<std::string_view> names;
    for (const auto& [number, name] : CrashSignals::handledSignals)
        names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string_view>{"SIGILL", "SIGTRAP", "SIGABRT", "SIGSEGV", "SIGBUS"}));
    testing::TempDir folder;
    const auto diagnostics = folder / "diagnostics";
    EXPECT_EXIT(
        {
            // The child starts from the default action: a sanitizer's runtime takes SIGFPE for
            // its own report (which ends in an abort, a signal the handler does take).
            std::signal(SIGFPE, SIG_DFL);
            auto ledger = std::make_shared<SessionLedger>(
                diagnostics, [] { return Timestamp(std::chrono::milliseconds(0)); });
            ledger->begin(Uuid::random(), "1.0", "42", "development");
            CrashSignals::install(*ledger, folder / "crashes", "42");
            std::raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    const auto records = readSessionLedger(diagnostics / SessionLedger::fileName).records;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.back().value("kind", ""), "start");
    EXPECT_FALSE(fs::exists(folder / "crashes") && !fs::is_empty(folder / "crashes"));
}

TEST(CrashSignals, NothingIsInstalledForALedgerThatIsNotOpen) {
    testing::TempDir folder;
    SessionLedger closed(folder / "diagnostics", [] { return Timestamp{}; });
    CrashSignals::install(closed, folder / "crashes", "1");
    EXPECT_FALSE(CrashSignals::isInstalled());
}

TEST(CrashReportReduction, KeepsOnlyWhatClassifiesTheCrash) {
    const auto staged = Harvester::stagedReport(
        "header\n"
        R"({"termination":{"code":"six"},"asi":{"app":["Fatal error: Index out of range at /home/a/x.cpp"]},)"
        R"("faultingThread":0,"threads":[{"frames":[{"imageIndex":1,"imageOffset":7},{"imageIndex":2},)"
        R"({"imageIndex":3,"imageOffset":9}]}]})",
        "Velnor-a.ips");
    ASSERT_TRUE(staged);
    EXPECT_FALSE(staged->terminationCode);
    EXPECT_EQ(staged->asiClass, "Fatal error: Index out of range");
    EXPECT_EQ(staged->frames, (std::vector<Harvester::Frame>{{1, 7}, {3, 9}}));
    EXPECT_EQ(staged->encoded().find("/home"), std::string::npos);

    EXPECT_FALSE(Harvester::stagedReport("no line feed", "x.ips"));
    // Not UTF-8, even where only the header line is broken.
    EXPECT_FALSE(Harvester::stagedReport("h\xff\n{\"faultingThread\":0}", "x.ips"));
    EXPECT_FALSE(Harvester::stagedReport("h\n[1,2]", "x.ips"));
    const auto outOfRange =
        Harvester::stagedReport("h\n{\"faultingThread\":2,\"threads\":[{},{}]}", "x.ips");
    ASSERT_TRUE(outOfRange);
    EXPECT_TRUE(outOfRange->frames.empty());
    EXPECT_EQ(outOfRange->encoded(), R"({"frames":[],"schema":1,"sourceName":"x.ips"})");
    const auto many = Harvester::stagedReport(report("SIGSEGV", 55), "x.ips");
    EXPECT_EQ(many->frames.size(), 40u);
}

// Frames come only from a thread list and a frame list that hold nothing but objects.
TEST(CrashReportReduction, FramesNeedListsOfObjects) {
    const std::string frame = R"({"imageIndex":1,"imageOffset":7})";
    for (const auto& [threads, frames] : {
             std::pair{"[{\"frames\":[" + frame + "]},{}]", 1u},
             std::pair{"[{\"frames\":[" + frame + "]},3]", 0u},
             std::pair{"[{\"frames\":[" + frame + ",\"x\"]}]", 0u},
             std::pair{"[{\"frames\":[" + frame + ",[]]}]", 0u},
             std::pair{"[{\"frames\":{\"a\":" + frame + "}}]", 0u},
         }) {
        const auto staged = Harvester::stagedReport(
            "h\n{\"faultingThread\":0,\"threads\":" + threads + "}", "x.ips");
        ASSERT_TRUE(staged) << threads;
        EXPECT_EQ(staged->frames.size(), frames) << threads;
    }
}

struct HarvestTest : ::testing::Test {
    testing::TempDir folder;
    fs::path reports = folder / "crashes";
    fs::path diagnostics = folder / "diagnostics";
    Harvester harvester{reports, diagnostics};

    void SetUp() override { fs::create_directories(reports); }
    std::size_t pendingCount() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(harvester.pendingDirectory()))
            count += entry.path().extension() == ".json";
        return count;
    }
};

TEST_F(HarvestTest, StagesEachNewReportOnceAndIgnoresOtherFiles) {
    write(reports / "Velnor-1.ips", report("SIGSEGV"), 1000);
    write(reports / "Velnor-2.ips", report("SIGABRT"), 2000);
    write(reports / "Other-3.ips", report("SIGBUS"), 3000);
    write(reports / "Velnor-4.txt", report("SIGBUS"), 3000);
    const auto first = harvester.harvest(5000);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].sourceName, "Velnor-1.ips");
    EXPECT_DOUBLE_EQ(harvester.readWatermark(), 2000);
    EXPECT_TRUE(fs::exists(harvester.pendingDirectory() / "Velnor-2.json"));
    EXPECT_TRUE(harvester.harvest(5000).empty());
    // What it writes is this user's alone.
    for (const auto& [path, mode] :
         {std::pair{harvester.pendingDirectory(), fs::perms(0700)},
          std::pair{harvester.pendingDirectory() / "Velnor-2.json", fs::perms(0600)},
          std::pair{harvester.watermarkFile(), fs::perms(0600)}})
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, mode) << path;

    // Within a millisecond of the watermark: already handled.
    write(reports / "Velnor-5.ips", report("SIGILL"), 2000.0005);
    EXPECT_TRUE(harvester.harvest(5000).empty());
    // A watermark with blanks and a line feed reads the same.
    std::ofstream(harvester.watermarkFile()) << "  1500\n";
    EXPECT_DOUBLE_EQ(harvester.readWatermark(), 1500);
    // Unicode blanks and line breaks too (no-break space, line separator, ideographic space).
    std::ofstream(harvester.watermarkFile()) << "\u00a0\u30001500\u2028\u2029\u0085";
    EXPECT_DOUBLE_EQ(harvester.readWatermark(), 1500);
    std::ofstream(harvester.watermarkFile()) << "15\u00a000";
    EXPECT_LT(harvester.readWatermark(), 0);
    // A plus sign is a number's own; two signs are not.
    std::ofstream(harvester.watermarkFile()) << "+1500";
    EXPECT_DOUBLE_EQ(harvester.readWatermark(), 1500);
    std::ofstream(harvester.watermarkFile()) << "+-1500";
    EXPECT_LT(harvester.readWatermark(), 0);
}

// A listing that breaks off throws nothing out of the harvest (which runs on its own thread). A
// broken reports listing stages nothing and leaves the watermark; a broken pending listing only
// removes nothing.
TEST_F(HarvestTest, AListingThatFailsPartwayThrowsNothing) {
    write(reports / "Velnor-1.ips", report("SIGSEGV"), 1000);
    {
        const testing::FailingListing failing(reports);
        std::vector<Harvester::StagedReport> staged;
        EXPECT_NO_THROW(staged = harvester.harvest(5000));
        EXPECT_TRUE(staged.empty());
    }
    EXPECT_FALSE(fs::exists(harvester.watermarkFile()));

    fs::create_directories(harvester.pendingDirectory());
    for (std::size_t i = 0; i < Harvester::maxStagedReports; ++i)
        write(harvester.pendingDirectory() / ("Velnor-old" + std::to_string(i) + ".json"), "{}",
              100 + static_cast<double>(i));
    const testing::FailingListing failing(harvester.pendingDirectory());
    std::vector<Harvester::StagedReport> staged;
    EXPECT_NO_THROW(staged = harvester.harvest(5000));
    EXPECT_EQ(staged.size(), 1u);
    EXPECT_DOUBLE_EQ(harvester.readWatermark(), 1000);
    EXPECT_TRUE(fs::exists(harvester.pendingDirectory() / "Velnor-old0.json"));
}

// What sits in the reports folder under a report's name is read only when it is a regular file
// of this user's: a FIFO nobody writes to no longer holds the harvest (and the quit that waits
// for it) for good, a link is not followed, and another user's file is not staged.
TEST_F(HarvestTest, OnlyAReportFileOfThisUsersIsReadAndNothingBlocksTheHarvest) {
    write(reports / "Velnor-1.ips", report("SIGSEGV"), 1000);
    ASSERT_EQ(::mkfifo((reports / "Velnor-2.ips").c_str(), 0600), 0);
    write(folder / "elsewhere.ips", report("SIGBUS"), 1000);
    fs::create_symlink(folder / "elsewhere.ips", reports / "Velnor-3.ips");
    if (::geteuid() == 0) {
        write(reports / "Velnor-4.ips", report("SIGILL"), 1000);
        ASSERT_EQ(::chown((reports / "Velnor-4.ips").c_str(), 65534, 65534), 0);
    }
    testing::BlockingCallGuard guard;
    const auto staged = harvester.harvest(5000);
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_EQ(staged[0].sourceName, "Velnor-1.ips");
}

// A report that cannot be staged is not passed over for good: the watermark waits for it.
TEST_F(HarvestTest, TheWatermarkMovesOnlyPastStagedReports) {
    write(reports / "Velnor-1.ips", report("SIGSEGV"), 1000);
    write(reports / "Velnor-2.ips", report("SIGABRT"), 2000);
    fs::create_directories(harvester.pendingDirectory() / "Velnor-1.json");  // blocks the write
    const auto staged = harvester.harvest(5000);
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_EQ(staged[0].sourceName, "Velnor-2.ips");
    EXPECT_LT(harvester.readWatermark(), 1000);
    fs::remove(harvester.pendingDirectory() / "Velnor-1.json");
    const auto retried = harvester.harvest(5000);
    EXPECT_EQ(retried.size(), 2u);
    EXPECT_DOUBLE_EQ(harvester.readWatermark(), 2000);
}

// A report that is no report is skipped, but only staged reports move the watermark.
TEST_F(HarvestTest, AMalformedReportDoesNotMoveTheWatermark) {
    write(reports / "Velnor-1.ips", report("SIGSEGV"), 1000);
    write(reports / "Velnor-2.ips", "not a report", 2000);
    ASSERT_EQ(harvester.harvest(5000).size(), 1u);
    EXPECT_DOUBLE_EQ(harvester.readWatermark(), 1000);
    EXPECT_FALSE(fs::exists(harvester.pendingDirectory() / "Velnor-2.json"));
}

// Staging never stops for good: the newest reports stay, the oldest make room.
TEST_F(HarvestTest, ThePendingFolderKeepsTheNewest) {
    fs::create_directories(harvester.pendingDirectory());
    for (std::size_t i = 0; i < Harvester::maxStagedReports; ++i)
        write(harvester.pendingDirectory() / ("Velnor-old" + std::to_string(i) + ".json"), "{}",
              100 + static_cast<double>(i));
    write(reports / "Velnor-new.ips", report("SIGSEGV"), 1000);
    ASSERT_EQ(harvester.harvest(5000).size(), 1u);
    EXPECT_EQ(pendingCount(), Harvester::maxStagedReports);
    EXPECT_TRUE(fs::exists(harvester.pendingDirectory() / "Velnor-new.json"));
    EXPECT_FALSE(fs::exists(harvester.pendingDirectory() / "Velnor-old0.json"));
}

}  // namespace
}  // namespace velnor
