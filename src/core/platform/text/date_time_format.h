#pragma once

// Dates as people read them on screen: the user's locale and time zone, an abbreviated date and a
// short time in one text ("Dec 18, 2026, 9:51 AM" in American English), the abbreviated date
// alone ("Jan 8, 2026"), and a distance from now in words ("2 hours ago", "yesterday").

#include <memory>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor::text {

// In the process's default locale and time zone.
std::string abbreviatedDateTime(Timestamp at);
// In the given ICU locale ("en_US") and time-zone identifier ("UTC"); for tests and previews.
std::string abbreviatedDateTime(Timestamp at, std::string_view locale, std::string_view zoneID);

// A numeric date and a short time ("12/18/26, 9:51 AM" in American English).
std::string shortDateTime(Timestamp at);
std::string shortDateTime(Timestamp at, std::string_view locale, std::string_view zoneID);

std::string abbreviatedDate(Timestamp at);
std::string abbreviatedDate(Timestamp at, std::string_view locale, std::string_view zoneID);

// How far `at` lies from `now`, with full unit names and the language's named expressions where
// it has them ("now", "yesterday", "in 3 minutes", "2 weeks ago"). Made once and reused: building
// the ICU formatter costs far more than one format.
class RelativeTimeFormat {
  public:
    // The process's default locale, or the ICU locale named ("en_US").
    RelativeTimeFormat();
    explicit RelativeTimeFormat(std::string_view locale);
    ~RelativeTimeFormat();
    RelativeTimeFormat(const RelativeTimeFormat&) = delete;
    RelativeTimeFormat& operator=(const RelativeTimeFormat&) = delete;

    std::string format(Timestamp at, Timestamp now) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velnor::text
