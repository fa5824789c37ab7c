/*
 * Checks the text rules that invitations rest on: typed addresses are split, normalized and
 * masked, idempotency keys keep a fixed form, and a deep link yields its code only in one exact
 * spelling. The normalizer table sets each input beside the full expected result, an address or a
 * Failure, so reordering the rules shows up as a different failure and not only as a refusal. The
 * router tests go from whole links to the bare code rule and then to the handoff, whose expiry is
 * judged against a time passed in, so no test waits on a clock.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/tenancy/invitation_deep_link_router.h"
#include "core/tenancy/invite_email_normalizer.h"

namespace velnor {
namespace {

using Failure = InviteEmailNormalizer::Failure;
using InviteEmailNormalizer::normalize;

// Wraps an accepted address in the same Result type that refused() fills with a Failure, so one
// table column can hold either outcome.
InviteEmailNormalizer::Result ok(std::string address) {
    return {std::move(address)};
}
InviteEmailNormalizer::Result refused(Failure failure) {
    return {failure};
}

// Several inputs break more than one rule, and the expected value names the one that must be
// reported. Surrounding whitespace is trimmed first, so blank input counts as empty, not
// malformed.
TEST(InviteEmailNormalizer, NormalizeDecidesByTheFirstFailingRule) {
    // 64 characters is the longest local part accepted: with the 189-character domain it makes 253
    // and passes, while 65 characters are refused even in front of the short "@b.io", 70 in total.
    const std::string local64(64, 'a');
    // Named, not `std::string(n, 'a') + "..."`: GCC 12 at -O2 misreports that as an over-read.
    const std::string local65(65, 'a');
    const std::string local251(251, 'a');
    const std::string domain = "@" + std::string(185, 'd') + ".io";  // 189 characters
    struct Case {
        std::string input;
        InviteEmailNormalizer::Result expected;
    };
    const Case cases[] = {
        {" \n\t ", refused(Failure::empty)},
        {local251 + "@b.io", refused(Failure::tooLong)},  // 255 characters
        {local64 + domain, ok(local64 + domain)},         // 253 characters
        {local65 + "@b.io", refused(Failure::tooLong)},
        {"ann smith@example.com", refused(Failure::malformed)},
        {"ann\u00a0@example.com", refused(Failure::malformed)},
        {"ann\u200b@example.com", refused(Failure::unsafeCharacters)},
        {"a b\u202e@example.com", refused(Failure::malformed)},  // the space comes first
        {"ab\u202e c@example.com", refused(Failure::unsafeCharacters)},
        {"ann\x01@example.com", refused(Failure::unsafeCharacters)},
        {"annexample.com", refused(Failure::missingAt)},
        {"a@b@example.com", refused(Failure::malformed)},
        {"@example.com", refused(Failure::malformed)},
        {"ann@", refused(Failure::malformed)},
        {"ann@example.", refused(Failure::malformed)},
        {"ann@-example.com", refused(Failure::malformed)},
        {"ann@example..com", refused(Failure::malformed)},
        {"ann@localhost", refused(Failure::malformed)},
        {"ann@example.c", refused(Failure::malformed)},
        {"ann:x@example.com", refused(Failure::malformed)},
        {"ann(x)@example.com", refused(Failure::malformed)},
        {"  Ann.Smith@Example.COM \n", ok("ann.smith@example.com")},
        {"J\u00d6RG@b\u00fccher.de", ok("j\u00f6rg@b\u00fccher.de")},
    };
    // Accepted addresses come back trimmed and in lower case, and the lowering reaches beyond
    // ASCII: the capital O with umlaut in the last row becomes its small form.
    for (const auto& c : cases)
        EXPECT_EQ(normalize(c.input), c.expected) << c.input;
    EXPECT_EQ(std::string(enumName(Failure::unsafeCharacters)), "unsafeCharacters");
}

TEST(InviteEmailNormalizer, SplitAndMask) {
    // A run of separators counts as one, so ", " and the double line break leave no empty entries,
    // and U+2028 splits like a newline.
    EXPECT_EQ(InviteEmailNormalizer::split("a@b.io, c@d.io\n\ne@f.io;g@h.io\u2028i@j.io"),
              (std::vector<std::string>{"a@b.io", "c@d.io", "e@f.io", "g@h.io", "i@j.io"}));
    EXPECT_TRUE(InviteEmailNormalizer::split(" ,; \n").empty());
    // Splitting neither validates nor changes case: "Not" stays an entry without an at sign,
    // leaving the refusal to normalize().
    EXPECT_EQ(InviteEmailNormalizer::split("Not An@Address"),
              (std::vector<std::string>{"Not", "An@Address"}));

    // With no at sign there is no domain to show, so nothing of the text is kept.
    EXPECT_EQ(InviteEmailNormalizer::mask("no-at-sign"), "***");
    EXPECT_EQ(InviteEmailNormalizer::mask("@example.com"), "***@example.com");
    EXPECT_EQ(InviteEmailNormalizer::mask("annabel@example.com"), "a***@example.com");
    // The character kept is a whole code point: the accented e takes two bytes in UTF-8, and
    // cutting after one would leave a broken sequence.
    EXPECT_EQ(InviteEmailNormalizer::mask("\u00e9lise@x.io"), "\u00e9***@x.io");
}

TEST(InviteIdempotencyKey, IsInvAndThirtyTwoLowerCaseHexDigits) {
    std::set<std::string> keys;
    for (int i = 0; i < 4; ++i) {
        const auto key = InviteIdempotencyKey::make();
        // The prefix takes 4 characters and the digits 32, hence 36. A wrong length ends the test
        // here, before substr(4) could throw on a key that is too short.
        ASSERT_EQ(key.size(), 36u);
        EXPECT_EQ(key.substr(0, 4), "inv_");
        for (const char c : key.substr(4))
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << key;
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 4u);
}

// Codes of 8 and 256 characters pass, 7 and 257 do not. Letters, digits and "-._~" are allowed,
// and a percent escape is refused, not decoded. Scheme, host and path must match to the letter,
// with no port, user, fragment, trailing slash or second parameter.
TEST(InvitationDeepLinkRouter, AcceptsOnlyTheExactLinkForm) {
    const std::string code8 = "abcDEF12";
    const std::string code256(256, 'x');
    EXPECT_EQ(InvitationDeepLinkRouter::handoffCode("velnor://invite/continue?code=" + code8),
              code8);
    EXPECT_EQ(InvitationDeepLinkRouter::handoffCode("velnor://invite/continue?code=" + code256),
              code256);
    EXPECT_EQ(InvitationDeepLinkRouter::handoffCode("velnor://invite/continue?code=a-b.c_d~e9"),
              "a-b.c_d~e9");
    const std::string refused[] = {
        "velnor://invite/continue?code=abcDEF1",
        "velnor://invite/continue?code=" + std::string(257, 'x'),
        "velnor://invite/continue?code=abc+DEF12",
        "velnor://invite/continue?code=abc%20DEF12",
        "velnor://invite/continue?code=abc%2FDEF12",
        "velnor://invite/continue?code=abcDEF12&x=1",
        "velnor://invite:80/continue?code=abcDEF12",
        "velnor://invite/continue?code=abcDEF12#frag",
        "velnor://invite/continue/?code=abcDEF12",
        "velnor://INVITE/continue?code=abcDEF12",
        "VELNOR://invite/continue?code=abcDEF12",
        "velnor://user@invite/continue?code=abcDEF12",
        "velnor://invite/continue?token=abcDEF12",
        "velnor://invite/continue?code=",
        "velnor://invite/continue",
        "https://invite/continue?code=abcDEF12",
        "not a url",
    };
    for (const auto& link : refused)
        EXPECT_EQ(InvitationDeepLinkRouter::handoffCode(link), std::nullopt) << link;
}

TEST(InvitationDeepLinkRouter, ValidCodeRuleMatchesTheBackendRouter) {
    EXPECT_TRUE(InvitationDeepLinkRouter::isValidHandoffCode("abcdefgh"));
    EXPECT_FALSE(InvitationDeepLinkRouter::isValidHandoffCode("abcdefg"));
    EXPECT_FALSE(InvitationDeepLinkRouter::isValidHandoffCode("abcd/efgh"));
    // Eight characters but nine bytes; the accented letter is refused although its neighbours are
    // fine.
    EXPECT_FALSE(InvitationDeepLinkRouter::isValidHandoffCode("abcd\u00e9fgh"));
    // Eleven characters satisfy the length rule, so it is the slashes that must stop this one.
    EXPECT_FALSE(InvitationDeepLinkRouter::isValidHandoffCode("../../admin"));
}

// Without a server expiry a handoff lasts 300 seconds from receivedAt, and the limit itself
// already counts as expired.
TEST(InvitationHandoff, ExpiresAfterTheClientTtlOrAtTheServerExpiry) {
    const Timestamp t = timestampFromMillis(1'700'000'000'000);
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    auto handoff = InvitationDeepLinkRouter::handoff("velnor://invite/continue?code=abcdefgh", t);
    ASSERT_TRUE(handoff);
    EXPECT_EQ(handoff->receivedAt, t);
    EXPECT_FALSE(handoff->isExpired(t + seconds(299)));
    EXPECT_TRUE(handoff->isExpired(t + seconds(300)));

    // The server's time replaces the client limit and does not merely shorten it: at 999.999
    // seconds the handoff is still good, well past the 300 seconds it would otherwise have.
    handoff->serverExpiresAt = t + seconds(1000);
    EXPECT_FALSE(handoff->isExpired(t + seconds(1000) - milliseconds(1)));
    EXPECT_TRUE(handoff->isExpired(t + seconds(1000)));
    handoff->serverExpiresAt = t + seconds(10);
    EXPECT_TRUE(handoff->isExpired(t + seconds(10)));

    std::ostringstream text;
    // Streaming and description() both hide the code, so a handoff written to a log does not
    // reveal it.
    text << *handoff;
    EXPECT_EQ(text.str(), "InvitationHandoff(code: <redacted>)");
    EXPECT_EQ(handoff->description(), "InvitationHandoff(code: <redacted>)");
}

}  // namespace
}  // namespace velnor
