#include "core/platform/crypto/uuid.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/platform/crypto/secure_random.h"
#include "core/platform/crypto/uuid_text.h"
#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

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
    Bytes bytes;
    if (!uuid_text::parse(text, bytes))
        return std::nullopt;
    return Uuid(bytes);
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
