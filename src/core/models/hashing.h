#pragma once

// Hashing of value records: a record feeds its fields, in declaration order, into a `Hasher`
// from its `hashValue()`, and `std::hash` picks that up, so records work as keys of unordered
// containers and equal records hash equally.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/foundation/boxed_optional.h"
#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

template <typename T>
concept SelfHashing = requires(const T& value) {
    { value.hashValue() } -> std::convertible_to<std::size_t>;
};

class Hasher {
  public:
    template <typename T>
    Hasher& combine(const T& value) {
        if constexpr (SelfHashing<T>) {
            mix(value.hashValue());
        } else if constexpr (NamedEnum<T>) {
            // By raw value, as stored.
            mix(std::hash<std::string_view>{}(enumName(value)));
        } else if constexpr (std::is_same_v<T, Timestamp>) {
            mix(std::hash<std::int64_t>{}(millisSinceEpoch(value)));
        } else if constexpr (std::is_same_v<T, double>) {
            // +0.0 and -0.0 compare equal, so they must hash equally.
            mix(value == 0.0 ? 0u : std::hash<double>{}(value));
        } else {
            mix(std::hash<T>{}(value));
        }
        return *this;
    }

    template <typename T>
    Hasher& combine(const std::optional<T>& value) {
        mix(value ? 1u : 0u);
        if (value)
            combine(*value);
        return *this;
    }

    template <typename T>
    Hasher& combine(const BoxedOptional<T>& value) {
        mix(value ? 1u : 0u);
        if (value)
            combine(*value);
        return *this;
    }

    template <typename T>
    Hasher& combine(const std::vector<T>& values) {
        mix(values.size());
        for (const auto& v : values)
            combine(v);
        return *this;
    }

    std::size_t value() const { return state_; }

  private:
    void mix(std::size_t h) {
        // boost::hash_combine's mixing step, widened for 64 bits.
        state_ ^= h + 0x9e3779b97f4a7c15ULL + (state_ << 12) + (state_ >> 4);
    }

    std::size_t state_ = 0;
};

}  // namespace velnor

template <typename T>
requires velnor::SelfHashing<T>
struct std::hash<T> {
    std::size_t operator()(const T& value) const noexcept { return value.hashValue(); }
};
