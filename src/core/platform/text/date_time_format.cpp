#include "core/platform/text/date_time_format.h"

#include <memory>
#include <string>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace velnor::text {

namespace {

std::string format(Timestamp at, const icu::Locale& locale, icu::TimeZone* zone) {
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                icu::DateFormat::kShort, locale));
    if (!formatter) {
        delete zone;
        return {};
    }
    if (zone)
        formatter->adoptTimeZone(zone);
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(at.time_since_epoch().count()), out);
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace

std::string abbreviatedDateTime(Timestamp at) {
    return format(at, icu::Locale::getDefault(), nullptr);
}

std::string abbreviatedDateTime(Timestamp at, std::string_view locale, std::string_view zoneID) {
    return format(at, icu::Locale(std::string(locale).c_str()),
                  icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
                      icu::StringPiece(zoneID.data(), static_cast<int32_t>(zoneID.size())))));
}

}  // namespace velnor::text
