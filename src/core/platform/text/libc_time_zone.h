#pragma once

#include <memory>

#include <unicode/simpletz.h>
#include <unicode/tzrule.h>

namespace velnor {

// A zone whose offset at each instant is the C library's local time under the process's TZ
// (localtime_r's tm_gmtoff): for a host zone that no zone table names, a POSIX rule
// ("MST7MDT,M3.2.0,M11.1.0") or a zone file outside the system's zone folder. Wall times that a
// change skips or repeats resolve as ICU resolves them for a zone of its tables.
//
// It derives from SimpleTimeZone only because ICU's calendar finds transitions and resolves
// skipped and repeated wall times for that family of zones alone; every answer of the base class
// is overridden here, none comes from a fixed rule.
class LibcTimeZone final : public icu::SimpleTimeZone {
  public:
    // `standardOffset` and `observesDaylightTime` describe the zone in the C library's own words
    // (-timezone, daylight after tzset); the offsets themselves are asked for at each instant.
    LibcTimeZone(const icu::UnicodeString& id, int32_t standardOffset, bool observesDaylightTime);
    LibcTimeZone(const LibcTimeZone& other);
    LibcTimeZone& operator=(const LibcTimeZone&) = delete;
    ~LibcTimeZone() override;

    bool operator==(const icu::TimeZone& that) const override;
    UBool hasSameRules(const icu::TimeZone& other) const override;
    LibcTimeZone* clone() const override;

    void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                   UErrorCode& status) const override;
    void getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                            UTimeZoneLocalOption duplicatedTimeOpt, int32_t& rawOffset,
                            int32_t& dstOffset, UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t monthLength, UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t monthLength, int32_t prevMonthLength,
                      UErrorCode& status) const override;

    int32_t getRawOffset() const override;
    void setRawOffset(int32_t offsetMillis) override;  // ignored: the C library sets offsets
    int32_t getDSTSavings() const override;
    UBool useDaylightTime() const override;
    UBool inDaylightTime(UDate date, UErrorCode& status) const override;

    // Found by asking the C library along the time line, within two years of `base`.
    UBool getNextTransition(UDate base, UBool inclusive,
                            icu::TimeZoneTransition& result) const override;
    UBool getPreviousTransition(UDate base, UBool inclusive,
                                icu::TimeZoneTransition& result) const override;
    // No rules to hand out: only the offsets the C library gives.
    int32_t countTransitionRules(UErrorCode& status) const override;
    void getTimeZoneRules(const icu::InitialTimeZoneRule*& initial,
                          const icu::TimeZoneRule* trsrules[], int32_t& trscount,
                          UErrorCode& status) const override;

    static UClassID getStaticClassID();
    UClassID getDynamicClassID() const override;

  private:
    int32_t standardOffset_;
    bool observesDaylightTime_;
    std::unique_ptr<icu::InitialTimeZoneRule> initial_;
};

}  // namespace velnor
