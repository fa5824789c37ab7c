#pragma once

// Dates written with a fixed ICU pattern ("LLLL yyyy", "MMM d", "EEE, MMM d", "h:mm a", "H:mm",
// ...) in a locale and a time zone. The pattern fixes the fields; the locale gives the words. A
// formatter made for a pattern, locale and zone is kept for the thread, so a list of labels does
// not build a formatter per row; a small bound keeps labels in zones from elsewhere from growing
// the kept ones without end.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

class CalendarFormat {
  public:
    CalendarFormat() = delete;

    // In the process's default locale, on the wall clock of `zoneID`: the current zone's own ID
    // stands for it even where no zone table knows that ID (TZ naming a file or a rule); any other
    // unknown zone is UTC.
    static std::string format(Timestamp instant, std::string_view pattern,
                              std::string_view zoneID);
    // In an explicit ICU locale ("en_US", "de_DE").
    static std::string format(Timestamp instant, std::string_view pattern,
                              std::string_view locale, std::string_view zoneID);
    // "9:00 AM – 10:30 AM": both ends with "h:mm a", joined by a spaced en dash; no dates.
    static std::string timeRange(Timestamp start, Timestamp end, std::string_view zoneID);

    // Makes `locale` the process's default locale for every later default-locale format. For
    // tests, and for a launch that names its locale.
    static void setDefaultLocale(std::string_view locale);
    static std::string defaultLocale();

    // The formatters kept for a thread: the calendar's views write with nine patterns in one
    // locale and zone, and the rest leaves room for a second locale or zone in passing. The least
    // recently used formatter makes way for a new one.
    static constexpr std::size_t kKeptFormatterLimit = 16;
    // How many this thread keeps now; for tests.
    static std::size_t keptFormatterCount();

    // The separator of every range: a space, an en dash and a space.
    static constexpr std::string_view kRangeSeparator = " \u2013 ";
};

}  // namespace velnor
