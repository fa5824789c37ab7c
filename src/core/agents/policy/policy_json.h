#pragma once

// The one JSON form of the agent contract records: field names as keys in declaration order,
// absent optionals left out, UUIDs in upper-case canonical text, dates as ISO 8601 UTC with
// milliseconds, sets as arrays in ascending order. Reading is strict and goes through the
// platform document reader; a mistyped or missing field is a DecodingError.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor::policy_json {

std::string dateText(Timestamp t);
OrderedJson uuidJson(const Uuid& id);
OrderedJson stringSetJson(const std::set<std::string>& values);

template <typename T>
void putOptional(OrderedJson& j, std::string_view key, const std::optional<T>& value) {
    if (value)
        j[std::string(key)] = *value;
}
void putOptionalUuid(OrderedJson& j, std::string_view key, const std::optional<Uuid>& value);
void putOptionalDate(OrderedJson& j, std::string_view key, const std::optional<Timestamp>& value);

Timestamp requiredDate(const JsonValue& j, std::string_view key);
std::optional<Timestamp> optionalDate(const JsonValue& j, std::string_view key);
std::set<std::string> requiredStringSet(const JsonValue& j, std::string_view key);
// A number that does not fit a double (such as 1e400) has no JSON form to be written back in,
// so it is refused when read.
double requiredFiniteDouble(const JsonValue& j, std::string_view key);
std::optional<double> optionalFiniteDouble(const JsonValue& j, std::string_view key);

// Parses `text` and decodes its root with the record's own reader.
template <typename T>
T decodeDocument(std::string_view text) {
    const JsonDocument document = JsonDocument::parse(text);
    T out{};
    decodeJsonValue(document.root(), out);
    return out;
}

}  // namespace velnor::policy_json

namespace velnor::policy_json {
// The shortest decimal text that reads back as the same double, with at least one digit after
// the point ("4.0", "0.5", "1e+100" stays as is).
std::string decimalText(double value);
}  // namespace velnor::policy_json
