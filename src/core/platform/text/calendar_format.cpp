#include "core/platform/text/calendar_format.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/platform/text/current_time_zone.h"

namespace velnor {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The zone an ID names, and whether a zone table knows the ID. The process's current zone may
// carry an ID no table knows (TZ naming a POSIX rule, "MST7MDT,M3.2.0,M11.1.0", or a zone file
// outside the system's zone folder): a calendar in that zone hands it out, and its wall-clock
// times must be written on the same clock, not on UTC's. Any other unknown ID is UTC.
std::pair<std::unique_ptr<icu::TimeZone>, bool> zoneNamed(std::string_view zoneID) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(zoneID)));
    if (zone && *zone != icu::TimeZone::getUnknown())
        return {std::move(zone), true};
    std::unique_ptr<icu::TimeZone> current = createCurrentTimeZone();
    icu::UnicodeString currentID;
    if (current->getID(currentID) == unicode(zoneID))
        return {std::move(current), false};
    return {std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone()), false};
}

struct Kept {
    std::string pattern;
    std::string locale;
    std::string zone;
    std::unique_ptr<icu::SimpleDateFormat> format;
    // A zone no table knows stands for the current zone or UTC, which the process may change
    // under the same ID: such a zone is looked up again at each use.
    bool tableZone = false;
    std::uint64_t lastUse = 0;
};

struct KeptFormatters {
    std::vector<Kept> kept;  // at most kKeptFormatterLimit; a scan beats a map at this size
    std::uint64_t uses = 0;
};

KeptFormatters& keptFormatters() {
    thread_local KeptFormatters formatters;
    return formatters;
}

// Making an ICU formatter (its symbols, its number formatter) costs some 30 us, writing a text
// with one about 1 us, and a month of labels writes hundreds: formatters per pattern, locale and
// zone are kept for the thread (ICU formatters are not to be shared between threads), up to a
// bound, the least recently used one making way. Writing sets the formatter's calendar afresh, so
// no text depends on the one written before it.
icu::SimpleDateFormat* formatter(std::string_view pattern, std::string_view locale,
                                 std::string_view zoneID) {
    auto& formatters = keptFormatters();
    const std::uint64_t use = ++formatters.uses;
    for (auto& kept : formatters.kept) {
        if (kept.pattern != pattern || kept.zone != zoneID || kept.locale != locale)
            continue;
        kept.lastUse = use;
        if (!kept.tableZone)
            kept.format->adoptTimeZone(zoneNamed(zoneID).first.release());
        return kept.format.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(
        unicode(pattern), icu::Locale(std::string(locale).c_str()), status);
    if (U_FAILURE(status))
        return nullptr;
    auto [zone, known] = zoneNamed(zoneID);
    made->adoptTimeZone(zone.release());
    Kept entry{std::string(pattern),
               std::string(locale),
               std::string(zoneID),
               std::move(made),
               known,
               use};
    auto& kept = formatters.kept;
    if (kept.size() < CalendarFormat::kKeptFormatterLimit)
        return kept.emplace_back(std::move(entry)).format.get();
    auto& oldest = *std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return a.lastUse < b.lastUse;
    });
    oldest = std::move(entry);
    return oldest.format.get();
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

std::size_t CalendarFormat::keptFormatterCount() {
    return keptFormatters().kept.size();
}

std::string CalendarFormat::defaultLocale() {
    return icu::Locale::getDefault().getName();
}

}  // namespace velnor
