#pragma once

// Lenient readers of vendor JSON: a missing key or a value of another JSON type counts as absent.
// Vendor objects are read this way everywhere in the provider layer; only the strict record
// decoders of json_support.h fail on a wrong type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velnor::providers {

using Json = nlohmann::json;

// The member `key` of `object` when `object` is a JSON object and holds it; else null.
const Json* member(const Json& object, std::string_view key);
const Json* objectMember(const Json& object, std::string_view key);
const Json* arrayMember(const Json& object, std::string_view key);
// The text member, or null when absent or not text.
const std::string* textMember(const Json& object, std::string_view key);
// A non-empty text member, or null.
const std::string* nonEmptyTextMember(const Json& object, std::string_view key);
// An integral JSON number (also one written with a zero fraction) that fits 64 bits.
std::optional<std::int64_t> integerValue(const Json& value);
std::optional<std::int64_t> integerMember(const Json& object, std::string_view key);
// True when `value` is an array whose elements are all objects.
bool isArrayOfObjects(const Json& value);

// Parses text into a JSON value; nothing when it is not JSON.
std::optional<Json> parseJsonLenient(std::string_view text);
// Parses text that must be a JSON object; nothing otherwise.
std::optional<Json> parseJsonObject(std::string_view text);

// Compact JSON with sorted keys; invalid UTF-8 inside strings is replaced, so this never fails.
std::string compactSortedJson(const Json& value);

// a + b, saturating at the 64-bit range instead of overflowing.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

}  // namespace velnor::providers
