#pragma once

// Field readers shared by the tenancy wire records.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/json/json_support.h"

namespace velnor::tenancy_detail {

// A failure at `key`, in the "path: message" form of the JSON layer.
inline DecodingError errorAt(std::string_view key, std::string_view message) {
    return DecodingError(std::string(key) + ": " + std::string(message));
}

// The two kinds of failure the team-access records name apart from the JSON layer's own (a value
// of the wrong type, another missing key): a value that breaks one of their rules, and the one key
// whose absence they report themselves.
class DataCorruptedError : public DecodingError {
  public:
    using DecodingError::DecodingError;
};
class KeyNotFoundError : public DecodingError {
  public:
    using DecodingError::DecodingError;
};

inline DataCorruptedError corruptedAt(std::string_view key, std::string_view message) {
    return DataCorruptedError(std::string(key) + ": " + std::string(message));
}

// A record, list or enumeration read at `key` by its own decoder. Unlike `required`, a failure
// inside keeps its kind; only the path grows.
template <typename T>
T decodedAt(const Json& value, std::string_view key) {
    try {
        return value.get<T>();
    } catch (const DataCorruptedError& e) {
        throw DataCorruptedError(std::string(key) + ": " + e.detail());
    } catch (const KeyNotFoundError& e) {
        throw KeyNotFoundError(std::string(key) + ": " + e.detail());
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(std::string(key) + ": " + e.what());
    }
}

template <typename T>
T requiredRecord(const Json& j, std::string_view key) {
    return decodedAt<T>(requiredValue(j, key), key);
}

template <typename T>
std::optional<T> optionalRecord(const Json& j, std::string_view key) {
    if (!j.is_object())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    return decodedAt<T>(*it, key);
}

// A signed 64-bit integer. The JSON layer would wrap an unsigned value above the signed range
// into a negative one; such a value is refused instead.
inline std::int64_t int64Value(const Json& value, std::string_view key) {
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw errorAt(key, "integer out of range");
    if (!value.is_number_integer())
        throw errorAt(key, "expected an integer");
    return value.get<std::int64_t>();
}

inline std::int64_t requiredInt64(const Json& j, std::string_view key) {
    return int64Value(requiredValue(j, key), key);
}

inline std::optional<std::int64_t> optionalInt64(const Json& j, std::string_view key) {
    if (!j.is_object())
        throw errorAt(key, "enclosing value is not an object");
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    return int64Value(*it, key);
}

// A version field of the wire contract, which counts from 1.
inline std::int64_t requiredVersion(const Json& j, std::string_view key, std::string_view message) {
    const auto value = requiredInt64(j, key);
    if (value < 1)
        throw errorAt(key, message);
    return value;
}

}  // namespace velnor::tenancy_detail
