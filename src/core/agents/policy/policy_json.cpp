/*
 * Converts dates, UUIDs, string sets and doubles between their C++ types and the JSON form shared
 * by the policy records. The writers leave out the key of an empty optional, and the optional date
 * reader takes a missing key and an explicit null alike as no value. A value that is present but
 * malformed throws a DecodingError naming the key.
 */
#include "core/agents/policy/policy_json.h"

#include <cmath>

#include "core/platform/json/iso8601.h"

namespace velnor::policy_json {

std::string dateText(Timestamp t) {
    return iso8601::formatWithFraction(t);
}

OrderedJson uuidJson(const Uuid& id) {
    return id.uuidString();
}

OrderedJson stringSetJson(const std::set<std::string>& values) {
    OrderedJson out = OrderedJson::array();
    // std::set iterates in ascending order, so equal sets always give the same array, whatever
    // order their values were inserted in.
    for (const auto& value : values)
        out.push_back(value);
    return out;
}

void putOptionalUuid(OrderedJson& j, std::string_view key, const std::optional<Uuid>& value) {
    if (value)
        j[std::string(key)] = value->uuidString();
}

void putOptionalDate(OrderedJson& j, std::string_view key, const std::optional<Timestamp>& value) {
    if (value)
        j[std::string(key)] = dateText(*value);
}

namespace {
Timestamp parseDate(const JsonValue& value, std::string_view key) {
    if (!value.isString())
        throw DecodingError(std::string(key) + ": expected an ISO 8601 date");
    const auto parsed = iso8601::parse(value.stringValue());
    if (!parsed)
        throw DecodingError(std::string(key) + ": not an ISO 8601 date");
    return *parsed;
}
}  // namespace

Timestamp requiredDate(const JsonValue& j, std::string_view key) {
    return parseDate(requiredValue(j, key), key);
}

std::optional<Timestamp> optionalDate(const JsonValue& j, std::string_view key) {
    requireObject(j, key);
    const auto found = j.find(key);
    // Only a missing key or null counts as no date. An empty or badly formed string goes on to
    // parseDate and throws.
    if (!found || found->isNull())
        return std::nullopt;
    return parseDate(*found, key);
}

namespace {
double finite(double value, std::string_view key) {
    if (!std::isfinite(value))
        throw DecodingError(std::string(key) + ": number out of range");
    return value;
}
}  // namespace

double requiredFiniteDouble(const JsonValue& j, std::string_view key) {
    return finite(required<double>(j, key), key);
}

std::optional<double> optionalFiniteDouble(const JsonValue& j, std::string_view key) {
    const auto value = optional<double>(j, key);
    if (value)
        finite(*value, key);
    return value;
}

std::set<std::string> requiredStringSet(const JsonValue& j, std::string_view key) {
    const auto list = required<std::vector<std::string>>(j, key);
    // Building the set merges duplicates silently: ["b", "a", "b"] becomes {"a", "b"}, so writing
    // it back gives a shorter, sorted array.
    return {list.begin(), list.end()};
}

}  // namespace velnor::policy_json

#include <charconv>

namespace velnor::policy_json {
std::string decimalText(double value) {
    char buffer[64];
    // Without a format or precision argument, to_chars writes the shortest text that reads back as
    // the same double, and it ignores the locale. 64 bytes are more than that form needs.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out(buffer, ec == std::errc() ? end : buffer);
    // 4.0 comes out as "4" and becomes "4.0", while "0.5" and "1e+100" already contain one of
    // these characters and stay unchanged.
    if (out.find_first_of(".eEn") == std::string::npos)  // "n": inf and nan
        out += ".0";
    return out;
}
}  // namespace velnor::policy_json
