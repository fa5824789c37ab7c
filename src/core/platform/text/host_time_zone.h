#pragma once

#include <string>

namespace velnor {

// The IANA identifier of the host's current time zone (TZ, else the system's setting), read anew
// on every call; "Etc/Unknown" when the host names none ICU knows.
std::string hostTimeZoneID();

// Makes the host's zone as it is now the process's current zone for every later calendar and
// format: TZ may name it by a file or a POSIX rule whose name no zone table knows. The current
// zone is otherwise fixed at its first use. For tests that set TZ.
void followHostTimeZone();

}  // namespace velnor
