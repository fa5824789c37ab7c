// Updates from a signed feed, against a loopback feed with a test key.

#include "workspace/services/signed_update_service.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <fstream>
#include <limits>

#include <QScopeGuard>

#include "core/diagnostics/session_ledger.h"
#include "core/diagnostics/session_summary.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using K = UpdateCheckOutcome::Kind;

// Reads the text in place: the result is made from the string's own pointer and length, so the
// string must live as long as the bytes are read. A temporary is fine as an argument, as in
// `key.sign(view("something else"))`, because it lasts until the whole expression ends.
ByteView view(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A test sets what the loopback server answers, then looks either through check(), which returns
// the outcome directly, or through a SignedUpdateService, whose work it drives with a
// ManualMainExecutor. gtest makes a new fixture for each test, so the folder, key and served feed
// aren't shared between them.
struct SignedUpdateTest : ::testing::Test {
    FixtureHttpServer server;
    CurlHttpTransport http;
    testing::TempDir folder;
    Ed25519PrivateKey key = Ed25519PrivateKey::generate();
    // Its initializer calls `server` and `key`, and members are initialized in the order they are
    // declared, so both must stay above it.
    UpdateConfiguration configuration{server.url("/feed.json"), key.publicKey(), true};
    std::string archive = "the new build's archive";

    // Size and signature come from the caller instead of being worked out here, so that a test can
    // announce something the download doesn't match. The path in `url` must stay the one that
    // serve() answers.
    Json entry(std::int64_t build, std::size_t size, const Ed25519Signature& signature) {
        return {{"version", "2.0.0"},
                {"build", build},
                {"url", server.url("/velnor-2.0.0.tar")},
                {"size", size},
                {"signature", base64Encode(signature)}};
    }
    // Tests call this again on the same server to change what the next check finds, so the feed
    // and its download are set together.
    void serve(const Json& feed, const std::string& download) {
        server.on("GET", "/feed.json", FixtureResponse::json(200, feed));
        server.on("GET", "/velnor-2.0.0.tar",
                  FixtureResponse::text(200, download, "application/x-tar"));
    }
    // Serves build 120 as an archive whose bin/velnor holds `executable`.
    void serveBuild(const std::string& executable) {
        const fs::path content = folder / "content";
        fs::create_directories(content / "bin");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its mode is set and tar reads it.
        std::ofstream(content / "bin" / "velnor") << executable;
        // The archive carries the file's mode with it, and the relaunch test runs this file as a
        // program, so the owner needs the execute bit as well.
        fs::permissions(content / "bin" / "velnor", fs::perms::owner_all);
        const fs::path tar = folder / "build.tar";
        // With `-C` the archive's paths start at `bin/`, not at the temporary folder. A failed
        // assertion here returns from this helper alone; the calling test goes on.
        ASSERT_EQ(QProcess::execute("tar", {"-cf", QString::fromStdString(tar.string()), "-C",
                                            QString::fromStdString(content.string()), "bin"}),
                  0);
        std::ifstream in(tar, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        // Size and signature are taken from the bytes read back from the tar file, so they agree
        // with what is served.
        serve(entry(120, bytes.size(), key.sign(view(bytes))), bytes);
    }
    // The default of 100 lies below the 120 that most feeds here announce, so a plain check() sees
    // a newer build.
    UpdateCheckOutcome check(std::int64_t currentBuild = 100) {
        return checkForUpdate(configuration, currentBuild, http, folder / "staged", {});
    }
};

// Covers the whole good path: the feed is read, the archive downloaded and verified, and the
// staged file holds the served bytes unchanged.
TEST_F(SignedUpdateTest, AVerifiedNewerBuildIsStaged) {
    serve(entry(120, archive.size(), key.sign(view(archive))), archive);
    const auto outcome = check();
    ASSERT_EQ(outcome.kind, K::staged) << outcome.detail;
    EXPECT_EQ(outcome.detail, "2.0.0");
    std::ifstream staged(outcome.stagedArchive, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(staged), {}), archive);
    // The feed still announces 120. A running build of 120 equals it, and equal is not newer,
    // although a staged archive is already there.
    EXPECT_EQ(check(120).kind, K::upToDate);
}

TEST_F(SignedUpdateTest, ABadSignatureOrAnIncompleteDownloadStagesNothing) {
    const auto otherKey = Ed25519PrivateKey::generate();
    // Each row spoils one thing and leaves the rest valid. The archive is 23 bytes long, so the
    // truncated row delivers 19 and the longer one 27, while both announce 23 with a correct
    // signature over the 23.
    const struct {
        const char* name;
        Json feed;
        std::string download;
    } rows[] = {
        {"signed by another key", entry(120, archive.size(), otherKey.sign(view(archive))),
         archive},
        {"signature of other bytes", entry(120, archive.size(), key.sign(view("something else"))),
         archive},
        {"truncated", entry(120, archive.size(), key.sign(view(archive))),
         archive.substr(0, archive.size() - 4)},
        {"longer than announced", entry(120, archive.size(), key.sign(view(archive))),
         archive + "tail"},
    };
    for (const auto& row : rows) {
        serve(row.feed, row.download);
        const auto outcome = check();
        EXPECT_NE(outcome.kind, K::staged) << row.name;
        // A staged archive is named after its build number, so a refused download must leave no
        // file under the name an accepted one would get.
        EXPECT_FALSE(fs::exists(folder / "staged" / "velnor-120.tar")) << row.name;
    }
}

TEST_F(SignedUpdateTest, FeedsAndDownloadsMustBeHttps) {
    // This entry and the next differ in the URL's scheme alone, so the scheme decides between
    // them. The last argument says whether plain HTTP to the loopback address is allowed.
    EXPECT_FALSE(UpdateFeedEntry::parse(
        R"({"version":"2","build":2,"url":"http://example.com/a.tar","size":3,"signature":")" +
            base64Encode(key.sign(view("abc"))) + "\"}",
        false));
    EXPECT_TRUE(UpdateFeedEntry::parse(
        R"({"version":"2","build":2,"url":"https://example.com/a.tar","size":3,"signature":")" +
            base64Encode(key.sign(view("abc"))) + "\"}",
        false));
    // The URL, size and signature are missing, and allowing loopback HTTP doesn't make up for
    // that.
    EXPECT_FALSE(UpdateFeedEntry::parse(R"({"version":"2","build":2})", true));
    configuration.allowLoopbackHttp = false;
    EXPECT_EQ(check().kind, K::failed);
}

// Asking such a service for a check is harmless: it is not checking afterwards, even before the
// executor has run anything. The last expectation needs a test program built without a feed and
// key of its own.
TEST_F(SignedUpdateTest, ABuildWithoutFeedAndKeySaysSo) {
    ManualMainExecutor executor;
    SignedUpdateService service(UpdateConfiguration{}, 100, std::make_shared<CurlHttpTransport>(),
                                folder / "staged", executor);
    EXPECT_FALSE(service.isConfigured());
    EXPECT_EQ(service.unavailableReason(), "Automatic updates aren't configured for this build");
    service.checkForUpdates();
    EXPECT_FALSE(service.isChecking());
    EXPECT_FALSE(UpdateConfiguration::builtIn().isConfigured());
}

TEST_F(SignedUpdateTest, StagingRecordsTheUpdateInTheSessionLedgerAtOnce) {
    serve(entry(120, archive.size(), key.sign(view(archive))), archive);
    const fs::path diagnostics = folder / "diagnostics";
    // The clock is fixed, so the records don't depend on when the test runs.
    auto ledger = std::make_shared<SessionLedger>(
        diagnostics, [] { return timestampFromMillis(1'700'000'000'000); });
    ASSERT_TRUE(ledger->begin(Uuid::random(), "1.0", "100", "development"));
    // The service isn't given a ledger by its constructor; the shared one has to be set before the
    // check that stages.
    SessionLedger::setShared(ledger);
    // The shared ledger outlives a test, so it is cleared even when an ASSERT returns early. Being
    // declared before the service, this guard runs after the service is destroyed.
    const auto unshare = qScopeGuard([] { SessionLedger::setShared(nullptr); });

    ManualMainExecutor executor;
    SignedUpdateService service(configuration, 100, std::make_shared<CurlHttpTransport>(),
                                folder / "staged", executor);
    service.checkForUpdates();
    ASSERT_TRUE(executor.runUntil([&] { return !service.isChecking(); }));
    ASSERT_EQ(service.stagedUpdateVersion(), "2.0.0");
    // Before any quit or install: a session that ends otherwise still has the record.
    EXPECT_TRUE(ledger->hasStagedUpdateThisSession());
    // Read from disk while the ledger is still open, which shows that the record didn't wait for
    // the session to end. The first of the two records is the one begin() wrote.
    std::ifstream in(diagnostics / SessionLedger::fileName, std::ios::binary);
    const auto records =
        SessionLedgerReader::parseRecords(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].kind, "staged_update");
    EXPECT_EQ(records[1].stagedUpdateVersion, "2.0.0");
}

