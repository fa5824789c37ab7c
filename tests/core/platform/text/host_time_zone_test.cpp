#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/text/calendar_format.h"
#include "core/platform/text/gregorian_calendar.h"
#include "core/platform/text/host_time_zone.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

// Sets TZ (or unsets it) for the test, as the C library and the process's current zone read it,
// and puts back what was there.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const std::optional<std::string>& zone) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        if (zone)
            ::setenv("TZ", zone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        followHostTimeZone();
    }
    ~ScopedTimeZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        followHostTimeZone();
    }

  private:
    std::optional<std::string> previous_;
};

TEST(HostTimeZone, FollowsTheHostOnEveryCall) {
    {
        ScopedTimeZone tokyo("Asia/Tokyo");
        EXPECT_EQ(hostTimeZoneID(), "Asia/Tokyo");
    }
    ScopedTimeZone paris("Europe/Paris");
    EXPECT_EQ(hostTimeZoneID(), "Europe/Paris");
}

constexpr const char* kZoneFolder = "/usr/share/zoneinfo";

// The C library's local time of an instant under the TZ in force.
std::tm libcLocal(Timestamp t) {
    const std::time_t seconds = millisSinceEpoch(t) / 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

std::string libcWall(Timestamp t) {
    const std::tm local = libcLocal(t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Whatever form TZ takes, the calendar's current zone tells the wall-clock time the C library
// tells, in summer and in winter: by a zone name, a path to a zone file with or without the
// colon, a link into the zone folder, a POSIX rule, a zone file outside the folder (which the C
// library reads and ICU must not), a name that climbs out of the folder, a zone whose rules
// changed after ICU's tables were made. A path or a rule once read as a fixed offset, an hour off
// all summer in Denver.
TEST(HostTimeZone, TheCalendarKeepsTheCLibrarysClockForEveryFormOfTZ) {
    testing::TempDir folder;
    const auto copied = folder / "Denver";
    std::filesystem::copy_file(std::string(kZoneFolder) + "/America/Denver", copied);
    const auto link = folder / "localtime";
    std::filesystem::create_symlink(std::string(kZoneFolder) + "/America/New_York", link);
    const std::string climbing = "../../.." + copied.string();

    struct Case {
        std::string tz;
        std::string hostID;
        int summerMinutes, winterMinutes;  // the C library's offsets, to know the case holds
    };
    const std::vector<Case> cases{
        {":/usr/share/zoneinfo/America/Denver", "America/Denver", -360, -420},
        {"/usr/share/zoneinfo/America/Denver", "America/Denver", -360, -420},
        {"America/Denver", "America/Denver", -360, -420},
        {":Europe/Berlin", "Europe/Berlin", 120, 60},
        {"/usr/share/zoneinfo/posix/Australia/Sydney", "Australia/Sydney", 600, 660},
        {":" + link.string(), "America/New_York", -240, -300},
        {"MST7MDT,M3.2.0,M11.1.0", "MST7MDT,M3.2.0,M11.1.0", -360, -420},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 630, 660},
        // Three hours west to the C library, three hours east to ICU's tables.
        {"GMT+3", "GMT+3", -180, -180},
        // Without daylight saving since 2022; ICU 72's zone of that name still keeps it.
        {"America/Mexico_City", "America/Mexico_City", -360, -360},
        {":" + copied.string(), copied.string(), -360, -420},
        {climbing, climbing, -360, -420},
        {"", "Etc/UTC", 0, 0},
        // An empty file name after the colon: the C library's UTC, read from no file.
        {":", "Etc/UTC", 0, 0},
    };
    const Timestamp summer = timestampFromMillis(1784140200000);  // 2026-07-15 18:30 UTC
    const Timestamp winter = timestampFromMillis(1768501800000);  // 2026-01-15 18:30 UTC
    for (const auto& c : cases) {
        SCOPED_TRACE("TZ=" + c.tz);
        ScopedTimeZone zone(c.tz);
        ASSERT_EQ(libcLocal(summer).tm_gmtoff, c.summerMinutes * 60);
        ASSERT_EQ(libcLocal(winter).tm_gmtoff, c.winterMinutes * 60);
        EXPECT_EQ(hostTimeZoneID(), c.hostID);
        const auto calendar = GregorianCalendar::current();
        for (const Timestamp t : {summer, winter}) {
            const std::tm local = libcLocal(t);
            const auto fields = calendar.fields(t);
            EXPECT_EQ(fields.day, local.tm_mday);
            EXPECT_EQ(fields.hour, local.tm_hour);
            EXPECT_EQ(fields.minute, local.tm_min);
            EXPECT_EQ(CalendarFormat::format(t, "yyyy-MM-dd HH:mm", "en_US", calendar.zoneID()),
                      libcWall(t));
            EXPECT_EQ(
                calendar.compose(fields.year, fields.month, fields.day, fields.hour, fields.minute),
                timestampFromMillis(millisSinceEpoch(t) / 60000 * 60000));
        }
    }
}

// With TZ unset and /etc/localtime a copy of a zone's file rather than a link into the zone folder
// (Docker images, set-ups made with cp), the zone is named by Debian's /etc/timezone where the
// zone folder's file of that name is the same as the copy; otherwise by the copy's path, as this
// copy is not the system's own file, which ICU would search the folder for. A link still names
// its zone whatever /etc/timezone says.
TEST(HostTimeZone, ACopiedLocalTimeFileIsNamedByTheZoneWhoseFileItIs) {
    testing::TempDir folder;
    const auto copy = folder / "localtime";
    std::filesystem::copy_file(std::string(kZoneFolder) + "/Asia/Tokyo", copy);
    const auto link = folder / "link";
    std::filesystem::create_symlink(std::string(kZoneFolder) + "/America/Denver", link);
    const auto named = folder / "timezone";
    const std::string path = copy.string();
    struct Case {
        std::filesystem::path localTime;
        std::optional<std::string> zoneName;  // none: no such file
        std::string hostID;
    };
    const std::vector<Case> cases{
        {copy, "Asia/Tokyo\n", "Asia/Tokyo"},
        {copy, "  Japan \r\n", "Asia/Tokyo"},  // a link in the folder: its zone
        {copy, "posix/Asia/Tokyo", "Asia/Tokyo"},
        {copy, "Europe/Paris\n", path},      // left behind by another setting
        {copy, "right/Asia/Tokyo\n", path},  // counts leap seconds: another file
        {copy, "../../.." + path + "\n", path},
        {copy, "\n", path},
        {copy, std::nullopt, path},
        {link, "Asia/Tokyo\n", "America/Denver"},
    };
    ScopedTimeZone unset(std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localTime.filename().string() + " with /etc/timezone " +
                     c.zoneName.value_or("missing"));
        std::filesystem::remove(named);
        if (c.zoneName)
            std::ofstream(named) << *c.zoneName;
        EXPECT_EQ(hostTimeZoneID({.localTime = c.localTime, .zoneName = named}), c.hostID);
    }
}

// Where only the C library knows the zone (a rule, a file outside the zone folder), a wall time
// that a change skips becomes the next valid one and one that repeats takes its first
// occurrence, days across a change are 23 and 25 hours, as in ICU's own zone of that name.
TEST(HostTimeZone, WallTimesAroundAChangeResolveAsInTheNamedZone) {
    testing::TempDir folder;
    const auto copied = folder / "Denver";
    std::filesystem::copy_file(std::string(kZoneFolder) + "/America/Denver", copied);
    const auto denver = *GregorianCalendar::inZone("America/Denver");
    for (const std::string& tz : {std::string("MST7MDT,M3.2.0,M11.1.0"), copied.string()}) {
        SCOPED_TRACE("TZ=" + tz);
        ScopedTimeZone zone(tz);
        const auto calendar = GregorianCalendar::current();
        ASSERT_EQ(calendar.zoneID(), tz);
        struct Wall {
            int month, day, hour, minute;
        };
        for (const auto w :
             {Wall{3, 8, 2, 30}, Wall{3, 8, 2, 0}, Wall{3, 8, 1, 59}, Wall{3, 8, 3, 0},
              Wall{11, 1, 1, 30}, Wall{11, 1, 0, 59}, Wall{11, 1, 2, 0}}) {
            SCOPED_TRACE(std::to_string(w.month) + "/" + std::to_string(w.day) + " " +
                         std::to_string(w.hour) + ":" + std::to_string(w.minute));
            const auto expected = denver.compose(2026, w.month, w.day, w.hour, w.minute);
            ASSERT_TRUE(expected);
            EXPECT_EQ(calendar.compose(2026, w.month, w.day, w.hour, w.minute), expected);
        }
        for (const int month : {3, 11}) {
            const auto noon = *denver.compose(2026, month, month == 3 ? 8 : 1, 12, 0);
            EXPECT_EQ(calendar.startOfDay(noon), denver.startOfDay(noon));
            EXPECT_EQ(calendar.addingDays(noon, -1), denver.addingDays(noon, -1));
            EXPECT_EQ(calendar.startOfMonth(noon), denver.startOfMonth(noon));
        }
    }
}

}  // namespace
}  // namespace velnor
