#pragma once

#include <filesystem>
#include <string>

namespace velnor {

// Where the system keeps its zone setting for the C library to read when TZ is unset.
struct HostZoneFiles {
    // The zone file itself: a link into the zone folder, or a copy of a zone's file (Docker
    // images, set-ups made with cp).
    std::filesystem::path localTime = "/etc/localtime";
    // Debian's one-line name of the zone that localTime holds.
    std::filesystem::path zoneName = "/etc/timezone";
};

// The identifier of the host's current time zone as the C library reads it (TZ, else
// /etc/localtime), read anew on every call: the IANA name where TZ or the system's setting names a
// file of the system's zone folder ("America/Denver", also for
// ":/usr/share/zoneinfo/America/Denver"); otherwise TZ as the host gives it (a POSIX rule, a
// path elsewhere) without a leading colon. A TZ of an empty file name ("" or ":") is the C
// library's UTC, "Etc/UTC". Where /etc/localtime is a copy of a zone's file, the zone is named by
// /etc/timezone when the file that names is the same, else by ICU's own search of the zone
// folder, else by the path; its times stay the C library's.
std::string hostTimeZoneID();

// The same with the system's setting read from `files`, for tests. The C library's own times
// still come from /etc/localtime.
std::string hostTimeZoneID(const HostZoneFiles& files);

// Makes the host's zone as it is now the process's current zone for every later calendar and
// format, with the C library's offsets where TZ names a POSIX rule or a zone file outside the
// system's zone folder. The current zone is otherwise the host's at its first use. For tests that
// set TZ.
void followHostTimeZone();

}  // namespace velnor