TEST_F(SignedUpdateTest, TheServiceKnowsTheRunningVersionAndBuild) {
    ManualMainExecutor executor;
    SignedUpdateService named(configuration, 100, std::make_shared<CurlHttpTransport>(),
                              folder / "staged", executor, "1.4.2");
    EXPECT_EQ(named.currentVersion(), "1.4.2");
    EXPECT_EQ(named.currentBuild(), 100);
    // "12a" is no decimal integer and gives build 0; with no version passed, the service reports
    // "0.0".
    SignedUpdateService unnamed(configuration, updateBuildNumber("12a"),
                                std::make_shared<CurlHttpTransport>(), folder / "staged", executor);
    EXPECT_EQ(unnamed.currentVersion(), "0.0");
    EXPECT_EQ(unnamed.currentBuild(), 0);
    EXPECT_EQ(UnavailableUpdateService().currentVersion(), "0.0");
}

TEST(UpdateServiceAppUpdating, ChecksOnTheMainThreadAfterReturningAndNotOnceTheServiceIsGone) {
    ManualMainExecutor executor;
    auto service = std::make_shared<UnavailableUpdateService>();
    UpdateServiceAppUpdating updater(service, executor);
    // Also in a build that cannot update: the service's status then says why.
    EXPECT_TRUE(updater.isSupported());
    updater.checkForUpdates();
    // The request is queued on the executor, so nothing has been checked until the executor runs.
    EXPECT_EQ(service->checkCount(), 0);
    executor.runUntilIdle();
    EXPECT_EQ(service->checkCount(), 1);
    updater.checkForUpdates();
    // Dropped while a check is still queued, to cover a service that ends between the request and
    // the executor's turn.
    service.reset();
    executor.runUntilIdle();  // nothing left to check with, and no crash
}

