#include "core/platform/text/gregorian_calendar.h"

#include <cmath>
#include <mutex>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace velnor {

struct GregorianCalendar::Impl {
    std::mutex mutex;  // an icu::Calendar keeps its fields between calls
    std::unique_ptr<icu::GregorianCalendar> calendar;
    std::string zoneID;
};

namespace {

std::shared_ptr<GregorianCalendar::Impl> makeImpl(icu::TimeZone* zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, status);  // adopts the zone
    if (U_FAILURE(status))
        return nullptr;
    auto impl = std::make_shared<GregorianCalendar::Impl>();
    icu::UnicodeString id;
    calendar->getTimeZone().getID(id);
    id.toUTF8String(impl->zoneID);
    impl->calendar = std::move(calendar);
    return impl;
}

}  // namespace

GregorianCalendar GregorianCalendar::current() {
    auto impl = makeImpl(icu::TimeZone::createDefault());
    if (!impl)
        impl = makeImpl(icu::TimeZone::getGMT()->clone());
    return GregorianCalendar(std::move(impl));
}

std::optional<GregorianCalendar> GregorianCalendar::inZone(std::string_view zoneID) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(zoneID.data(), static_cast<int32_t>(zoneID.size())))));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    auto impl = makeImpl(zone.release());
    if (!impl)
        return std::nullopt;
    return GregorianCalendar(std::move(impl));
}

const std::string& GregorianCalendar::zoneID() const {
    return impl_->zoneID;
}

int GregorianCalendar::hourOfDay(Timestamp instant) const {
    std::lock_guard lock(impl_->mutex);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    const int hour = impl_->calendar->get(UCAL_HOUR_OF_DAY, status);
    return U_FAILURE(status) ? 0 : hour;
}

std::optional<Timestamp> GregorianCalendar::addingDays(Timestamp instant, int days) const {
    std::lock_guard lock(impl_->mutex);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    impl_->calendar->add(UCAL_DATE, days, status);
    const UDate result = impl_->calendar->getTime(status);
    if (U_FAILURE(status) || !std::isfinite(result))
        return std::nullopt;
    return timestampFromMillis(static_cast<std::int64_t>(result));
}

std::optional<Timestamp> GregorianCalendar::atTimeOfDay(Timestamp instant, int hour,
                                                        int minute) const {
    std::lock_guard lock(impl_->mutex);
    auto& calendar = *impl_->calendar;
    const auto skipped = calendar.getSkippedWallTimeOption();
    const auto repeated = calendar.getRepeatedWallTimeOption();
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    calendar.set(UCAL_HOUR_OF_DAY, hour);
    calendar.set(UCAL_MINUTE, minute);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const UDate result = calendar.getTime(status);
    calendar.setSkippedWallTimeOption(skipped);
    calendar.setRepeatedWallTimeOption(repeated);
    if (U_FAILURE(status) || !std::isfinite(result))
        return std::nullopt;
    return timestampFromMillis(static_cast<std::int64_t>(result));
}

}  // namespace velnor
