#pragma once

// The process's current time zone as the platform layer hands it to ICU. The host's zone is read
// the way the C library reads TZ, not the way ICU guesses it: ICU takes a path to a zone file or
// a POSIX rule for a fixed offset, an hour off all summer.

#include <memory>

#include <unicode/timezone.h>

namespace velnor {

// The current zone: the host's, read at the first use in the process, unless a zone was made
// current before that. Never null.
std::unique_ptr<icu::TimeZone> createCurrentTimeZone();

// Makes `zone` (adopted) the current zone for every later createCurrentTimeZone().
void adoptCurrentTimeZone(icu::TimeZone* zone);

// The host's zone as the C library makes it of TZ now (TZ unset: /etc/localtime). A file of the
// system's zone folder, named or reached through links, is the zone of ICU's tables with that
// name; anything else (a POSIX rule, a file elsewhere, a name no table knows) is a zone that asks
// the C library for the offset of each instant. No file is opened here, and ICU reads none
// named by TZ.
std::unique_ptr<icu::TimeZone> createHostTimeZone();

}  // namespace velnor