TEST_F(SignedUpdateTest, TheStagedUpdateIsInstalledAtQuitIntoAFreshInstallFolder) {
    serveBuild("new build");

    ManualMainExecutor executor;
    SignedUpdateService service(configuration, 100, std::make_shared<CurlHttpTransport>(),
                                folder / "staged", executor);
    service.checkForUpdates();
    ASSERT_TRUE(executor.runUntil([&] { return !service.isChecking(); }));
    ASSERT_EQ(service.stagedUpdateVersion(), "2.0.0");

    // The old build is put in place so that the install has something to replace. Afterwards the
    // former folder is found beside the new one as `install.previous`.
    const fs::path install = folder / "install";
    fs::create_directories(install / "bin");
    std::ofstream(install / "bin" / "velnor") << "old build";
    ASSERT_TRUE(service.installAtQuit(install));
    std::ifstream installed(install / "bin" / "velnor");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installed), {}), "new build");
    EXPECT_TRUE(fs::exists(folder / "install.previous" / "bin" / "velnor"));
}

TEST(UpdateBuildNumber, ReadsADecimalIntegerAndAnythingElseAsZero) {
    // The largest and smallest 64-bit values are read exactly, and one past the largest gives 0
    // instead of wrapping round. The smallest is taken from numeric_limits because C++ reads
    // `-9223372036854775808` as a minus applied to a number too large for the type. A result of 0
    // doesn't tell "0" from unreadable text.
    const struct {
        const char* text;
        std::int64_t build;
    } rows[] = {
        {"12", 12},
        {"+12", 12},
        {"-3", -3},
        {"0", 0},
        {"9223372036854775807", 9223372036854775807},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 0},
        {"12a", 0},
        {"1.5", 0},
        {" 12", 0},
        {"12 ", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"+", 0},
        {"-", 0},
        {"", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(updateBuildNumber(row.text), row.build) << '"' << row.text << '"';
}

TEST_F(SignedUpdateTest, StartingChecksAtOnceAndEveryDayAndOnlyOnce) {
    // The feed announces the running build, so the first check asks for the feed and no archive:
    // one request.
    serve(entry(100, archive.size(), key.sign(view(archive))), archive);
    ManualMainExecutor executor;
    SignedUpdateService service(configuration, 100, std::make_shared<CurlHttpTransport>(),
                                folder / "staged", executor);
    using S = UpdateServiceStatus::Kind;
    EXPECT_EQ(service.status().kind, S::idle);
    EXPECT_FALSE(service.hasStarted());
    int stagedNotices = 0;
    const auto token = service.observe([&](UpdateServiceAspect aspect) {
        stagedNotices += aspect == UpdateServiceAspect::stagedUpdate ? 1 : 0;
    });

    service.start();
    EXPECT_TRUE(service.hasStarted());
    ASSERT_TRUE(executor.runUntil([&] { return !service.isChecking(); }));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(service.status().kind, S::ready);
    // A check the user did not ask for leaves the user's answer as it was.
    EXPECT_EQ(service.checkStatus().kind, UpdateCheckStatus::Kind::idle);
    service.start();
    executor.runUntilIdle();
    EXPECT_EQ(server.requestCount(), 1u);

    // 23 hours fall short of a day; the one hour added below completes the 24 and makes the next
    // check due.
    executor.advance(std::chrono::hours(23));
    EXPECT_EQ(server.requestCount(), 1u);
    // The next day's check finds a newer build and stages it by itself.
    serve(entry(120, archive.size(), key.sign(view(archive))), archive);
    executor.advance(std::chrono::hours(1));
    ASSERT_TRUE(executor.runUntil([&] { return service.stagedUpdateVersion().has_value(); }));
    EXPECT_EQ(service.stagedUpdateVersion(), "2.0.0");
    EXPECT_EQ(service.checkStatus().kind, UpdateCheckStatus::Kind::staged);
    EXPECT_EQ(stagedNotices, 1);
    // The day after, the same build is staged again: the staged version did not change, so
    // nobody is told it did.
    ASSERT_TRUE(executor.runUntil([&] { return !service.isChecking(); }));
    executor.advance(std::chrono::hours(24));
    // Waiting for the request count as well keeps this from passing before the check has begun.
    // The sum is 1 for the first feed, 2 for the next day's feed and archive, and 2 for the same
    // pair again.
    ASSERT_TRUE(executor.runUntil(
        [&] { return server.requestCount() >= 5u && !service.isChecking(); }));
    EXPECT_EQ(service.stagedUpdateVersion(), "2.0.0");
    EXPECT_EQ(stagedNotices, 1);
}

TEST_F(SignedUpdateTest, StartingABuildWithoutFeedSaysWhyAndChecksNothing) {
    using S = UpdateServiceStatus::Kind;
    const UpdateServiceStatus unavailable{S::unavailable,
                                          "Automatic updates aren't configured for this build"};
    ManualMainExecutor executor;
    SignedUpdateService signedService(UpdateConfiguration{}, 100,
                                      std::make_shared<CurlHttpTransport>(), folder / "staged",
                                      executor);
    UnavailableUpdateService unavailableService;
    // Both services must behave alike through the shared interface. The casts give the list one
    // element type, which the loop needs.
    for (UpdateServicing* service : {static_cast<UpdateServicing*>(&signedService),
                                     static_cast<UpdateServicing*>(&unavailableService)}) {
        int statusChanges = 0;
        const auto token = service->observe([&](UpdateServiceAspect aspect) {
            statusChanges += aspect == UpdateServiceAspect::status;
        });
        EXPECT_EQ(service->status().kind, S::idle);
        service->start();
        EXPECT_EQ(service->status(), unavailable);
        // start() reports its one status change; the later request for a check leaves the status
        // equal, so the count stays at 1.
        EXPECT_EQ(statusChanges, 1);
        EXPECT_FALSE(service->hasStarted());
        // Asking for a check starts nothing either.
        service->checkForUpdates();
        EXPECT_EQ(service->status(), unavailable);
        EXPECT_FALSE(service->hasStarted());
        EXPECT_EQ(statusChanges, 1);
    }
    // Run until idle first, so that a check left in the queue would show in the request count.
    executor.runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0u);
}

