/*
 * Turns RFC 3339 text into millisecond timestamps and back. Both readers share parseImpl and
 * differ in whether a numeric offset must have its colon. It reads the fixed-width date and time
 * by position, then a cursor walks the fraction and the zone, and the fields are range-checked
 * before calendar arithmetic yields UTC. Both writers share formatImpl, which clamps the instant
 * first so that the year fits four digits. A failed read gives nothing rather than throwing, and
 * no state is kept between calls.
 */
#include "core/platform/json/iso8601.h"

#include <algorithm>
#include <cstdio>

namespace velnor::iso8601 {
namespace {

using namespace std::chrono;

// Reads exactly `count` ASCII digits at `pos` and leaves `out` untouched on failure. Its own
// bounds check lets the offset code call it near the end of the text without testing the length
// first.
bool digits(std::string_view s, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

std::optional<Timestamp> parseImpl(std::string_view s, bool offsetNeedsColon) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length check has to come before the direct indexing that follows it. Twenty characters
    // is the shortest complete text: nineteen up to the seconds, then `Z`.
    if (!digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, month) ||
        s[7] != '-' || !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't') ||
        !digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute) || s[16] != ':' ||
        !digits(s, 17, 2, second)) {
        return std::nullopt;
    }
    std::size_t pos = 19;
    int millis = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        int scale = 100;
        // The first three digits weigh 100, 10 and 1, so `.5` gives 500 and `.123456` gives 123.
        // Integer division then brings the scale to 0, and further digits are consumed without
        // effect.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            millis += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
    }
    if (pos >= s.size())
        return std::nullopt;
    int offsetMinutes = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(s, pos + 1, 2, oh))
            return std::nullopt;
        std::size_t next = pos + 3;
        if (next < s.size() && s[next] == ':')
            ++next;
        else if (offsetNeedsColon)
            return std::nullopt;
        if (!digits(s, next, 2, om))
            return std::nullopt;
        if (oh > 23 || om > 59)
            return std::nullopt;
        // Local time runs ahead of UTC by a positive offset, so the offset is subtracted below:
        // 12:30 at `+02:00` gives 120 minutes and becomes 10:30 UTC.
        offsetMinutes = sign * (oh * 60 + om);
        pos = next + 2;
    } else {
        return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 60)
        return std::nullopt;

    const year_month_day ymd{std::chrono::year(year),
                             std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day))};
    // Refuses days the month does not have, such as 30 February, or 29 February in 2023.
    if (!ymd.ok())
        return std::nullopt;
    // A leap second reads as the last instant of its minute.
    const int clampedSecond = second == 60 ? 59 : second;
    const auto tp = sys_days(ymd) + hours(hour) + minutes(minute) + seconds(clampedSecond) +
                    milliseconds(second == 60 ? 999 : millis) - minutes(offsetMinutes);
    // An offset can push the instant outside the years RFC 3339 can write; such text is refused
    // so that everything read can be written back.
    const auto utcYear = year_month_day{floor<days>(tp)}.year();
    if (utcYear < std::chrono::year(0) || utcYear > std::chrono::year(9999))
        return std::nullopt;
    return time_point_cast<milliseconds>(tp);
}

}  // namespace

std::optional<Timestamp> parse(std::string_view s) {
    return parseImpl(s, false);
}

std::optional<Timestamp> parseInternetDateTime(std::string_view s) {
    return parseImpl(s, true);
}

namespace {
std::string formatImpl(Timestamp t, bool fraction) {
    // Beyond these the calendar arithmetic below would overflow or wrap the year.
    t = std::clamp(t, timestampFromMillis(kEarliestMillis), timestampFromMillis(kLatestMillis));
    // Flooring keeps the time of day non-negative before 1970: one millisecond before the epoch
    // falls on 1969-12-31 at 23:59:59.999.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> time{t - day};
    char buf[40];
    if (fraction) {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()),
                      unsigned(ymd.month()), unsigned(ymd.day()), int(time.hours().count()),
                      int(time.minutes().count()), int(time.seconds().count()),
                      int(time.subseconds().count()));
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()),
                      unsigned(ymd.month()), unsigned(ymd.day()), int(time.hours().count()),
                      int(time.minutes().count()), int(time.seconds().count()));
    }
    return buf;
}
}  // namespace

std::string format(Timestamp t) {
    return formatImpl(t, false);
}
std::string formatWithFraction(Timestamp t) {
    return formatImpl(t, true);
}

}  // namespace velnor::iso8601
