/*
 * Answers calendar questions by driving one mutable ICU calendar per zone, shared by all copies of
 * the object. Shifting methods set the calendar to an instant and let ICU add to it, while the
 * start-of-period methods split an instant with fields() and rebuild it with compose(). Each
 * method that touches the ICU calendar takes the lock itself, and the mutex is not recursive, so
 * the methods built on fields() and compose() must call them without holding it.
 */
#include "core/platform/text/gregorian_calendar.h"

#include <cmath>
#include <mutex>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/platform/text/current_time_zone.h"

namespace velnor {

// Const methods still change the calendar's fields, hence the mutex. The zoneID is written only in
// makeImpl, before the object is shared, so reading it needs no lock.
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
    calendar->setFirstDayOfWeek(UCAL_SUNDAY);
    // With clocks jumping from 02:00 to 03:00, a requested 02:30 becomes 03:00.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // With clocks going back from 03:00 to 02:00, a requested 02:30 is the earlier of the two.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    auto impl = std::make_shared<GregorianCalendar::Impl>();
    icu::UnicodeString id;
    calendar->getTimeZone().getID(id);
    id.toUTF8String(impl->zoneID);
    impl->calendar = std::move(calendar);
    return impl;
}

// Takes the status of the preceding calls: ICU functions do nothing on a status that already
// failed, so one check here covers the whole chain. The finite check comes before the cast because
// converting NaN or infinity to an integer is undefined. The caller must hold the lock.
std::optional<Timestamp> timeOf(icu::Calendar& calendar, UErrorCode status) {
    const UDate result = calendar.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(result))
        return std::nullopt;
    return timestampFromMillis(static_cast<std::int64_t>(result));
}

}  // namespace

bool GregorianCalendar::setCurrentZone(std::string_view zoneID) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(zoneID.data(), static_cast<int32_t>(zoneID.size())))));
    // ICU answers an unknown name with its "unknown" zone, which behaves like GMT, rather than
    // with null, so the comparison is what detects a bad name.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return false;
    // Ownership passes to the callee. Calendars that already exist keep the zone they were built
    // with.
    adoptCurrentTimeZone(zone.release());
    return true;
}

GregorianCalendar GregorianCalendar::current() {
    auto impl = makeImpl(createCurrentTimeZone().release());
    // Falls back to GMT when no calendar can be made for the current zone. The clone is needed
    // because the calendar deletes its zone, while getGMT() returns ICU's own shared object.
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
    // A failed ICU call reads as hour 0, the same value as midnight.
    return U_FAILURE(status) ? 0 : hour;
}

std::optional<Timestamp> GregorianCalendar::addingDays(Timestamp instant, int days) const {
    std::lock_guard lock(impl_->mutex);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    impl_->calendar->add(UCAL_DATE, days, status);
    return timeOf(*impl_->calendar, status);
}

std::optional<Timestamp> GregorianCalendar::atTimeOfDay(Timestamp instant, int hour,
                                                        int minute) const {
    const auto f = fields(instant);
    return compose(f.year, f.month, f.day, hour, minute);
}

GregorianCalendar::Fields GregorianCalendar::fields(Timestamp instant) const {
    std::lock_guard lock(impl_->mutex);
    auto& calendar = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    Fields f;
    // The extended year runs on through zero (1 BC is 0), so no era field is needed; compose()
    // sets the same field, and the two must agree.
    f.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0; compose() takes the 1 off again.
    f.month = calendar.get(UCAL_MONTH, status) + 1;
    f.day = calendar.get(UCAL_DATE, status);
    f.hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    f.minute = calendar.get(UCAL_MINUTE, status);
    f.weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
    // Failure gives all zeros, which no real instant has, since month, day and weekday start at 1.
    return U_FAILURE(status) ? Fields{} : f;
}

std::optional<Timestamp> GregorianCalendar::compose(int year, int month, int day, int hour,
                                                    int minute) const {
    std::lock_guard lock(impl_->mutex);
    auto& calendar = *impl_->calendar;
    // Drops what the previous call left in the shared calendar, so that only the fields set below
    // decide the result.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, year);
    calendar.set(UCAL_MONTH, month - 1);
    calendar.set(UCAL_DATE, day);
    calendar.set(UCAL_HOUR_OF_DAY, hour);
    calendar.set(UCAL_MINUTE, minute);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    return timeOf(calendar, U_ZERO_ERROR);
}

std::optional<Timestamp> GregorianCalendar::startOfDay(Timestamp instant) const {
    const auto f = fields(instant);
    // Where a daylight-saving jump skips midnight, the day starts at the first valid time, such as
    // 01:00.
    return compose(f.year, f.month, f.day, 0, 0);
}

std::optional<Timestamp> GregorianCalendar::startOfMonth(Timestamp instant) const {
    const auto f = fields(instant);
    return compose(f.year, f.month, 1, 0, 0);
}

std::optional<Timestamp> GregorianCalendar::startOfWeek(Timestamp instant) const {
    const auto f = fields(instant);
    // The day may drop below 1 and rolls back into the previous month: Wednesday 1 May 2024 has
    // weekday 4, so the day becomes -2, which is Sunday 28 April.
    return compose(f.year, f.month, f.day - (f.weekday - 1), 0, 0);
}

std::optional<Timestamp> GregorianCalendar::addingWeeks(Timestamp instant, int weeks) const {
    std::lock_guard lock(impl_->mutex);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    impl_->calendar->add(UCAL_WEEK_OF_YEAR, weeks, status);
    return timeOf(*impl_->calendar, status);
}

std::optional<Timestamp> GregorianCalendar::addingMonths(Timestamp instant, int months) const {
    std::lock_guard lock(impl_->mutex);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->setTime(static_cast<UDate>(millisSinceEpoch(instant)), status);
    // ICU pins the day to the target month's length, so steps do not always reverse: 31 January
    // 2024 plus one month is 29 February, and minus one month again is 29 January.
    impl_->calendar->add(UCAL_MONTH, months, status);
    return timeOf(*impl_->calendar, status);
}

bool GregorianCalendar::isSameDay(Timestamp a, Timestamp b) const {
    const auto x = fields(a);
    const auto y = fields(b);
    // Both instants are compared as dates in this zone, so two instants minutes apart can fall on
    // different days.
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

bool GregorianCalendar::isSameMonth(Timestamp a, Timestamp b) const {
    const auto x = fields(a);
    const auto y = fields(b);
    return x.year == y.year && x.month == y.month;
}

}  // namespace velnor
