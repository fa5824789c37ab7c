/*
 * Formats instants with an ICU pattern and finds local midnight, both in one fixed time zone. The
 * constructor builds a formatter and a calendar for the same zone; the const methods then reuse
 * them, each holding the one mutex for its whole call.
 */
#include "core/platform/text/zoned_date_format.h"

#include <mutex>

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace velnor {

struct ZonedDateFormat::Impl {
    std::mutex mutex;  // ICU formatters and calendars keep state between calls
    std::unique_ptr<icu::SimpleDateFormat> format;
    std::unique_ptr<icu::GregorianCalendar> calendar;
};

namespace {

// The caller owns the result. ICU answers an unrecognized ID with its "unknown" zone, which is
// replaced here by a clone of GMT, since getGMT's own object is shared.
icu::TimeZone* zoneNamed(std::string_view zoneID) {
    auto* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(zoneID.data(), static_cast<int32_t>(zoneID.size()))));
    if (!zone || *zone == icu::TimeZone::getUnknown()) {
        delete zone;
        zone = icu::TimeZone::getGMT()->clone();
    }
    return zone;
}

}  // namespace

ZonedDateFormat::ZonedDateFormat(std::string_view pattern, std::string_view zoneID)
    : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    // The fixed US locale keeps month and day names independent of the system's language.
    impl_->format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(
            icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        icu::Locale::getUS(), status);
    impl_->format->adoptTimeZone(zoneNamed(zoneID));
    // Formatter and calendar each delete the zone they adopt, so each needs its own.
    impl_->calendar = std::make_unique<icu::GregorianCalendar>(zoneNamed(zoneID), status);
}

ZonedDateFormat::~ZonedDateFormat() = default;

std::string ZonedDateFormat::format(Timestamp instant) const {
    std::lock_guard lock(impl_->mutex);
    icu::UnicodeString text;
    impl_->format->format(static_cast<UDate>(millisSinceEpoch(instant)), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Midnight is the zone's, not UTC's: at UTC+2, 23:30 UTC on the 10th is 01:30 on the 11th, giving
// 22:00 UTC on the 10th.
Timestamp ZonedDateFormat::startOfDay(Timestamp instant) const {
    std::lock_guard lock(impl_->mutex);
    UErrorCode status = U_ZERO_ERROR;
    auto& calendar = *impl_->calendar;
    calendar.setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const UDate start = calendar.getTime(status);
    // An earlier setTime failure is still in status, so one check covers both calls.
    if (U_FAILURE(status))
        return instant;
    return timestampFromMillis(static_cast<std::int64_t>(start));
}

}  // namespace velnor