// Waits (without a timer of ours) for one line written into the named pipe `fifo`.
std::string readLineFrom(const fs::path& fifo) {
    // Without O_NONBLOCK, opening a pipe for reading would block until a writer opens it, and the
    // time limit on poll would not apply.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "could not open the pipe";
    std::string text;
    pollfd waiting{fd, POLLIN, 0};
    char buffer[256];
    // A writer that has not opened the pipe yet reads as end of file at once: wait on poll.
    while (text.find('\n') == std::string::npos && ::poll(&waiting, 1, 60'000) > 0) {
        // The loop ends on a newline, on end of file after some text, or when poll waits 60
        // seconds for nothing. The caller then gets what has arrived, perhaps nothing, and its
        // comparison fails.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 && !text.empty())
            break;
        else if (got == 0)
            waiting.revents = 0;
    }
    ::close(fd);
    return text;
}

TEST_F(SignedUpdateTest, RelaunchQuitsAndTheQuitStartsTheNewBuildOnceTheOldOneHasEnded) {
    const fs::path fifo = folder / "relaunched";
    // The pipe has to exist before the new build runs, or the script's `>` would create an
    // ordinary file in its place.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The script's `$*` joins its arguments with spaces, so "--new-message" and "a b" arrive as
    // `--new-message a b`.
    serveBuild("#!/bin/sh\necho \"new build $*\" > '" + fifo.string() + "'\n");
    ManualMainExecutor executor;
    SignedUpdateService service(configuration, 100, std::make_shared<CurlHttpTransport>(),
                                folder / "staged", executor);
    int quits = 0;
    service.setQuitRequest([&] { ++quits; });
    service.installStagedUpdate();  // nothing staged: nothing to relaunch into
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(service.relaunchRequested());

    service.checkForUpdates();
    ASSERT_TRUE(executor.runUntil([&] { return service.stagedUpdateVersion().has_value(); }));
    // This asks for the quit and notes that a relaunch is wanted; the files are replaced later by
    // installAtQuit(), and relaunch() follows that.
    service.installStagedUpdate();
    EXPECT_EQ(quits, 1);
    ASSERT_TRUE(service.relaunchRequested());

    // The quit: install, then the new build starts once the quitting process is gone.
    const fs::path install = folder / "install";
    ASSERT_TRUE(service.installAtQuit(install));
    // A sleeping process plays the old build, since the test can't end itself. Its 600 seconds
    // outlast the 60-second wait on the pipe, so it doesn't end on its own meanwhile.
    QProcess quitting;
    quitting.start("sleep", {"600"});
    ASSERT_TRUE(quitting.waitForStarted());
    ASSERT_TRUE(
        SignedUpdateService::relaunch(install, {"--new-message", "a b"}, quitting.processId()));
    quitting.kill();
    // Waiting also collects the ended child; until then its process ID would still exist, and the
    // old build would not be fully gone.
    quitting.waitForFinished();
    EXPECT_EQ(readLineFrom(fifo), "new build --new-message a b\n");
}

}  // namespace
}  // namespace velnor
