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

}  // namespace
}  // namespace velnor
