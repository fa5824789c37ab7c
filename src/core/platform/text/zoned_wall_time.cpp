/*
 * Finds the start of a calendar day near an instant, and an hour and minute within a day, by
 * editing the fields of one ICU calendar. The constructor settles the zone and the daylight-saving
 * choices once. After that both calculations overwrite the shared calendar even though they are
 * const, so each holds the mutex from its first field change to its result. The value from
 * startOfDay is the day that at expects.
 */
#include "core/platform/text/zoned_wall_time.h"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/platform/text/current_time_zone.h"

namespace velnor {

struct ZonedWallTime::Impl {
    std::mutex mutex;  // an icu::Calendar keeps its fields between calls
    std::unique_ptr<icu::GregorianCalendar> calendar;
    std::string zoneID;
};

namespace {

// The finite check comes before the cast because converting NaN or infinity to an integer is
// undefined.
std::optional<Timestamp> toTimestamp(UDate date, UErrorCode status) {
    if (U_FAILURE(status) || !std::isfinite(date))
        return std::nullopt;
    return timestampFromMillis(static_cast<std::int64_t>(date));
}

}  // namespace

ZonedWallTime::ZonedWallTime(std::string_view zoneID) : impl_(new Impl) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(zoneID.data(), static_cast<int32_t>(zoneID.size())))));
    // ICU answers an unrecognised ID with its unknown zone, not null, so both are tested.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        zone = createCurrentTimeZone();
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone, hence release().
    impl_->calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        impl_->calendar =
            std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    }
    impl_->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    impl_->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // Read back from the calendar, so the stored ID names the zone in effect after any fallback.
    icu::UnicodeString id;
    impl_->calendar->getTimeZone().getID(id);
    id.toUTF8String(impl_->zoneID);
}

ZonedWallTime::~ZonedWallTime() {
    delete impl_;
}

const std::string& ZonedWallTime::zoneID() const {
    return impl_->zoneID;
}

std::optional<Timestamp> ZonedWallTime::startOfDay(Timestamp reference, std::int64_t days) const {
    // Keeps the later narrowing to int32_t from changing the value.
    if (days < std::numeric_limits<int32_t>::min() || days > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    std::lock_guard lock(impl_->mutex);
    auto& calendar = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<UDate>(millisSinceEpoch(reference)), status);
    const int32_t year = calendar.get(UCAL_EXTENDED_YEAR, status);
    const int32_t dayOfYear = calendar.get(UCAL_DAY_OF_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Clearing drops the time of day, leaving midnight. For 2024-02-29 15:30 the year and day 60
    // are put back, and `days` = 1 then gives 1 March 00:00.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, year);
    calendar.set(UCAL_DAY_OF_YEAR, dayOfYear);
    calendar.add(UCAL_DATE, static_cast<int32_t>(days), status);
    return toTimestamp(calendar.getTime(status), status);
}

Timestamp ZonedWallTime::at(Timestamp dayStart, int hour, int minute) const {
    std::lock_guard lock(impl_->mutex);
    auto& calendar = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<UDate>(millisSinceEpoch(dayStart)), status);
    // If clocks jump from 02:00 to 03:00, asking for 02:30 gives 03:00.
    calendar.set(UCAL_HOUR_OF_DAY, hour);
    calendar.set(UCAL_MINUTE, minute);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    return toTimestamp(calendar.getTime(status), status).value_or(dayStart);
}

}  // namespace velnor
