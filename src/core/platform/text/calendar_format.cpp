#include "core/platform/text/calendar_format.h"

#include <map>
#include <memory>
#include <tuple>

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

// ICU formatters keep state between calls: each thread keeps its own.
icu::SimpleDateFormat* formatter(std::string_view pattern, std::string_view locale,
                                 std::string_view zoneID) {
    thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> cache;
    Key key{std::string(pattern), std::string(locale), std::string(zoneID)};
    if (const auto found = cache.find(key); found != cache.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(
        unicode(pattern), icu::Locale(std::string(locale).c_str()), status);
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(zoneID)));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        zone.reset(icu::TimeZone::getGMT()->clone());
    made->adoptTimeZone(zone.release());
    return cache.emplace(std::move(key), std::move(made)).first->second.get();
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
