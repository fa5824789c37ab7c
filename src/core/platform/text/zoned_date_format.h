#pragma once

// Dates written with a fixed pattern on one time zone's wall clock (ICU underneath), for texts
// whose wording must not move with the machine's locale or zone.

#include <memory>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

class ZonedDateFormat {
  public:
    // `pattern` in ICU's date pattern syntax, written in English; an unknown zone is UTC.
    ZonedDateFormat(std::string_view pattern, std::string_view zoneID);
    ~ZonedDateFormat();
    ZonedDateFormat(const ZonedDateFormat&) = delete;
    ZonedDateFormat& operator=(const ZonedDateFormat&) = delete;

    std::string format(Timestamp instant) const;
    // The start of the calendar day that holds `instant`, on the zone's wall clock.
    Timestamp startOfDay(Timestamp instant) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velnor
