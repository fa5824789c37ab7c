#include "local_execution/security/output_redactor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace velnor {
namespace {

TEST(Sha256Hex, MatchesPublishedVectors) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(RedactedError, KeepsOnlyTheDigestOfTheRawText) {
    RedactedError error("spawn", "token sk-secret at /home/ann");
    EXPECT_EQ(error.digest, sha256Hex("token sk-secret at /home/ann"));
    EXPECT_EQ(error.description(), "spawn digest=" + error.digest);
}

TEST(OutputRedactor, StripsControlsAndWholeEscapeSequences) {
    struct Case {
        std::string raw;
        std::string expected;
    };
    const Case cases[] = {
        {"a\r\nb\tc", "a\nb\tc"},
        {std::string("x\0y\az", 5), "xyz"},
        {"\x1b[1;31mred\x1b[0m plain", "red plain"},
        // Any other escape ends at its first byte in 0x40-0x7E: for OSC that is the "]" itself,
        // so the title stays and the BEL and the ESC "\\" terminator go.
        {"\x1b]0;title\a"
         "after",
         "0;titleafter"},
        {"\x1b]8;;http://x\x1b\\link", "8;;http://xlink"},
        {"\x1bPq#0\x1b\\d", "q#0d"},
        {"\x1b(Bok", "ok"},
        {"tail\x1b[12", "tail"},
        {"caf\xc3\xa9 \x7f", "caf\xc3\xa9 \x7f"},
    };
    const OutputRedactor redactor{{}, std::nullopt, 4000};
    for (const auto& c : cases)
        EXPECT_EQ(redactor.redact(c.raw).value, c.expected) << c.raw;
}

// The cap is the caller's to give: there is no default one.
static_assert(!std::is_default_constructible_v<OutputRedactor>);
static_assert(std::is_constructible_v<OutputRedactor, std::vector<std::string>,
                                      std::optional<std::string>, std::size_t>);

TEST(OutputRedactor, ReplacesSecretsAndCredentialShapes) {
    OutputRedactor redactor{{}, std::nullopt, 4000};
    redactor.exactSecrets = {"", "hunter2-password", "ab\rcd-literal"};
    const struct {
        std::string raw;
        std::string expected;
    } cases[] = {
        {"pw hunter2-password!", "pw [redacted]!"},
        {"key ab\rcd-literal", "key [redacted]"},
        {"OPENAI=sk-proj-abcdefghijklmnop", "OPENAI=[redacted]"},
        {"k sk-ant-api03-AAAAbbbbCCCCdddd", "k [redacted]"},
        {"sk-short", "sk-short"},
        {"Authorization: Bearer abc.DEF_123~+/", "Authorization: [redacted]"},
        {"Authorization: Bearer dG9rZW4xMjM0NQ==", "Authorization: [redacted]=="},
        {"Bearer short7", "Bearer short7"},
        {"jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJlMTIz end", "jwt [redacted] end"},
        {"-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY----- after",
         "[redacted] after"},
        {"sb_secret_abcdEFGH1234", "[redacted]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactor.redact(c.raw).value, c.expected) << c.raw;
}

TEST(OutputRedactor, KeyBlockRunsToItsOwnEndMarker) {
    const OutputRedactor redactor{{}, std::nullopt, 4000};
    const struct {
        std::string raw;
        std::string expected;
    } cases[] = {
        // Another kind's end marker inside the block does not end it.
        {"-----BEGIN PRIVATE KEY-----\nSECRETKEYBODY\n-----END CERTIFICATE-----\n"
         "-----END PRIVATE KEY-----\n",
         "[redacted]\n"},
        {"-----BEGIN EC PRIVATE KEY-----\nAAA\n-----END PUBLIC KEY-----\nBBB\n"
         "-----END EC PRIVATE KEY----- tail",
         "[redacted] tail"},
        // A certificate before the key stays; the key goes through its nearest end marker only.
        {"-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----\n"
         "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Bl\n-----END OPENSSH PRIVATE KEY-----\n"
         "-----END RSA PRIVATE KEY-----",
         "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----\n[redacted]\n"
         "-----END RSA PRIVATE KEY-----"},
        // No private-key end marker: nothing is a block.
        {"-----BEGIN PRIVATE KEY-----\nAAA\n-----END CERTIFICATE-----",
         "-----BEGIN PRIVATE KEY-----\nAAA\n-----END CERTIFICATE-----"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactor.redact(c.raw).value, c.expected) << c.raw;
}

TEST(OutputRedactor, RewritesGrantRootAndPersonalPaths) {
    OutputRedactor redactor{{}, "/home/ann/repo", 4000};
    const struct {
        std::string raw;
        std::string expected;
    } cases[] = {
        {"edited /home/ann/repo/src/a.c", "edited [grant-root]/src/a.c"},
        {"see '/home/bob/.ssh/id' now", "see '[path]' now"},
        {"/root/.netrc", "[path]"},
        {"\"/tmp/x y\"", "\"[path] y\""},
        {"at /run/user/1000/bus", "at [path]"},
        {"x/home/ann/file", "x/home/ann/file"},
        {"/usr/bin/env", "/usr/bin/env"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactor.redact(c.raw).value, c.expected) << c.raw;
}

TEST(OutputRedactor, CapsByGraphemesAfterRedaction) {
    OutputRedactor redactor{{}, std::nullopt, 3};
    const auto family = std::string("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");  // ZWJ pair
    auto safe = redactor.redact("ab" + family + "cd");
    EXPECT_EQ(safe.value, "ab" + family);
    EXPECT_TRUE(safe.truncated);
    EXPECT_EQ(safe.omittedBytes, 2u);
    EXPECT_FALSE(redactor.redact("abc").truncated);

    redactor.maxChars = 0;
    safe = redactor.redact("hello");
    EXPECT_EQ(safe.value, "");
    EXPECT_EQ(safe.omittedBytes, 5u);
}

TEST(OutputRedactor, DigestsTheRawInput) {
    OutputRedactor a{{}, std::nullopt, 4000};
    OutputRedactor b{{"x"}, "/srv/repo", 1};
    EXPECT_EQ(a.redact("x y").digest, b.redact("x y").digest);
    EXPECT_NE(a.redact("sk-aaaaaaaaaaaaaaaa").digest, a.redact("sk-bbbbbbbbbbbbbbbb").digest);
}

// A path and the root (or, without a root, a NUL) must both be in the raw text.
TEST(OutputRedactor, FlagsLocalOnlyWhenTheRawTextHoldsASlashAndTheRoot) {
    using namespace std::string_literals;
    const OutputRedactor noRoot{{}, std::nullopt, 4000};
    const OutputRedactor emptyRoot{{}, "", 4000};
    const OutputRedactor srvRoot{{}, "/srv/repo", 4000};
    const OutputRedactor bareRoot{{}, "repo", 4000};
    const struct {
        const OutputRedactor& redactor;
        std::string raw;
        bool localOnly;
    } cases[] = {
        {noRoot, "plain /tmp", false},
        {noRoot, "a\0b"s, false},
        {noRoot, "a\0/b"s, true},
        {emptyRoot, "a\0b"s, false},
        {emptyRoot, "/x\0"s, true},
        {srvRoot, "in /srv/repo/x", true},
        {srvRoot, "in /srv/other", false},
        {srvRoot, "in /srv/other\0"s, false},
        {bareRoot, "repo", false},
        {bareRoot, "repo/x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.redactor.redact(c.raw).localOnly, c.localOnly) << c.raw;
}

TEST(OutputRedactor, BadUtf8ComesOutAsReplacementCharacters) {
    const auto safe = OutputRedactor{{}, std::nullopt, 4000}.redact("ok \xff\xfe end");
    EXPECT_EQ(safe.value, "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
    // A secret that is itself a stray byte is replaced before the repair, never inside it.
    OutputRedactor redactor{{"\xBD\x1bh"}, std::nullopt, 4000};
    const auto mixed = redactor.redact("a\x8e b\xBD c");
    EXPECT_EQ(mixed.value, "a\xEF\xBF\xBD b[redacted] c");
}

TEST(OutputRedactor, SafeEventCarriesTextFlagsAndDigest) {
    OutputRedactor redactor{{"s3cr3t-value"}, std::nullopt, 100};
    const auto event = redactor.safeEvent("e1", "progress", 4, "P100", "got s3cr3t-value");
    EXPECT_EQ(event, (SafeEvent{"e1", "progress", 4, "P100", "got [redacted]", false,
                                sha256Hex("got s3cr3t-value")}));
}

}  // namespace
}  // namespace velnor
