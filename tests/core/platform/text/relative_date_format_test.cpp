// How far an instant lies from now, in words: the side of the distance is kept under a second too,
// so a file added a moment ago never reads as one due in the future.

#include "core/platform/text/relative_date_format.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velnor {
namespace {

using namespace std::chrono_literals;

TEST(RelativeDateFormat, SaysEachDistanceOnItsSide) {
    const RelativeDateFormat format("en_US");
    const auto now = timestampFromMillis(1'767'830'400'000);
    const struct {
        Timestamp at;
        const char* text;
    } cases[] = {
        {now, "0 seconds ago"},       {now - 400ms, "0 seconds ago"}, {now + 400ms, "in 0 seconds"},
        {now - 5s, "5 seconds ago"},  {now + 5s, "in 5 seconds"},     {now - 61min, "1 hour ago"},
        {now + 3 * 24h, "in 3 days"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format.format(c.at, now), c.text)
            << std::chrono::duration_cast<std::chrono::milliseconds>(c.at - now).count() << " ms";
    // The texts are remembered by distance: the same zero on the other side is not the same text.
    EXPECT_EQ(format.format(now + 400ms, now), "in 0 seconds");
    EXPECT_EQ(format.format(now, now), "0 seconds ago");
}

// Each unit starts where the one below it ends, on both sides of now: the last second of a unit
// still counts in it, and the first of the next counts one of the larger.
TEST(RelativeDateFormat, EachUnitBeginsWhereTheOneBelowEnds) {
    const RelativeDateFormat format("en_US");
    const auto now = timestampFromMillis(1'767'830'400'000);
    constexpr auto day = std::chrono::hours(24);
    const struct {
        std::chrono::seconds ago;
        const char* past;
        const char* future;
    } cases[] = {
        {59s, "59 seconds ago", "in 59 seconds"},
        {60s, "1 minute ago", "in 1 minute"},
        {59min + 59s, "59 minutes ago", "in 59 minutes"},
        {60min, "1 hour ago", "in 1 hour"},
        {day - 1s, "23 hours ago", "in 23 hours"},
        {day, "1 day ago", "in 1 day"},
        {7 * day - 1s, "6 days ago", "in 6 days"},
        {7 * day, "1 week ago", "in 1 week"},
        {10 * day, "1 week ago", "in 1 week"},
        {14 * day, "2 weeks ago", "in 2 weeks"},
        {30 * day - 1s, "4 weeks ago", "in 4 weeks"},
        {30 * day, "1 month ago", "in 1 month"},
        {365 * day - 1s, "12 months ago", "in 12 months"},
        {365 * day, "1 year ago", "in 1 year"},
        {730 * day, "2 years ago", "in 2 years"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format.format(now - c.ago, now), c.past) << c.ago.count() << " s ago";
        EXPECT_EQ(format.format(now + c.ago, now), c.future) << "in " << c.ago.count() << " s";
    }
}

}  // namespace
}  // namespace velnor
