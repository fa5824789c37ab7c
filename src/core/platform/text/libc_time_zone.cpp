#include "core/platform/text/libc_time_zone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <typeinfo>

#include <unicode/tztrans.h>

namespace velnor {

namespace {

constexpr int32_t kHour = 60 * 60 * 1000;
constexpr double kDay = 24.0 * kHour;
// Transitions are looked for in steps of six hours (two changes closer together than that would
// be missed; no zone has had any) within two years of where the search starts.
constexpr std::int64_t kStepSeconds = 6 * 60 * 60;
constexpr std::int64_t kHorizonSeconds = 2 * 366 * 24 * 60 * 60;
// Far past any calendar's use, still inside time_t and the C library's years.
constexpr double kLimitSeconds = 1e15;

// The C library's offset from UTC at one second, and whether it calls that daylight time.
struct LocalOffset {
    int32_t total = 0;
    bool daylight = false;
    bool operator==(const LocalOffset&) const = default;
};

LocalOffset offsetAtSecond(std::int64_t second) {
    const auto t = static_cast<std::time_t>(second);
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return {};
    return {static_cast<int32_t>(local.tm_gmtoff) * 1000, local.tm_isdst > 0};
}

std::int64_t secondOf(UDate date) {
    return static_cast<std::int64_t>(
        std::clamp(std::floor(date / 1000), -kLimitSeconds, kLimitSeconds));
}

LocalOffset offsetAt(UDate date) {
    return std::isfinite(date) ? offsetAtSecond(secondOf(date)) : LocalOffset{};
}

// The wall time a change skips or repeats: the offset in force before it ("former") or after it
// ("latter"), or the one of standard or daylight time where the option asks for that and the two
// differ.
LocalOffset chosen(UTimeZoneLocalOption option, LocalOffset before, LocalOffset after) {
    if (before.daylight != after.daylight) {
        if (option == UCAL_TZ_LOCAL_STANDARD_FORMER || option == UCAL_TZ_LOCAL_STANDARD_LATTER)
            return before.daylight ? after : before;
        if (option == UCAL_TZ_LOCAL_DAYLIGHT_FORMER || option == UCAL_TZ_LOCAL_DAYLIGHT_LATTER)
            return before.daylight ? before : after;
    }
    const bool latter = option == UCAL_TZ_LOCAL_LATTER || option == UCAL_TZ_LOCAL_STANDARD_LATTER ||
                        option == UCAL_TZ_LOCAL_DAYLIGHT_LATTER;
    return latter ? after : before;
}

// Days from 1970-01-01 to a proleptic Gregorian date, `month` 1-12.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

LibcTimeZone::LibcTimeZone(const icu::UnicodeString& id, int32_t standardOffset,
                           bool observesDaylightTime)
    : icu::SimpleTimeZone(standardOffset, id),
      standardOffset_(standardOffset),
      observesDaylightTime_(observesDaylightTime),
      initial_(std::make_unique<icu::InitialTimeZoneRule>(id, standardOffset, 0)) {}

LibcTimeZone::LibcTimeZone(const LibcTimeZone& other)
    : icu::SimpleTimeZone(other),
      standardOffset_(other.standardOffset_),
      observesDaylightTime_(other.observesDaylightTime_),
      initial_(other.initial_->clone()) {}

LibcTimeZone::~LibcTimeZone() = default;

bool LibcTimeZone::operator==(const icu::TimeZone& that) const {
    return icu::TimeZone::operator==(that);  // the same class and ID
}

UBool LibcTimeZone::hasSameRules(const icu::TimeZone& other) const {
    return typeid(other) == typeid(*this);  // both ask the one C library of the process
}

LibcTimeZone* LibcTimeZone::clone() const {
    return new LibcTimeZone(*this);
}

namespace {

// ICU wants the offset split into standard and daylight parts; only their sum is the C
// library's. Daylight time is taken as the distance from the zone's standard offset where that
// is a plausible saving, an hour otherwise.
void split(LocalOffset offset, int32_t standardOffset, int32_t& raw, int32_t& dst) {
    dst = 0;
    if (offset.daylight) {
        const int32_t saving = offset.total - standardOffset;
        dst = saving > 0 && saving <= 2 * kHour ? saving : kHour;
    }
    raw = offset.total - dst;
}

}  // namespace

void LibcTimeZone::getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                             UErrorCode& status) const {
    if (U_FAILURE(status))
        return;
    if (local) {
        // As ICU's own zones do: a skipped time on the offset before the change, a repeated one
        // on the offset after it.
        getOffsetFromLocal(date, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER, rawOffset, dstOffset,
                           status);
        return;
    }
    split(offsetAt(date), standardOffset_, rawOffset, dstOffset);
}

void LibcTimeZone::getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                                      UTimeZoneLocalOption duplicatedTimeOpt, int32_t& rawOffset,
                                      int32_t& dstOffset, UErrorCode& status) const {
    if (U_FAILURE(status))
        return;
    // A wall time lies within a day of its instant, so the offsets a day either side are the
    // ones before and after any change near it. An offset fits the wall time when the instant
    // it gives has that offset: both fit where the time repeats, neither where it is skipped.
    const LocalOffset before = offsetAt(date - kDay);
    const LocalOffset after = offsetAt(date + kDay);
    const bool beforeFits = offsetAt(date - before.total) == before;
    const bool afterFits = offsetAt(date - after.total) == after;
    LocalOffset offset = before;
    if (beforeFits != afterFits)
        offset = beforeFits ? before : after;
    else
        offset = chosen(beforeFits ? duplicatedTimeOpt : nonExistingTimeOpt, before, after);
    split(offset, standardOffset_, rawOffset, dstOffset);
}

