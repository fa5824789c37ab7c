#pragma once

#include <string>

namespace velnor {

// The identifier of the host's current time zone as the C library reads it (TZ, else
// /etc/localtime), read anew on every call: the IANA name where TZ or the system's setting names a
// file of the system's zone folder ("America/Denver", also for
// ":/usr/share/zoneinfo/America/Denver"); otherwise TZ as the host gives it (a POSIX rule, a
// path elsewhere) without a leading colon.
std::string hostTimeZoneID();

// Makes the host's zone as it is now the process's current zone for every later calendar and
// format, with the C library's offsets where TZ names a POSIX rule or a zone file outside the
// system's zone folder. The current zone is otherwise the host's at its first use. For tests that
// set TZ.
void followHostTimeZone();

}  // namespace velnor
