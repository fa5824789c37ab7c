#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

// A wall-clock time on a calendar day some days away from a reference instant, in one time zone
// (Gregorian calendar, ICU underneath). A time that falls in a daylight-saving gap becomes the
// moment the clocks jump to; a time that occurs twice is its first occurrence.
class ZonedWallTime {
  public:
    // The zone with this IANA identifier, else the system's current zone.
    explicit ZonedWallTime(std::string_view zoneID);
    ~ZonedWallTime();
    ZonedWallTime(const ZonedWallTime&) = delete;
    ZonedWallTime& operator=(const ZonedWallTime&) = delete;

    // The start of the reference instant's day moved by `days` (negative: earlier); nothing when
    // the calendar cannot form that day.
    std::optional<Timestamp> startOfDay(Timestamp reference, std::int64_t days) const;
    // `hour`:`minute`:00 on the day that starts at `dayStart`; the day's start when the calendar
    // cannot place it.
    Timestamp at(Timestamp dayStart, int hour, int minute) const;

    const std::string& zoneID() const;

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace velnor
