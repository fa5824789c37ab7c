#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

// The Gregorian calendar in one time zone, for calendar-day arithmetic and wall-clock hours
// (ICU underneath). Weeks run Sunday to Saturday whatever the locale. Wherever a wall-clock time
// is formed, one that a daylight-saving jump skips becomes the next valid time and one that
// repeats takes its first occurrence. Copies share one calendar; every call is safe from any
// thread.
class GregorianCalendar {
  public:
    // The date and wall-clock fields of an instant; `month` 1-12, `weekday` 1 (Sunday) to 7.
    struct Fields {
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int weekday = 0;
        bool operator==(const Fields&) const = default;
    };

    // The system's current time zone.
    static GregorianCalendar current();
    // Makes `zoneID` the process's current zone for every later current(); false when ICU does
    // not know it. For tests, and for a launch that names its zone.
    static bool setCurrentZone(std::string_view zoneID);
    // An IANA zone such as "Europe/Berlin"; nothing for a zone ICU does not know.
    static std::optional<GregorianCalendar> inZone(std::string_view zoneID);

    const std::string& zoneID() const;

    // The hour of day (0-23) of `instant` on the wall clock of the zone.
    int hourOfDay(Timestamp instant) const;

    // `instant` moved by `days` calendar days on the zone's wall clock (the same local time of
    // day where it exists, so a day across a daylight-saving change is 23 or 25 hours); nothing
    // when the calendar cannot produce that date.
    std::optional<Timestamp> addingDays(Timestamp instant, int days) const;

    // The day of `instant` at `hour`:`minute`:00 on the zone's wall clock: the next valid time
    // where that time does not exist (a daylight-saving jump), the first where it repeats;
    // nothing when the calendar cannot produce it.
    std::optional<Timestamp> atTimeOfDay(Timestamp instant, int hour, int minute) const;

    Fields fields(Timestamp instant) const;
    // The instant of a wall-clock time; out-of-range fields roll over (day 0 is the previous
    // month's last day). Nothing when the calendar cannot form it.
    std::optional<Timestamp> compose(int year, int month, int day, int hour, int minute) const;

    // Local midnight of the day, the 1st of the month and the Sunday of the week of `instant`.
    std::optional<Timestamp> startOfDay(Timestamp instant) const;
    std::optional<Timestamp> startOfMonth(Timestamp instant) const;
    std::optional<Timestamp> startOfWeek(Timestamp instant) const;
    // `instant` moved by whole weeks or months on the wall clock (the 31st plus a month is the
    // last day of the next month).
    std::optional<Timestamp> addingWeeks(Timestamp instant, int weeks) const;
    std::optional<Timestamp> addingMonths(Timestamp instant, int months) const;

    bool isSameDay(Timestamp a, Timestamp b) const;
    bool isSameMonth(Timestamp a, Timestamp b) const;

    struct Impl;  // the ICU calendar and its lock

  private:
    explicit GregorianCalendar(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace velnor
