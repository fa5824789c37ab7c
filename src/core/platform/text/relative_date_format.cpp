/*
 * Turns the gap between two instants into a localized phrase in two steps: the gap is first
 * reduced to a unit, a signed whole count and a side, then ICU words that triple. Each formatter
 * keeps the texts it has made, and equal distances share one entry. The table is filled from const
 * methods without a lock, so one formatter must not be used by two threads at once.
 */
#include "core/platform/text/relative_date_format.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <unordered_map>

namespace velnor {

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kWeek = 7 * kDay;
// Months and years are fixed lengths, not calendar ones: 29 days is still 4 weeks, and 364 days is
// 12 months.
constexpr std::int64_t kMonth = 30 * kDay;
constexpr std::int64_t kYear = 365 * kDay;

URelativeDateTimeUnit icuUnit(RelativeDateFormat::Unit unit) {
    using U = RelativeDateFormat::Unit;
    switch (unit) {
        case U::second:
            return UDAT_REL_UNIT_SECOND;
        case U::minute:
            return UDAT_REL_UNIT_MINUTE;
        case U::hour:
            return UDAT_REL_UNIT_HOUR;
        case U::day:
            return UDAT_REL_UNIT_DAY;
        case U::week:
            return UDAT_REL_UNIT_WEEK;
        case U::month:
            return UDAT_REL_UNIT_MONTH;
        case U::year:
            return UDAT_REL_UNIT_YEAR;
    }
    return UDAT_REL_UNIT_SECOND;
}

}  // namespace

struct RelativeDateFormat::Impl {
    std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    // Texts by unit and count: a list's distances repeat.
    mutable std::unordered_map<std::int64_t, std::string> texts;
};

// The size of the gap picks the unit and the signed gap gives the count. An instant 90 minutes
// back is -5400 seconds: at least an hour and under a day, so -5400 / 3600 gives -1 hour.
RelativeDateFormat::Distance RelativeDateFormat::distance(Timestamp at, Timestamp now) {
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(at - now).count();
    const std::int64_t magnitude = std::llabs(seconds);
    const bool past = at <= now;
    const auto in = [&](Unit unit, std::int64_t size) {
        return Distance{unit, seconds / size, past};  // truncates toward zero: whole units only
    };
    if (magnitude < kMinute)
        return {Unit::second, seconds, past};
    if (magnitude < kHour)
        return in(Unit::minute, kMinute);
    if (magnitude < kDay)
        return in(Unit::hour, kHour);
    if (magnitude < kWeek)
        return in(Unit::day, kDay);
    if (magnitude < kMonth)
        return in(Unit::week, kWeek);
    if (magnitude < kYear)
        return in(Unit::month, kMonth);
    return in(Unit::year, kYear);
}

RelativeDateFormat::RelativeDateFormat(std::string_view locale)
    : locale_(locale), impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->formatter = std::make_unique<icu::RelativeDateTimeFormatter>(
        icu::Locale::createCanonical(locale_.c_str()), status);
    if (U_FAILURE(status)) {
        // ICU calls return at once when handed a failed status, so it has to be cleared before the
        // second try.
        status = U_ZERO_ERROR;
        impl_->formatter =
            std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale::getRoot(), status);
        // A null formatter is a valid state: format() then returns empty text.
        if (U_FAILURE(status))
            impl_->formatter.reset();
    }
}

RelativeDateFormat::~RelativeDateFormat() = default;

std::string RelativeDateFormat::format(Timestamp at, Timestamp now) const {
    return format(distance(at, now));
}

// Five minutes ago has the key (-5 * 8 + 1) * 2 + 1 = -77. An empty text from a failed format is
// remembered like any other.
std::string RelativeDateFormat::format(Distance d) const {
    // Counts stay far below 2^56 (years of milliseconds), so unit, count and side share one key.
    const std::int64_t key = d.key();
    if (const auto known = impl_->texts.find(key); known != impl_->texts.end())
        return known->second;
    std::string text;
    if (impl_->formatter) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString out;
        // ICU reads the side of a zero from its sign: -0.0 is the past.
        const double count = d.count == 0 && d.past ? -0.0 : static_cast<double>(d.count);
        // The numeric style keeps the number in the text: "1 day ago", not "yesterday".
        impl_->formatter->formatNumeric(count, icuUnit(d.unit), out, status);
        if (U_SUCCESS(status))
            out.toUTF8String(text);
    }
    impl_->texts.emplace(key, text);
    return text;
}

const RelativeDateFormat& RelativeDateFormat::current() {
    static std::unique_ptr<RelativeDateFormat> shared;
    const char* name = icu::Locale::getDefault().getName();
    // A rebuild destroys the previous formatter, so a reference from an earlier call must not be
    // kept across a change of the default locale.
    if (!shared || shared->locale() != name)
        shared = std::make_unique<RelativeDateFormat>(name);
    return *shared;
}

}  // namespace velnor
