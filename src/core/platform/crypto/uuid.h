#pragma once

#include <array>
#include <compare>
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

    auto operator<=>(const Uuid&) const = default;
    bool operator==(const Uuid&) const = default;

  private:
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
