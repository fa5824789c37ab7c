#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/storage/atomic_file.h"
#include "core/services/messaging/webhook_signature.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using Verdict = WebhookSignatureVerifier::Verdict;

struct SignatureFixture : ::testing::Test {
    ManualClock clock;  // 2023-11-14T22:13:20Z
    const std::string now = "1700000000";
    const std::string body = R"({"from":"+15551234567","text":"hi","chatId":"c"})";
    WebhookSignatureVerifier verifier{SecretBytes(asBytes("bridge-secret")), clock, 3};

    std::string sign(const std::string& stamp, const std::string& text) const {
        return WebhookSignatureVerifier::sign(asBytes("bridge-secret"), stamp, text);
    }
};

TEST_F(SignatureFixture, SignsTheTimestampADotAndTheRawBody) {
    // What the README's bridge-side command prints:
    // printf '%s.%s' 1700000000 '{"text":"hi"}' | openssl dgst -sha256 -hmac bridge-secret
    EXPECT_EQ(sign(now, R"({"text":"hi"})"),
              "3a7330ac172dbd2cd650491fbfa9249af7a4a03e164d543a2798f5b83ebb7396");
}

TEST_F(SignatureFixture, AcceptsAFreshSignatureOnceAndRefusesEverythingElse) {
    const auto good = sign(now, body);
    EXPECT_EQ(verifier.verify(now, good, body), Verdict::accepted);
    EXPECT_EQ(verifier.verify(now, good, body), Verdict::replayed);

    std::string upper = sign(now, body + " ");
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(verifier.verify(now, upper, body + " "), Verdict::accepted);  // hex in any case

    const struct {
        std::optional<std::string> stamp, signature;
        std::string body;
        Verdict expected;
    } refused[] = {
        {std::nullopt, sign(now, body), body, Verdict::missing},
        {now, std::nullopt, body, Verdict::missing},
        {now, sign(now, body), body + "x", Verdict::badSignature},     // body changed
        {"1700000001", sign(now, body), body, Verdict::badSignature},  // timestamp changed
        {now, sign(now, body).substr(0, 62), body, Verdict::badSignature},
        {now, "zz" + sign(now, body).substr(2), body, Verdict::badSignature},
        {"17e8", sign("17e8", body), body, Verdict::badSignature},
        {"1699999699", sign("1699999699", body), body, Verdict::stale},  // 301 s old
        {"1700000301", sign("1700000301", body), body, Verdict::stale},  // 301 s ahead
    };
    for (const auto& r : refused) {
        const auto view = [](const std::optional<std::string>& s) {
            return s ? std::optional<std::string_view>(*s) : std::nullopt;
        };
        EXPECT_EQ(verifier.verify(view(r.stamp), view(r.signature), r.body), r.expected)
            << r.stamp.value_or("-");
    }
    EXPECT_EQ(verifier.verify("1699999700", sign("1699999700", body), body), Verdict::accepted);
}

TEST_F(SignatureFixture, RemembersSignaturesOnlyWhileTheyCouldPassAndNeverForgetsEarly) {
    EXPECT_EQ(verifier.verify(now, sign(now, "a"), "a"), Verdict::accepted);
    EXPECT_EQ(verifier.verify(now, sign(now, "b"), "b"), Verdict::accepted);
    EXPECT_EQ(verifier.verify(now, sign(now, "c"), "c"), Verdict::accepted);
    // Full: a new signature is refused rather than an old one forgotten.
    EXPECT_EQ(verifier.verify(now, sign(now, "d"), "d"), Verdict::overloaded);
    EXPECT_EQ(verifier.verify(now, sign(now, "a"), "a"), Verdict::replayed);
    // Once their timestamp is too old to pass, they are let go.
    clock.advance(301s);
    const std::string later = "1700000301";
    EXPECT_EQ(verifier.verify(later, sign(later, "d"), "d"), Verdict::accepted);
    EXPECT_EQ(verifier.verify(now, sign(now, "a"), "a"), Verdict::stale);
}

TEST(WebhookSignatureVerifier, ConcurrentDeliveriesOfOneSignatureAreAcceptedOnce) {
    ManualClock clock;
    WebhookSignatureVerifier verifier{SecretBytes(asBytes("bridge-secret")), clock};
    const std::string now = "1700000000";
    std::vector<std::pair<std::string, std::string>> signed_;
    for (int i = 0; i < 200; ++i) {
        const std::string body = "text " + std::to_string(i);
        signed_.emplace_back(body,
                             WebhookSignatureVerifier::sign(asBytes("bridge-secret"), now, body));
    }
    std::atomic<int> accepted{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t)
        senders.emplace_back([&] {
            for (const auto& [body, signature] : signed_)
                if (verifier.verify(now, signature, body) == Verdict::accepted)
                    accepted.fetch_add(1);
        });
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(accepted.load(), 200);
}

