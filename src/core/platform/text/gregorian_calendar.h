#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

// The Gregorian calendar in one time zone, for calendar-day arithmetic and wall-clock hours
// (ICU underneath). Copies share one calendar; every call is safe from any thread.
class GregorianCalendar {
  public:
    // The system's current time zone.
    static GregorianCalendar current();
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

    struct Impl;  // the ICU calendar and its lock

  private:
    explicit GregorianCalendar(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace velnor
