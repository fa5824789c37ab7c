#include "core/platform/crypto/uuid.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/platform/crypto/secure_random.h"
#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

// Hex digit values by byte, -1 for anything else: random identifiers mix digits and letters,
// which a chain of range tests mispredicts on nearly every character.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = static_cast<std::int8_t>(c - 'A' + 10);
    return table;
}();

int hexValue(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

std::string format(const Uuid::Bytes& b, bool upper, bool dashes) {
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    const char* digits = upper ? kUpper : kLower;
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (dashes && (i == 4 || i == 6 || i == 8 || i == 10))
            out.push_back('-');
        out.push_back(digits[b[i] >> 4]);
        out.push_back(digits[b[i] & 0x0F]);
    }
    return out;
}

}  // namespace

Uuid Uuid::random() {
    Bytes b = secureRandomArray<16>();
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // Where each byte's two digits start.
    static constexpr std::array<std::uint8_t, 16> kOffsets = {0,  2,  4,  6,  9,  11, 14, 16,
                                                              19, 21, 24, 26, 28, 30, 32, 34};
    Bytes b{};
    int invalid = 0;  // any digit's -1 sets the sign bit
    for (std::size_t byte = 0; byte < 16; ++byte) {
        const int hi = hexValue(text[kOffsets[byte]]);
        const int lo = hexValue(text[kOffsets[byte] + 1]);
        invalid |= hi | lo;
        b[byte] = static_cast<std::uint8_t>((hi << 4) | lo);
    }
    if (invalid < 0)
        return std::nullopt;
    return Uuid(b);
}

Uuid Uuid::fromLiteral(std::string_view text) {
    auto parsed = parse(text);
    if (!parsed) {
        std::fprintf(stderr, "velnor: malformed UUID literal %.*s\n", static_cast<int>(text.size()),
                     text.data());
        std::abort();
    }
    return *parsed;
}

std::string Uuid::uuidString() const {
    return format(bytes_, true, true);
}
std::string Uuid::lowercaseString() const {
    return format(bytes_, false, true);
}
std::string Uuid::compactHex(bool upperCase) const {
    return format(bytes_, upperCase, false);
}

bool Uuid::isNil() const {
    for (auto v : bytes_)
        if (v != 0)
            return false;
    return true;
}

void to_json(nlohmann::json& j, const Uuid& id) {
    j = id.uuidString();
}

void from_json(const nlohmann::json& j, Uuid& id) {
    if (!j.is_string())
        throw DecodingError("expected a UUID string");
    auto parsed = Uuid::parse(j.get_ref<const std::string&>());
    if (!parsed)
        throw DecodingError("malformed UUID");
    id = *parsed;
}

}  // namespace velnor

std::size_t std::hash<velnor::Uuid>::operator()(const velnor::Uuid& id) const noexcept {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, id.bytes().data(), 8);
    std::memcpy(&b, id.bytes().data() + 8, 8);
    return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ULL));
}
