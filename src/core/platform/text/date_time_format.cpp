/*
 * Writes instants as localized dates through ICU, and distances from now in words. Calls that name
 * a locale and a zone build a formatter, use it once and drop it. Calls without them keep one per
 * thread and style, rebuilt when the default locale's name or the current zone's ID has changed.
 * Both paths end in written(), which gives UTF-8. The relative format keeps its ICU formatter for
 * the object's life and chooses the unit itself. Without a formatter the result is an empty text.
 */
#include "core/platform/text/date_time_format.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/platform/text/current_time_zone.h"

namespace velnor::text {

namespace {

// The caller owns the result. ICU answers an ID it does not know with its unknown zone, which
// keeps GMT, rather than with null.
icu::TimeZone* zoneNamed(std::string_view zoneID) {
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(zoneID.data(), static_cast<int32_t>(zoneID.size()))));
}

std::string written(const icu::DateFormat& formatter, Timestamp at) {
    icu::UnicodeString out;
    // UDate counts milliseconds from the epoch and the tick count goes in unscaled, so Timestamp
    // must tick in milliseconds.
    formatter.format(static_cast<UDate>(at.time_since_epoch().count()), out);
    std::string result;
    out.toUTF8String(result);
    return result;
}

// Takes ownership of both pointers, so callers pass fresh ones straight in.
std::string format(Timestamp at, icu::DateFormat* made, icu::TimeZone* zone) {
    std::unique_ptr<icu::DateFormat> formatter(made);
    if (!formatter) {
        // No formatter is there to adopt the zone, so it is freed here.
        delete zone;
        return {};
    }
    if (zone)
        formatter->adoptTimeZone(zone);
    return written(*formatter, at);
}

icu::DateFormat* dateTimeFormat(const icu::Locale& locale) {
    return icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                   icu::DateFormat::kShort, locale);
}

icu::DateFormat* dateFormat(const icu::Locale& locale) {
    return icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale);
}

icu::DateFormat* shortDateTimeFormat(const icu::Locale& locale) {
    return icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort,
                                                   locale);
}

// A formatter in the default locale and time zone, kept by its caller: building one costs far more
// than a format, and a list formats a date per row. Made again when the default locale or time
// zone has changed since.
struct DefaultFormatter {
    std::string locale;
    icu::UnicodeString zone;
    std::unique_ptr<icu::DateFormat> formatter;
};

// Each style needs its own `kept`: only locale and zone are compared, so a shared one would hand
// back another style's formatter.
std::string formatInDefaults(Timestamp at, DefaultFormatter& kept,
                             icu::DateFormat* (*make)(const icu::Locale&)) {
    const icu::Locale& locale = icu::Locale::getDefault();
    icu::UnicodeString zone;
    createCurrentTimeZone()->getID(zone);  // made current before the formatter takes it
    if (!kept.formatter || kept.locale != locale.getName() || kept.zone != zone) {
        kept.formatter.reset(make(locale));
        kept.locale = locale.getName();
        kept.zone = zone;
    }
    return kept.formatter ? written(*kept.formatter, at) : std::string();
}

}  // namespace

std::string abbreviatedDateTime(Timestamp at) {
    thread_local DefaultFormatter kept;  // a formatter is not safe to share while it formats
    return formatInDefaults(at, kept, dateTimeFormat);
}

std::string abbreviatedDateTime(Timestamp at, std::string_view locale, std::string_view zoneID) {
    return format(at, dateTimeFormat(icu::Locale(std::string(locale).c_str())), zoneNamed(zoneID));
}

std::string shortDateTime(Timestamp at) {
    thread_local DefaultFormatter kept;  // a formatter is not safe to share while it formats
    return formatInDefaults(at, kept, shortDateTimeFormat);
}

std::string shortDateTime(Timestamp at, std::string_view locale, std::string_view zoneID) {
    return format(at, shortDateTimeFormat(icu::Locale(std::string(locale).c_str())),
                  zoneNamed(zoneID));
}

std::string abbreviatedDate(Timestamp at) {
    thread_local DefaultFormatter kept;  // a formatter is not safe to share while it formats
    return formatInDefaults(at, kept, dateFormat);
}

std::string abbreviatedDate(Timestamp at, std::string_view locale, std::string_view zoneID) {
    return format(at, dateFormat(icu::Locale(std::string(locale).c_str())), zoneNamed(zoneID));
}

struct RelativeTimeFormat::Impl {
    std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
};

namespace {

std::unique_ptr<icu::RelativeDateTimeFormatter> relativeFormatter(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(
        locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    return formatter;
}

}  // namespace

RelativeTimeFormat::RelativeTimeFormat()
    : impl_(std::make_unique<Impl>(Impl{relativeFormatter(icu::Locale::getDefault())})) {}

RelativeTimeFormat::RelativeTimeFormat(std::string_view locale)
    : impl_(std::make_unique<Impl>(
          Impl{relativeFormatter(icu::Locale(std::string(locale).c_str()))})) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
RelativeTimeFormat::~RelativeTimeFormat() = default;

std::string RelativeTimeFormat::format(Timestamp at, Timestamp now) const {
    if (!impl_->formatter)
        return {};
    // Negative for the past, positive for the future; truncation keeps the sign, which ICU needs
    // to word the direction.
    const double seconds =
        std::chrono::duration<double>(at.time_since_epoch() - now.time_since_epoch()).count();
    const double distance = std::fabs(seconds);
    // The largest unit that fits at least once, counted in whole units toward zero.
    struct Step {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Largest first, since the loop stops at the first unit that fits. Years and months are fixed
    // at 365 and 30 days, so 364 days count as 12 months and 29 days as 4 weeks.
    constexpr Step steps[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
        {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
        {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
    };
    double amount = std::trunc(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& step : steps) {
        if (distance >= step.seconds) {
            // For 90 minutes ago, seconds is -5400: the hour fits and -1.5 truncates to -1. Days
            // are spans of 86400 seconds, not calendar dates, so 23 hours back stays in hours even
            // across midnight.
            amount = std::trunc(seconds / step.seconds);
            unit = step.unit;
            break;
        }
    }
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    // Half a second ago truncates to -0.0, which equals 0 but carries a sign; passing 0.0 makes
    // both sides of now read alike.
    impl_->formatter->format(amount == 0 ? 0.0 : amount, unit, out, status);
    if (U_FAILURE(status))
        return {};
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace velnor::text
