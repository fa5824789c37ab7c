#include "core/platform/json/json_support.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/platform/json/iso8601.h"

namespace velnor {

Timestamp timestampFromWritableMillis(std::int64_t millis) {
    if (millis < iso8601::kEarliestMillis || millis > iso8601::kLatestMillis)
        throw DecodingError("date out of range");
    return timestampFromMillis(millis);
}

Timestamp timestampFromWritableMillis(double millis) {
    // Checked as a double: converting one outside the 64-bit range would be undefined.
    if (!(millis >= static_cast<double>(iso8601::kEarliestMillis) &&
          millis <= static_cast<double>(iso8601::kLatestMillis)))
        throw DecodingError("date out of range");
    return timestampFromWritableMillis(static_cast<std::int64_t>(std::llround(millis)));
}

Timestamp timestampFromMillisJson(const Json& value) {
    // An unsigned value above the signed range would wrap into a date long before 1970.
    if (value.is_number_unsigned() && !std::in_range<std::int64_t>(value.get<std::uint64_t>()))
        throw DecodingError("date out of range");
    if (value.is_number_integer())
        return timestampFromWritableMillis(value.get<std::int64_t>());
    if (value.is_number_float())
        return timestampFromWritableMillis(value.get<double>());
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

namespace {
// Whether arrays and objects nest no deeper than `limit`. Exact for valid JSON; on anything else
// the parser fails regardless.
bool nestsWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}
}  // namespace

Json parseJson(std::string_view text) {
    // The parser takes a NUL byte for the end of the text and would ignore what follows it; no
    // JSON text holds one.
    if (text.find('\0') != std::string_view::npos)
        throw DecodingError("malformed JSON: NUL byte");
    // Copying, comparing and writing a value recurse once per level.
    if (!nestsWithin(text, kMaxJsonDepth))
        throw DecodingError("malformed JSON: nesting too deep");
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
