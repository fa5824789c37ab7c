/*
 * Reads a timestamp by moving one position through the text, giving up at the first mismatch.
 * parse() tries a copy with its fraction normalized to three digits first, then the text as given.
 * Each attempt goes through parseForm, which validates the local date and time, reads the zone,
 * and subtracts the offset to get the instant.
 */
#include "core/platform/json/postgrest_timestamp.h"

#include <chrono>
#include <cstdint>

namespace velnor {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at `pos`.
bool readNumber(std::string_view text, std::size_t& pos, int count, int& out) {
    // Checking the length first keeps the indexing below in range. On failure neither pos nor out
    // is changed.
    if (text.size() < pos + static_cast<std::size_t>(count))
        return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (!isDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(count);
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// One attempt: the internet date-time, with the fraction required or refused.
std::optional<Timestamp> parseForm(std::string_view text, bool fractionRequired) {
    using namespace std::chrono;
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readNumber(text, pos, 4, year) || !expect(text, pos, '-') ||
        !readNumber(text, pos, 2, month) || !expect(text, pos, '-') ||
        !readNumber(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readNumber(text, pos, 2, hour) || !expect(text, pos, ':') ||
        !readNumber(text, pos, 2, minute) || !expect(text, pos, ':') ||
        !readNumber(text, pos, 2, second))
        return std::nullopt;
    // These need their own check because the duration arithmetic below would accept them: hour 24
    // would roll into the next day. A leap second, :60, is refused too.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const year_month_day date{std::chrono::year(year),
                              std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // Rejects dates the calendar lacks: 2025-02-29 fails, 2024-02-29 passes.
    if (!date.ok())
        return std::nullopt;

    std::int64_t millis = 0;
    const bool hasFraction = pos < text.size() && text[pos] == '.';
    if (hasFraction != fractionRequired)
        return std::nullopt;
    if (hasFraction) {
        ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && isDigit(text[pos])) {
            // Digits past the third are consumed but not counted, so ".123456" gives 123 and the
            // value cannot overflow however long the fraction is.
            if (pos - start < 3)
                millis = millis * 10 + (text[pos] - '0');
            ++pos;
        }
        const std::size_t digits = pos - start;
        if (digits == 0)
            return std::nullopt;
        // Scales a short fraction to milliseconds: ".5" reads as 5, then becomes 500.
        for (std::size_t i = digits; i < 3; ++i)
            millis *= 10;
    }

    int offsetMinutes = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool negative = text[pos] == '-';
        ++pos;
        int offsetHours = 0, offsetMins = 0;
        if (!readNumber(text, pos, 2, offsetHours) || !expect(text, pos, ':') ||
            !readNumber(text, pos, 2, offsetMins) || offsetHours > 23 || offsetMins > 59)
            return std::nullopt;
        offsetMinutes = (offsetHours * 60 + offsetMins) * (negative ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // The zone must end the text; trailing characters, even a space, refuse it.
    if (pos != text.size())
        return std::nullopt;

    const sys_days days{date};
    // The local fields are first placed on the UTC timeline, then the offset is subtracted:
    // 10:15:30+02:00 becomes 08:15:30Z, and a negative offset moves the instant later.
    const auto local = time_point_cast<milliseconds>(days) + hours(hour) + minutes(minute) +
                       seconds(second) + milliseconds(millis);
    return Timestamp(local - minutes(offsetMinutes));
}

}  // namespace

std::optional<std::string> PostgRESTTimestamp::normalizingFraction(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    std::size_t end = dot + 1;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    const std::string_view run = text.substr(dot + 1, end - dot - 1);
    // A dot with no digit after it has nothing to pad, so the caller falls back to the original
    // text.
    if (run.empty())
        return std::nullopt;
    std::string out(text.substr(0, dot + 1));
    std::string digits(run.substr(0, 3));
    // Pads only, as the run was already cut to three: "5" becomes "500". The zone text after the
    // digits is kept unchanged.
    digits.resize(3, '0');
    out += digits;
    out += text.substr(end);
    return out;
}

std::optional<Timestamp> PostgRESTTimestamp::parse(std::string_view text) {
    // Text without a fraction skips this block and is accepted by the last attempt, whose empty
    // result means the text is refused.
    if (const auto normalized = normalizingFraction(text)) {
        if (auto t = parseForm(*normalized, true))
            return t;
        if (auto t = parseForm(*normalized, false))
            return t;
    }
    if (auto t = parseForm(text, true))
        return t;
    return parseForm(text, false);
}

}  // namespace velnor
