#include "core/platform/json/json_support.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/platform/json/iso8601.h"

namespace velnor {

Timestamp timestampFromMillisJson(const Json& value) {
    // An unsigned value above the signed range would wrap into a date long before 1970.
    if (value.is_number_unsigned() && !std::in_range<std::int64_t>(value.get<std::uint64_t>()))
        throw DecodingError("date out of range");
    if (value.is_number_integer())
        return timestampFromMillis(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // Beyond ±2^53 ms (some 285,000 years) a double no longer names a millisecond.
        if (!std::isfinite(v) || std::fabs(v) > 9007199254740992.0)
            throw DecodingError("date out of range");
        return timestampFromMillis(static_cast<std::int64_t>(std::llround(v)));
    }
    throw DecodingError("expected milliseconds since 1970");
}

Json millisJson(Timestamp t) {
    return millisSinceEpoch(t);
}

Timestamp requiredMillisDate(const Json& j, std::string_view key) {
    try {
        return timestampFromMillisJson(requiredValue(j, key));
    } catch (const DecodingError& e) {
        if (e.detail().rfind(std::string(key) + ":", 0) == 0)
            throw;
        throw DecodingError(std::string(key) + ": " + e.detail());
    }
}

std::optional<Timestamp> optionalMillisDate(const Json& j, std::string_view key) {
    if (!j.is_object())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    try {
        return timestampFromMillisJson(*it);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    }
}

Timestamp requiredIsoDate(const Json& j, std::string_view key) {
    const auto text = required<std::string>(j, key);
    auto parsed = iso8601::parse(text);
    if (!parsed)
        throw DecodingError(std::string(key) + ": malformed date");
    return *parsed;
}

std::optional<Timestamp> optionalIsoDate(const Json& j, std::string_view key) {
    auto text = optional<std::string>(j, key);
    if (!text)
        return std::nullopt;
    auto parsed = iso8601::parse(*text);
    if (!parsed)
        throw DecodingError(std::string(key) + ": malformed date");
    return parsed;
}

Json parseJson(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw DecodingError(std::string("malformed JSON at byte ") + std::to_string(e.byte));
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1E400") is out_of_range, not a parse_error.
        throw DecodingError(std::string("unreadable JSON: ") + e.what());
    }
}

}  // namespace velnor
