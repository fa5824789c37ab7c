/*
 * Exercises PostgRESTTimestamp in two ways: parse reads strict date-time text, whose result is
 * compared as UTC text from iso8601::formatWithFraction, and normalizingFraction edits the text
 * alone, keeping its offset as written.
 */
#include <gtest/gtest.h>

#include "core/platform/json/iso8601.h"
#include "core/platform/json/postgrest_timestamp.h"

namespace velnor {
namespace {

TEST(PostgRESTTimestamp, ParsesTheInternetDateTimeForms) {
    // The offset is subtracted to reach UTC: 10:15:30+02:00 becomes 08:15:30Z, and 00:15:30-05:30
    // becomes 05:45:30Z.
    const struct {
        const char* text;
        const char* utc;  // with milliseconds
    } cases[] = {
        {"2025-03-01T10:15:30Z", "2025-03-01T10:15:30.000Z"},
        {"2025-03-01T10:15:30.1Z", "2025-03-01T10:15:30.100Z"},
        {"2025-03-01T10:15:30.123456789+02:00", "2025-03-01T08:15:30.123Z"},
        {"2025-03-01T10:15:30.000+00:00", "2025-03-01T10:15:30.000Z"},
        {"2025-03-01T10:15:30.1234567Z", "2025-03-01T10:15:30.123Z"},
        {"2025-03-01T00:15:30-05:30", "2025-03-01T05:45:30.000Z"},
        {"2024-02-29T23:59:59.999Z", "2024-02-29T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        const auto parsed = PostgRESTTimestamp::parse(c.text);
        // Must be an ASSERT: the next line dereferences the result.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(iso8601::formatWithFraction(*parsed), c.utc) << c.text;
    }
}

TEST(PostgRESTTimestamp, RefusesOtherForms) {
    // February 30 and hour 24 have the right shape and fail on their values alone; the others fail
    // on form, such as the missing colon in +0200 or the trailing space.
    for (const char* text :
         {"2025-03-01 10:15:30Z", "2025-03-01", "2025-03-01T10:15:30", "2025-03-01T10:15Z",
          "2025-02-30T10:15:30Z", "2025-03-01T24:00:00Z", "2025-03-01T10:15:30.Z",
          "2025-03-01T10:15:30+0200", "2025-03-01T10:15:30+02", "2025-03-01t10:15:30z",
          "2025-03-01T10:15:30Z ", "", "not a date"})
        EXPECT_FALSE(PostgRESTTimestamp::parse(text)) << text;
}

TEST(PostgRESTTimestamp, NormalisesTheFractionToThreeDigits) {
    EXPECT_EQ(PostgRESTTimestamp::normalizingFraction("2025-03-01T10:15:30.123456+00:00"),
              "2025-03-01T10:15:30.123+00:00");
    EXPECT_EQ(PostgRESTTimestamp::normalizingFraction("2025-03-01T10:15:30.5Z"),
              "2025-03-01T10:15:30.500Z");
    // Without fraction digits there is nothing to normalise, so the result is empty rather than
    // the unchanged text.
    EXPECT_FALSE(PostgRESTTimestamp::normalizingFraction("2025-03-01T10:15:30Z"));
    EXPECT_FALSE(PostgRESTTimestamp::normalizingFraction("2025-03-01T10:15:30.Z"));
}

}  // namespace
}  // namespace velnor
