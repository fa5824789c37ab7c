#pragma once

// Dates as people read them on screen: the user's locale and time zone, an abbreviated date and a
// short time in one text ("Dec 18, 2026, 9:51 AM" in American English).

#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor::text {

// In the process's default locale and time zone.
std::string abbreviatedDateTime(Timestamp at);
// In the given ICU locale ("en_US") and time-zone identifier ("UTC"); for tests and previews.
std::string abbreviatedDateTime(Timestamp at, std::string_view locale, std::string_view zoneID);

}  // namespace velnor::text
