/*
 * Pins down the value rules that research records must satisfy before they are stored or sent:
 * text lengths, forbidden characters, timestamp shape, validation errors, canonical JSON bytes and
 * SHA-256 digests. The tests are mostly tables of accepted and refused inputs around each limit.
 * The JSON and digest checks compare exact bytes, because a digest of canonical text changes with
 * a single different byte.
 */
#include "core/services/research/research_bounds.h"

#include <gtest/gtest.h>

#include "core/services/research/research_canonical_json.h"

namespace velnor {
namespace {

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ResearchBounds, TextBoundsCountScalarsThenBytes) {
    namespace B = ResearchBounds;
    // A bound has a lower and an upper side, and the upper side limits both scalars and bytes. A
    // snippet may be empty while a title or answer may not, and a query needs at least two
    // scalars. 512 emoji pass as a query although they take 2048 bytes. For the error message, 200
    // two-byte scalars fail at 400 bytes and 100 pass at 200.
    const struct {
        const char* what;
        ResearchTextBound bound;
        std::string text;
        bool fits;
    } cases[] = {
        {"empty snippet", B::snippetBound, "", true},
        {"empty title", B::titleBound, "", false},
        {"empty answer", B::answerBound, "", false},
        {"one-scalar query", B::query, "a", false},
        {"512 four-byte scalars", B::query, repeated("\U0001F600", 512), true},
        {"513 four-byte scalars", B::query, repeated("\U0001F600", 513), false},
        {"combining sequence is two scalars", B::query, "e\u0301", true},
        // The error message bound is tighter in bytes than in scalars.
        {"200 two-byte scalars", B::errorMessageBound, repeated("\u00e9", 200), false},
        {"100 two-byte scalars", B::errorMessageBound, repeated("\u00e9", 100), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bound.admits(c.text), c.fits) << c.what;
}

TEST(ResearchBounds, ScalarPolicy) {
    // Refused are control characters, including newline, tab, DEL and the U+0080 range, and
    // invisible characters such as the zero-width space, the byte order mark and the direction
    // controls. A no-break space and the U+2028 line separator are allowed, so this is not a
    // general ban on unusual whitespace.
    const struct {
        std::string text;
        bool forbidden;
    } cases[] = {
        {"plain text", false},
        {"two\nlines", true},
        {"tab\there", true},
        {"cr\r", true},
        {"\u009f", true},
        {"no\u00a0break", false},
        {"line\u2028separator", false},
        {"\ufeffstart", true},
        {"mid\u200bdle", true},
        {"rtl\u202e", true},
        {"\u061c", true},
        {"\x7f", true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchScalarPolicy::containsForbidden(c.text), c.forbidden) << c.text;
}

TEST(ResearchBounds, TimestampForm) {
    EXPECT_EQ(ResearchTimestampFormat::string(timestampFromMillis(1'709'622'489'123)),
              "2024-03-05T07:08:09.123Z");
    EXPECT_EQ(ResearchTimestampFormat::string(timestampFromMillis(0)), "1970-01-01T00:00:00.000Z");
    // Validity is about shape alone: month 13 and hour 99 pass because the digits stand in the
    // right places. Milliseconds and the closing Z are required, and the digits must be ASCII.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"2024-03-05T07:08:09.123Z", true},
        {"2024-13-45T99:99:99.999Z", true},
        {"2024-03-05T07:08:09Z", false},
        {"2024-03-05T07:08:09.123+00:00", false},
        {"2024-03-05 07:08:09.123Z", false},
        {"2024-03-05T07:08:09.12\uff13Z", false},  // a full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchTimestampFormat::isValid(c.text), c.valid) << c.text;
}

TEST(ResearchBounds, ValidationErrorsCompareByKindAndFieldAndCopyIsExact) {
    using E = ResearchValidationError;
    EXPECT_EQ(E::outOfRange("query"), E::outOfRange("query"));
    // Equality needs both parts to match, so the same kind on another field differs, and so does
    // another kind on the same field.
    EXPECT_FALSE(E::outOfRange("query") == E::outOfRange("url"));
    EXPECT_FALSE(E::outOfRange("query") == E::constViolation("query"));
    // No message text: only the case, as its code, and the field.
    const auto error = E::forbiddenCharacters("snippet");
    EXPECT_EQ(error.userMessage(), "");
    EXPECT_STREQ(error.what(), "research.forbiddenCharacters");
    EXPECT_EQ(error.code(), "research.forbiddenCharacters");
    EXPECT_EQ(error.field(), "snippet");
    // The lengths of the fixed delivery texts are pinned in scalars, so a wording change that
    // alters a length fails here.
    EXPECT_EQ(researchScalarCount(ResearchCopy::researchDeliveryMarker), 57);
    EXPECT_EQ(researchScalarCount(ResearchCopy::actionTruthGuardedDeliveryText), 127);
    EXPECT_EQ(researchScalarCount(ResearchCopy::researchNoResultDeliveryText), 82);
}

TEST(ResearchCanonicalJson, WritesTheRuntimeBytes) {
    namespace C = ResearchCanonicalJSON;
    EXPECT_EQ(C::object({}), "{}");
    EXPECT_EQ(C::object({{"a", std::string("x")}, {"b", std::int64_t{1}}}), R"({"a":"x","b":1})");
    // Members are written in the order given, not sorted. The caller therefore decides the
    // canonical order, and swapping two members changes the bytes.
    EXPECT_EQ(C::object({{"b", std::int64_t{1}}, {"a", std::string("x")}}), R"({"b":1,"a":"x"})");
    EXPECT_EQ(C::object({{"n", std::int64_t{0}}, {"m", std::int64_t{-5}}, {"t", true}}),
              R"({"n":0,"m":-5,"t":true})");
    // Quotes and backslashes are escaped but the solidus is not, which matters for URLs and paths
    // inside hashed text.
    EXPECT_EQ(C::quoted("say \"hi\" \\ /path"), R"("say \"hi\" \\ /path")");
    EXPECT_EQ(C::quoted(std::string("\x01\x1f\b\f\n\r\t", 7)), R"("\u0001\u001f\b\f\n\r\t")");
    EXPECT_EQ(C::quoted("\x7f\u00e9"), "\"\x7f\u00e9\"");
    EXPECT_EQ(C::array({}), "[]");
    // Array elements keep their order too, even when it is not alphabetical.
    EXPECT_EQ(C::array({"/b", "/a"}), R"(["/b","/a"])");
}

TEST(ResearchDigest, PublishedVectorsAndForm) {
    // FIPS 180-4 examples.
    EXPECT_EQ(ResearchDigest::sha256Hex(std::string_view("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ResearchDigest::sha256Hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string good(64, 'a');
    EXPECT_TRUE(ResearchDigest::isCanonicalHex(good));
    EXPECT_FALSE(ResearchDigest::isCanonicalHex(std::string(64, 'A')));
    EXPECT_FALSE(ResearchDigest::isCanonicalHex(std::string(63, 'a')));
    EXPECT_FALSE(ResearchDigest::isCanonicalHex(std::string(65, 'a')));
    // This string has the right length of 64, so a length check alone would accept it. The final
    // newline must still fail, a case that a pattern ending in $ lets through in some regex
    // engines.
    EXPECT_FALSE(ResearchDigest::isCanonicalHex(std::string(63, 'a') + "\n"));
}

}  // namespace
}  // namespace velnor
