/*
 * Exercises helpers that change or compare text by ASCII rules alone, and parsers that turn text
 * into a number only when the whole of it is one. The parsers answer an optional, with nullopt for
 * refused text, overflow included. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/platform/text/ascii.h"
#include "core/platform/text/decimal.h"

namespace velnor::text {
namespace {

TEST(AsciiText, CaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(asciiLowercased("Content-TYPE: ÉtÉ 42"), "content-type: ÉtÉ 42");
    EXPECT_EQ(asciiUppercased("rate_limited-é"), "RATE_LIMITED-é");
    EXPECT_TRUE(equalsIgnoringAsciiCase("Authorization", "aUTHORIZATION"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("Accept", "Accept-"));
    // The two letters differ by case in Unicode, but their UTF-8 bytes lie outside ASCII, so they
    // are compared as they stand.
    EXPECT_FALSE(equalsIgnoringAsciiCase("É", "é"));
}

TEST(AsciiText, TrimBlanksKeepsLineBreaks) {
    EXPECT_EQ(trimBlanks(" \t value \t"), "value");
    EXPECT_EQ(trimBlanks(" value\n"), "value\n");
    EXPECT_EQ(trimBlanks(" \t "), "");
}

TEST(Decimal, StrictIntegersAreTheWholeText) {
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Both limits parse, while one step beyond either gives nullopt, not a wrapped or clamped
    // number.
    for (const Case& c : std::initializer_list<Case>{
             {"42", 42},
             {"+7", 7},
             {"-0", 0},
             {"9223372036854775807", max},
             {"-9223372036854775808", min},
             {"9223372036854775808", std::nullopt},
             {"-9223372036854775809", std::nullopt},
             {"", std::nullopt},
             {"-", std::nullopt},
             {" 1", std::nullopt},
             {"1 ", std::nullopt},
             {"1.0", std::nullopt},
             {"0x10", std::nullopt},
         }) {
        EXPECT_EQ(parseStrictInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Decimal, StrictDoublesAreTheWholeText) {
    EXPECT_EQ(parseStrictDouble("1.5"), 1.5);
    EXPECT_EQ(parseStrictDouble("+2"), 2.0);
    EXPECT_EQ(parseStrictDouble("-0.25e1"), -2.5);
    // One leading plus is accepted, as in "+2", but skipping it must not let "+-1" through as -1.
    for (const char* bad : {"", "+", "+-1", "++1", " 1", "1 ", "1s", "."})
        EXPECT_EQ(parseStrictDouble(bad), std::nullopt) << '"' << bad << '"';
}

}  // namespace
}  // namespace velnor::text
