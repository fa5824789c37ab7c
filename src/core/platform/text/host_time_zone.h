#pragma once

#include <string>

namespace velnor {

// The IANA identifier of the host's current time zone (TZ, else the system's setting), read anew
// on every call; "Etc/Unknown" when the host names none ICU knows.
std::string hostTimeZoneID();

}  // namespace velnor
