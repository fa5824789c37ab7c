/*
 * Reads a whole text as one decimal number or returns nothing: blanks, trailing characters and
 * values out of range are refused, and a single leading plus or minus is allowed.
 */
#include "core/platform/text/decimal.h"

#include <charconv>

namespace velnor::text {

std::optional<std::int64_t> parseStrictInteger(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    std::string_view digits = text;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    // Accumulate negatively so that the most negative value still fits.
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_sub_overflow(value, c - '0', &value))
            return std::nullopt;
    }
    if (!negative) {
        // Without a minus, only 9223372036854775808 ends at INT64_MIN, and negating that would
        // overflow.
        if (value == INT64_MIN)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<double> parseStrictDouble(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::string_view body = text;
    if (body.front() == '+')
        body.remove_prefix(1);  // from_chars refuses a leading plus
    // With its plus removed, "+-1" would pass as -1, so a second sign is refused here.
    if (body.empty() || (text.front() == '+' && (body.front() == '+' || body.front() == '-')))
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // "1.5x" parses as 1.5 with ptr left at the x, so success also requires reaching the end.
    if (ec != std::errc() || ptr != body.data() + body.size())
        return std::nullopt;
    return value;
}

}  // namespace velnor::text