// Writes as the disk lets it: whole, not at all (ENOSPC), or only the first half of the bytes,
// as a full disk does with a write that needs one more block.
class FillingFileSystem final : public FileSystem {
  public:
    enum class Mode { whole, none, half };
    Mode mode = Mode::whole;

    ssize_t write(int fd, const void* data, std::size_t size) override {
        switch (mode) {
            case Mode::whole:
                return FileSystem::real().write(fd, data, size);
            case Mode::none:
                errno = ENOSPC;
                return -1;
            case Mode::half:
                errno = EAGAIN;  // left over from elsewhere: never the reason given
                return FileSystem::real().write(fd, data, size / 2);
        }
        return -1;
    }
    int syncFile(int fd) override { return FileSystem::real().syncFile(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const std::filesystem::path& folder) override {
        return FileSystem::real().syncFolder(folder);
    }
};

// A signature the disk does not take whole is not accepted (it would pass again after a
// restart), the log says why as it was, and the file ends after its last whole line.
TEST_F(SignatureFixture, ASignatureThatCannotBeWrittenWholeIsNotAccepted) {
    testing::TempDir dir;
    const auto file = dir / "signatures.log";
    FillingFileSystem disk;
    WebhookSignatureVerifier first{SecretBytes(asBytes("bridge-secret")), clock};
    first.keepAcrossRestarts(file, disk);
    EXPECT_EQ(first.verify(now, sign(now, "a"), "a"), Verdict::accepted);

    const struct {
        FillingFileSystem::Mode mode;
        const char* body;
        const char* logged;
    } failures[] = {
        {FillingFileSystem::Mode::none, "b", "No space left on device"},
        {FillingFileSystem::Mode::half, "c", "only 38 of 76 bytes were written"},
    };
    std::size_t lines = 1;
    for (const auto& failure : failures) {
        testing::LogCapture log;
        disk.mode = failure.mode;
        EXPECT_EQ(first.verify(now, sign(now, failure.body), failure.body), Verdict::unrecorded);
        disk.mode = FillingFileSystem::Mode::whole;
        EXPECT_NE(log.text().find(failure.logged), std::string::npos) << log.text();
        EXPECT_EQ(log.text().find("temporarily unavailable"), std::string::npos);
        const auto text = readFileIfPresent(file).value_or("");
        EXPECT_EQ(text.size(), 76 * lines) << "whole lines, and nothing of the failed one";
        EXPECT_TRUE(text.ends_with('\n'));
        // The disk takes lines again: the next one is accepted and written whole after them.
        const std::string next = std::string("after ") + failure.body;
        EXPECT_EQ(first.verify(now, sign(now, next), next), Verdict::accepted);
        EXPECT_EQ(readFileIfPresent(file).value_or("").size(), 76 * ++lines);
    }
    // Not remembered: once the disk takes it, the same delivery is accepted, and kept.
    EXPECT_EQ(first.verify(now, sign(now, "b"), "b"), Verdict::accepted);

    WebhookSignatureVerifier restarted{SecretBytes(asBytes("bridge-secret")), clock};
    restarted.keepAcrossRestarts(file);
    EXPECT_EQ(restarted.verify(now, sign(now, "a"), "a"), Verdict::replayed);
    EXPECT_EQ(restarted.verify(now, sign(now, "b"), "b"), Verdict::replayed);
    EXPECT_EQ(restarted.verify(now, sign(now, "c"), "c"), Verdict::accepted);
}

// A last line without its line break was cut short by a crash or a full disk: the next start
// drops it, and lines written after it are whole lines of their own.
TEST_F(SignatureFixture, ACutLastLineIsDroppedAtTheNextStart) {
    testing::TempDir dir;
    const auto file = dir / "signatures.log";
    {
        WebhookSignatureVerifier earlier{SecretBytes(asBytes("bridge-secret")), clock};
        earlier.keepAcrossRestarts(file);
        ASSERT_EQ(earlier.verify(now, sign(now, "a"), "a"), Verdict::accepted);
        ASSERT_EQ(earlier.verify(now, sign(now, "b"), "b"), Verdict::accepted);
    }
    auto text = readFileIfPresent(file).value_or("");
    ASSERT_EQ(text.size(), 152u);
    // "b"'s line cut just before its line break, as if its write had been short.
    writeFileAtomically(file, asBytes(std::string_view(text).substr(0, 151)), 0600);

    WebhookSignatureVerifier restarted{SecretBytes(asBytes("bridge-secret")), clock};
    restarted.keepAcrossRestarts(file);
    EXPECT_EQ(readFileIfPresent(file).value_or(""), text.substr(0, 76));
    EXPECT_EQ(restarted.verify(now, sign(now, "a"), "a"), Verdict::replayed);
    EXPECT_EQ(restarted.verify(now, sign(now, "b"), "b"), Verdict::accepted);
    EXPECT_EQ(readFileIfPresent(file).value_or("").size(), 152u);
}

}  // namespace
}  // namespace velnor
