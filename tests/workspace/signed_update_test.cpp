// Updates from a signed feed, against a loopback feed with a test key.

#include "workspace/services/signed_update_service.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <fstream>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using K = UpdateCheckOutcome::Kind;

ByteView view(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct SignedUpdateTest : ::testing::Test {
    FixtureHttpServer server;
    CurlHttpTransport http;
    testing::TempDir folder;
    Ed25519PrivateKey key = Ed25519PrivateKey::generate();
    UpdateConfiguration configuration{server.url("/feed.json"), key.publicKey(), true};
    std::string archive = "the new build's archive";

    Json entry(std::int64_t build, std::size_t size, const Ed25519Signature& signature) {
        return {{"version", "2.0.0"},
                {"build", build},
                {"url", server.url("/velnor-2.0.0.tar")},
                {"size", size},
                {"signature", base64Encode(signature)}};
    }
    void serve(const Json& feed, const std::string& download) {
        server.on("GET", "/feed.json", FixtureResponse::json(200, feed));
        server.on("GET", "/velnor-2.0.0.tar",
                  FixtureResponse::text(200, download, "application/x-tar"));
    }
    UpdateCheckOutcome check(std::int64_t currentBuild = 100) {
        return checkForUpdate(configuration, currentBuild, http, folder / "staged", {});
    }
};

TEST_F(SignedUpdateTest, AVerifiedNewerBuildIsStaged) {
    serve(entry(120, archive.size(), key.sign(view(archive))), archive);
    const auto outcome = check();
    ASSERT_EQ(outcome.kind, K::staged) << outcome.detail;
    EXPECT_EQ(outcome.detail, "2.0.0");
    std::ifstream staged(outcome.stagedArchive, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(staged), {}), archive);
    EXPECT_EQ(check(120).kind, K::upToDate);
}

TEST_F(SignedUpdateTest, ABadSignatureOrAnIncompleteDownloadStagesNothing) {
    const auto otherKey = Ed25519PrivateKey::generate();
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
        EXPECT_FALSE(fs::exists(folder / "staged" / "velnor-120.tar")) << row.name;
    }
}

TEST_F(SignedUpdateTest, FeedsAndDownloadsMustBeHttps) {
    EXPECT_FALSE(UpdateFeedEntry::parse(
        R"({"version":"2","build":2,"url":"http://example.com/a.tar","size":3,"signature":")" +
            base64Encode(key.sign(view("abc"))) + "\"}",
        false));
    EXPECT_TRUE(UpdateFeedEntry::parse(
        R"({"version":"2","build":2,"url":"https://example.com/a.tar","size":3,"signature":")" +
            base64Encode(key.sign(view("abc"))) + "\"}",
        false));
    EXPECT_FALSE(UpdateFeedEntry::parse(R"({"version":"2","build":2})", true));
    configuration.allowLoopbackHttp = false;
    EXPECT_EQ(check().kind, K::failed);
}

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

TEST_F(SignedUpdateTest, TheStagedUpdateIsInstalledAtQuitIntoAFreshInstallFolder) {
    const fs::path content = folder / "content";
    fs::create_directories(content / "bin");
    std::ofstream(content / "bin" / "velnor") << "new build";
    const fs::path tar = folder / "build.tar";
    ASSERT_EQ(QProcess::execute("tar", {"-cf", QString::fromStdString(tar.string()), "-C",
                                        QString::fromStdString(content.string()), "bin"}),
              0);
    std::ifstream in(tar, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    serve(entry(120, bytes.size(), key.sign(view(bytes))), bytes);

    ManualMainExecutor executor;
    SignedUpdateService service(configuration, 100, std::make_shared<CurlHttpTransport>(),
                                folder / "staged", executor);
    service.checkForUpdates();
    ASSERT_TRUE(executor.runUntil([&] { return !service.isChecking(); }));
    ASSERT_EQ(service.stagedUpdateVersion(), "2.0.0");

    const fs::path install = folder / "install";
    fs::create_directories(install / "bin");
    std::ofstream(install / "bin" / "velnor") << "old build";
    ASSERT_TRUE(service.installAtQuit(install));
    std::ifstream installed(install / "bin" / "velnor");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installed), {}), "new build");
    EXPECT_TRUE(fs::exists(folder / "install.previous" / "bin" / "velnor"));
}

}  // namespace
}  // namespace velnor
