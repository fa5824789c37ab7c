#pragma once

// The process's current time zone as the platform layer hands it to ICU. The host's zone is read
// the way the C library reads TZ, not the way ICU guesses it: ICU takes a path to a zone file or
// a POSIX rule for a fixed offset, an hour off all summer.

#include <memory>

#include <unicode/timezone.h>

#include "core/platform/text/host_time_zone.h"

namespace velnor {

// The current zone: the host's, read at the first use in the process, unless a zone was made
// current before that. Never null.
std::unique_ptr<icu::TimeZone> createCurrentTimeZone();

// Makes `zone` (adopted) the current zone for every later createCurrentTimeZone().
void adoptCurrentTimeZone(icu::TimeZone* zone);

// The host's zone as the C library makes it of TZ now (TZ unset: /etc/localtime). A file of the
// system's zone folder, named or reached through links, is the zone of ICU's tables with that
// name; anything else (a POSIX rule, a file elsewhere, a name no table knows) is a zone that asks
// the C library for the offset of each instant. Files are read here: tzset() has the C library
// read TZ's file (or /etc/localtime) afresh, and where /etc/localtime is a copy rather than a
// link, it and the zone file that /etc/timezone names are read to compare them, and ICU may search
// the zone folder for the copy's name. ICU reads no file named by TZ. `files` stands in for the
// system's setting in tests.
std::unique_ptr<icu::TimeZone> createHostTimeZone(const HostZoneFiles& files = {});

}  // namespace velnor
