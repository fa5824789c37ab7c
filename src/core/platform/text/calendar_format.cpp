#include "core/platform/text/calendar_format.h"

#include <memory>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace velnor {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The zone an ID names; the current zone where it stands in for an ID no zone table knows. The
// process's current zone may carry such an ID (TZ naming a file,
// ":/usr/share/zoneinfo/America/Denver", or a POSIX rule, "<-07>7"): a calendar in that zone hands
// it out, and its wall-clock times must be written on the same clock, not on UTC's. Any other
// unknown ID is UTC.
std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view zoneID) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(zoneID)));
    if (zone && *zone != icu::TimeZone::getUnknown())
        return zone;
    std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
    icu::UnicodeString currentID;
    if (current && current->getID(currentID) == unicode(zoneID))
        return current;
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
}

// A new formatter for each text, so nothing of an earlier one (its locale, its zone) carries over.
std::unique_ptr<icu::SimpleDateFormat> formatter(std::string_view pattern, std::string_view locale,
                                                 std::string_view zoneID) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(
        unicode(pattern), icu::Locale(std::string(locale).c_str()), status);
    if (U_FAILURE(status))
        return nullptr;
    made->adoptTimeZone(zoneNamed(zoneID).release());
    return made;
}

}  // namespace

std::string CalendarFormat::format(Timestamp instant, std::string_view pattern,
                                   std::string_view zoneID) {
    return format(instant, pattern, icu::Locale::getDefault().getName(), zoneID);
}

std::string CalendarFormat::format(Timestamp instant, std::string_view pattern,
                                   std::string_view locale, std::string_view zoneID) {
    const auto format = formatter(pattern, locale, zoneID);
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(static_cast<UDate>(millisSinceEpoch(instant)), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string CalendarFormat::timeRange(Timestamp start, Timestamp end, std::string_view zoneID) {
    return format(start, "h:mm a", zoneID) + std::string(kRangeSeparator) +
           format(end, "h:mm a", zoneID);
}

void CalendarFormat::setDefaultLocale(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(std::string(locale).c_str()), status);
}

std::string CalendarFormat::defaultLocale() {
    return icu::Locale::getDefault().getName();
}

}  // namespace velnor