int32_t LibcTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                                uint8_t /*dayOfWeek*/, int32_t millis, UErrorCode& status) const {
    if (U_FAILURE(status))
        return 0;
    // The date and time are in the zone's standard time (era 0 is BC).
    const std::int64_t gregorianYear = era == 0 ? 1 - static_cast<std::int64_t>(year) : year;
    const double standardWall =
        static_cast<double>(daysFromCivil(gregorianYear, month + 1, day)) * kDay + millis;
    return offsetAt(standardWall - standardOffset_).total;
}

int32_t LibcTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                                uint8_t dayOfWeek, int32_t millis, int32_t /*monthLength*/,
                                UErrorCode& status) const {
    return getOffset(era, year, month, day, dayOfWeek, millis, status);
}

int32_t LibcTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                                uint8_t dayOfWeek, int32_t millis, int32_t /*monthLength*/,
                                int32_t /*prevMonthLength*/, UErrorCode& status) const {
    return getOffset(era, year, month, day, dayOfWeek, millis, status);
}

int32_t LibcTimeZone::getRawOffset() const {
    return standardOffset_;
}

void LibcTimeZone::setRawOffset(int32_t) {}

int32_t LibcTimeZone::getDSTSavings() const {
    return observesDaylightTime_ ? kHour : 0;
}

UBool LibcTimeZone::useDaylightTime() const {
    return observesDaylightTime_;
}

UBool LibcTimeZone::inDaylightTime(UDate date, UErrorCode& status) const {
    return U_SUCCESS(status) && offsetAt(date).daylight;
}

namespace {

void describe(icu::TimeZoneTransition& result, const icu::UnicodeString& id, std::int64_t second,
              int32_t standardOffset) {
    int32_t raw = 0;
    int32_t dst = 0;
    result.setTime(static_cast<UDate>(second) * 1000);
    split(offsetAtSecond(second - 1), standardOffset, raw, dst);
    result.adoptFrom(new icu::InitialTimeZoneRule(id, raw, dst));
    split(offsetAtSecond(second), standardOffset, raw, dst);
    result.adoptTo(new icu::InitialTimeZoneRule(id, raw, dst));
}

}  // namespace

// A transition is the first second whose offset differs from the second before it.
UBool LibcTimeZone::getNextTransition(UDate base, UBool inclusive,
                                      icu::TimeZoneTransition& result) const {
    if (!std::isfinite(base))
        return false;
    const std::int64_t first = inclusive ? -secondOf(-base) : secondOf(base) + 1;
    std::int64_t lo = first - 1;
    const LocalOffset before = offsetAtSecond(lo);
    for (std::int64_t hi = lo + kStepSeconds; hi <= first + kHorizonSeconds;
         lo = hi, hi += kStepSeconds) {
        if (offsetAtSecond(hi) == before)
            continue;
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            (offsetAtSecond(mid) == before ? lo : hi) = mid;
        }
        icu::UnicodeString id;
        describe(result, getID(id), hi, standardOffset_);
        return true;
    }
    return false;
}

UBool LibcTimeZone::getPreviousTransition(UDate base, UBool inclusive,
                                          icu::TimeZoneTransition& result) const {
    if (!std::isfinite(base))
        return false;
    const std::int64_t last = inclusive ? secondOf(base) : -secondOf(-base) - 1;
    std::int64_t hi = last;
    const LocalOffset after = offsetAtSecond(hi);
    for (std::int64_t lo = hi - kStepSeconds; lo >= last - kHorizonSeconds;
         hi = lo, lo -= kStepSeconds) {
        if (offsetAtSecond(lo) == after)
            continue;
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            (offsetAtSecond(mid) == after ? hi : lo) = mid;
        }
        icu::UnicodeString id;
        describe(result, getID(id), hi, standardOffset_);
        return true;
    }
    return false;
}

int32_t LibcTimeZone::countTransitionRules(UErrorCode&) const {
    return 0;
}

void LibcTimeZone::getTimeZoneRules(const icu::InitialTimeZoneRule*& initial,
                                    const icu::TimeZoneRule*[] /*trsrules*/, int32_t& trscount,
                                    UErrorCode& status) const {
    if (U_FAILURE(status))
        return;
    initial = initial_.get();
    trscount = 0;
}

UClassID LibcTimeZone::getStaticClassID() {
    static char classID = 0;
    return &classID;
}

UClassID LibcTimeZone::getDynamicClassID() const {
    return getStaticClassID();
}

}  // namespace velnor
