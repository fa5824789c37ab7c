#pragma once

// Strict JSON decoding helpers shared by every wire and stored record.
//
// Conventions: a required field fails the record when missing, null or mistyped; an optional field
// is read only when present and not null (a mistyped value still fails) and written only when it
// holds a value; enumerations travel as their case name and any other string fails.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/foundation/enum_names.h"
#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"

namespace velnor {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

class DecodingError : public Error {
  public:
    explicit DecodingError(std::string detail)
        : Error("decodingFailed", "The data could not be read."), detail_(std::move(detail)) {}
    // Where and why decoding failed, for logs and tests; never shown to users.
    const std::string& detail() const noexcept { return detail_; }

  private:
    std::string detail_;
};

// ---- fields -----------------------------------------------------------------------------------

namespace json_detail {
template <typename T>
T convert(const Json& value, std::string_view key) {
    try {
        if constexpr (std::is_same_v<T, bool>) {
            if (!value.is_boolean())
                throw DecodingError("expected a boolean");
        } else if constexpr (std::is_integral_v<T>) {
            if (!value.is_number_integer())
                throw DecodingError("expected an integer");
            // get<T>() would wrap or truncate a number outside T into another value.
            const bool fits = value.is_number_unsigned()
                                  ? std::in_range<T>(value.get<std::uint64_t>())
                                  : std::in_range<T>(value.get<std::int64_t>());
            if (!fits)
                throw DecodingError("integer out of range");
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!value.is_number())
                throw DecodingError("expected a number");
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!value.is_string())
                throw DecodingError("expected a string");
        }
        return value.get<T>();
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(std::string(key) + ": " + e.what());
    }
}
}  // namespace json_detail

inline const Json& requireObject(const Json& j, std::string_view what = "record") {
    if (!j.is_object())
        throw DecodingError(std::string(what) + ": expected an object");
    return j;
}

// The value at `key`, which must be present and not null.
inline const Json& requiredValue(const Json& j, std::string_view key) {
    if (!j.is_object())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        throw DecodingError(std::string(key) + ": missing");
    return *it;
}

template <typename T>
T required(const Json& j, std::string_view key) {
    return json_detail::convert<T>(requiredValue(j, key), key);
}

template <typename T>
std::optional<T> optional(const Json& j, std::string_view key) {
    if (!j.is_object())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    return json_detail::convert<T>(*it, key);
}

// A list of this system's values read from a document: a value of another shape is a
// DecodingError, like a bad element, and never the library's own type error. Argument-dependent
// lookup picks it for every std::vector of a type in this namespace.
template <typename T>
void from_json(const Json& j, std::vector<T>& out) {
    if (!j.is_array())
        throw DecodingError("expected an array");
    out.clear();
    out.reserve(j.size());
    for (const Json& element : j) {
        try {
            out.push_back(element.get<T>());
        } catch (const nlohmann::json::exception& e) {
            throw DecodingError(e.what());
        }
    }
}

template <typename J, typename T>
void putOptional(J& j, std::string_view key, const std::optional<T>& value) {
    if (value)
        j[std::string(key)] = *value;
}

// ---- dates ------------------------------------------------------------------------------------

// Milliseconds since 1970-01-01T00:00:00Z as a JSON number (integral or not), within the years
// ISO 8601 text can hold (0000-9999), so that every date read can be written in either form.
Timestamp timestampFromMillisJson(const Json& value);
Timestamp timestampFromWritableMillis(std::int64_t millis);
Timestamp timestampFromWritableMillis(double millis);
Json millisJson(Timestamp t);
Timestamp requiredMillisDate(const Json& j, std::string_view key);
std::optional<Timestamp> optionalMillisDate(const Json& j, std::string_view key);

// ISO 8601 / RFC 3339 text, with or without fractional seconds, "Z" or a numeric offset.
Timestamp requiredIsoDate(const Json& j, std::string_view key);
std::optional<Timestamp> optionalIsoDate(const Json& j, std::string_view key);

// Deepest nesting of arrays and objects that any reader accepts.
inline constexpr int kMaxJsonDepth = 512;

// Parses a whole JSON document; malformed text (bytes after the document, a NUL byte included,
// or nesting deeper than kMaxJsonDepth) is a DecodingError.
Json parseJson(std::string_view text);

}  // namespace velnor

// Strict JSON conversion for every enumeration that declares `enumNames`, in whatever namespace,
// unless it declares that it has no coded form.
template <typename E>
requires velnor::CodedEnum<E>
struct nlohmann::adl_serializer<E, void> {
    template <typename BasicJson>
    static void to_json(BasicJson& j, E value) {
        j = std::string(velnor::enumName(value));
    }
    template <typename BasicJson>
    static void from_json(const BasicJson& j, E& value) {
        if (!j.is_string())
            throw velnor::DecodingError("expected an enumeration name");
        const auto& text = j.template get_ref<const std::string&>();
        auto parsed = velnor::enumFromName<E>(text);
        if (!parsed)
            throw velnor::DecodingError("unknown enumeration case '" + text + "'");
        value = *parsed;
    }
};
