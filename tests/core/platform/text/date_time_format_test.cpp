// Dates written for people: the abbreviated date alone, and the distance from now in words with
// the language's named expressions.

#include "core/platform/text/date_time_format.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velnor::text {
namespace {

using namespace std::chrono_literals;

TEST(DateTimeFormat, TheAbbreviatedDateHasNoTime) {
    const auto at = timestampFromMillis(1'767'830'400'000);  // 2026-01-08T00:00Z
    EXPECT_EQ(abbreviatedDate(at, "en_US", "UTC"), "Jan 8, 2026");
}

TEST(DateTimeFormat, ADistanceFromNowReadsAsPeopleSayIt) {
    const RelativeTimeFormat english("en_US");
    const auto now = timestampFromMillis(1'767'830'400'000);
    const struct {
        std::chrono::milliseconds offset;
        const char* text;
    } cases[] = {
        {0ms, "now"},
        {-30s, "30 seconds ago"},
        {3min, "in 3 minutes"},
        {-2h - 40min, "2 hours ago"},
        {-26h, "yesterday"},
        {48h, "in 2 days"},
        {-15 * 24h, "2 weeks ago"},
        {-60 * 24h, "2 months ago"},
        {-400 * 24h, "last year"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(english.format(now + c.offset, now), c.text) << c.text;
    // The formatter is made once and reused: the same call twice answers alike.
    EXPECT_EQ(english.format(now - 26h, now), english.format(now - 26h, now));
    EXPECT_EQ(RelativeTimeFormat("de_DE").format(now - 26h, now), "gestern");
}

}  // namespace
}  // namespace velnor::text
