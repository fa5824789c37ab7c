#include "core/platform/text/calendar_format.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>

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

using Key = std::tuple<std::string, std::string, std::string>;  // pattern, locale, zone

// The zone an ID names, and whether it is the current zone standing in for an ID no zone table
// knows. The process's current zone may carry such an ID (TZ naming a file,
// ":/usr/share/zoneinfo/America/Denver", or a POSIX rule, "<-07>7"): a calendar in that zone hands
// it out, and its wall-clock times must be written on the same clock, not on UTC's. Any other
// unknown ID is UTC.
std::pair<std::unique_ptr<icu::TimeZone>, bool> zoneNamed(std::string_view zoneID) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(zoneID)));
    if (zone && *zone != icu::TimeZone::getUnknown())
        return {std::move(zone), false};
    std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
    icu::UnicodeString currentID;
    if (current && current->getID(currentID) == unicode(zoneID))
        return {std::move(current), true};
    return {std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone()), false};
}

struct Cached {
    std::unique_ptr<icu::SimpleDateFormat> format;
    bool isCurrentZone = false;  // made from the current zone: checked again at each use
};

// ICU formatters keep state between calls: each thread keeps its own.
icu::SimpleDateFormat* formatter(std::string_view pattern, std::string_view locale,
                                 std::string_view zoneID) {
    thread_local std::map<Key, Cached, std::less<>> cache;
    Key key{std::string(pattern), std::string(locale), std::string(zoneID)};
    if (const auto found = cache.find(key); found != cache.end()) {
        if (!found->second.isCurrentZone)
            return found->second.format.get();
        // The current zone may have changed under the same unknown ID.
        const std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
        if (current && found->second.format->getTimeZone().hasSameRules(*current))
            return found->second.format.get();
        cache.erase(found);
    }
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(
        unicode(pattern), icu::Locale(std::string(locale).c_str()), status);
    if (U_FAILURE(status))
        return nullptr;
    auto [zone, isCurrent] = zoneNamed(zoneID);
    made->adoptTimeZone(zone.release());
    return cache.emplace(std::move(key), Cached{std::move(made), isCurrent})
        .first->second.format.get();
}

}  // namespace

std::string CalendarFormat::format(Timestamp instant, std::string_view pattern,
                                   std::string_view zoneID) {
    return format(instant, pattern, icu::Locale::getDefault().getName(), zoneID);
}

std::string CalendarFormat::format(Timestamp instant, std::string_view pattern,
                                   std::string_view locale, std::string_view zoneID) {
    auto* format = formatter(pattern, locale, zoneID);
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
