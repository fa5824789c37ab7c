#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velnor {

// A 128-bit universally unique identifier. New values are random (version 4) from the secure
// generator. Text parses in any case; `uuidString()` is the canonical upper-case form that stored
// documents use, `lowercaseString()` the form of tenancy wire records.
class Uuid {
  public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;  // the nil UUID
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    static Uuid random();
    static std::optional<Uuid> parse(std::string_view text);
    // For literals known to be valid; aborts on a malformed literal.
    static Uuid fromLiteral(std::string_view text);

    std::string uuidString() const;                // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
    std::string lowercaseString() const;           // "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"
    std::string compactHex(bool upperCase) const;  // 32 hex digits, no dashes

    const Bytes& bytes() const { return bytes_; }
    bool isNil() const;

    // The order of the bytes read left to right, as two big-endian words: the defaulted form
    // called memcmp for each comparison, and the sorted ID lists and maps of a large workspace
    // compare IDs tens of thousands of times a frame.
    constexpr std::strong_ordering operator<=>(const Uuid& other) const {
        if (const auto high = word(0) <=> other.word(0); high != 0)
            return high;
        return word(1) <=> other.word(1);
    }
    bool operator==(const Uuid&) const = default;

  private:
    // The first (0) or second (1) eight bytes, the first byte the most significant.
    constexpr std::uint64_t word(std::size_t half) const {
        auto value = std::bit_cast<std::array<std::uint64_t, 2>>(bytes_)[half];
        if constexpr (std::endian::native == std::endian::little)
            value = __builtin_bswap64(value);
        return value;
    }
    Bytes bytes_{};
};

// Upper-case canonical text, as stored documents carry it; decoding accepts any case.
void to_json(nlohmann::json& j, const Uuid& id);
void from_json(const nlohmann::json& j, Uuid& id);

}  // namespace velnor

template <>
struct std::hash<velnor::Uuid> {
    std::size_t operator()(const velnor::Uuid& id) const noexcept;
};
