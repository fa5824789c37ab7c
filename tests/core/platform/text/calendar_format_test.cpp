#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform/text/calendar_format.h"

namespace velnor {
namespace {

// Labels written in many zones from elsewhere (an offset an hour apart each) keep the formatters
// of the thread within their bound and still come out on each zone's clock, the zones written
// first, whose formatters made way, too; the calendar's own nine patterns all stay within it.
TEST(CalendarFormat, KeepsABoundedNumberOfFormattersWhateverTheZones) {
    const Timestamp noon = timestampFromMillis(1773576000000);  // 2026-03-15 12:00 UTC
    struct Zone {
        std::string id;
        std::string wall;
    };
    std::vector<Zone> zones;
    for (int east = -12; east <= 14; ++east) {
        // Etc/GMT-5 is five hours east of UTC.
        const std::string id = east == 0 ? "Etc/GMT"
                                         : "Etc/GMT" + std::string(east > 0 ? "-" : "+") +
                                               std::to_string(std::abs(east));
        zones.push_back({id, std::to_string((12 + east + 24) % 24) + ":00"});
    }
    for (int round = 0; round < 2; ++round)
        for (const auto& zone : zones) {
            SCOPED_TRACE(zone.id);
            EXPECT_EQ(CalendarFormat::format(noon, "H:mm", "en_US", zone.id), zone.wall);
            EXPECT_LE(CalendarFormat::keptFormatterCount(), CalendarFormat::kKeptFormatterLimit);
        }
    EXPECT_EQ(CalendarFormat::format(noon, "EEE, MMM d", "de_DE", "Asia/Kolkata"),
              "So., März 15");  // the pattern fixes the order
    EXPECT_EQ(CalendarFormat::format(noon, "h:mm a", "en_US", "Asia/Kolkata"), "5:30 PM");

    const std::vector<std::string> views{
        "h:mm a",    "EEEE, MMMM d, y", "EEE", "EEE, MMM d", "EEE, MMM d, yyyy",
        "LLLL yyyy", "MMM d",           "d",   "H:mm"};
    EXPECT_LE(views.size(), CalendarFormat::kKeptFormatterLimit);
    for (const auto& pattern : views)
        EXPECT_FALSE(CalendarFormat::format(noon, pattern, "en_US", "America/Denver").empty());
    EXPECT_EQ(CalendarFormat::format(noon, "EEEE, MMMM d, y", "en_US", "America/Denver"),
              "Sunday, March 15, 2026");
}

}  // namespace
}  // namespace velnor
