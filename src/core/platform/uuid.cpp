/*
 * Converts UUIDs between 16 raw bytes, text and JSON, and makes random ones and hashes. Reading
 * goes through parse, which accepts either letter case but only the dashed 36-character form;
 * fromLiteral and from_json differ just in how they react to its refusal. Writing goes through one
 * formatter, and JSON gets the upper-case form.
 */
#include "core/platform/uuid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/platform/json_support.h"
#include "core/platform/secure_random.h"

namespace velnor {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Dashes go before bytes 4, 6, 8 and 10, giving groups of 8-4-4-4-12 digits: 36 characters, or 32
// without dashes.
std::string format(const Uuid::Bytes& b, bool upper, bool dashes) {
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    const char* digits = upper ? kUpper : kLower;
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) out.push_back('-');
        out.push_back(digits[b[i] >> 4]);
        out.push_back(digits[b[i] & 0x0F]);
    }
    return out;
}

}  // namespace

Uuid Uuid::random() {
    Bytes b = secureRandomArray<16>();
    // Only the high four bits are replaced: 0x9C becomes 0x4C.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes b{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        // `i + 1` stays in range and off the dashes, because the groups between them have even
        // lengths; the last pair starts at 34. The 32 digits fill exactly 16 bytes.
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b[byte++] = static_cast<std::uint8_t>((hi << 4) | lo);
        i += 2;
    }
    return Uuid(b);
}

// Ends the process on malformed text, so it suits constants in code; input from elsewhere belongs
// in parse.
Uuid Uuid::fromLiteral(std::string_view text) {
    auto parsed = parse(text);
    if (!parsed) {
        std::fprintf(stderr, "velnor: malformed UUID literal %.*s\n", static_cast<int>(text.size()),
                     text.data());
        std::abort();
    }
    return *parsed;
}

std::string Uuid::uuidString() const { return format(bytes_, true, true); }
std::string Uuid::lowercaseString() const { return format(bytes_, false, true); }
std::string Uuid::compactHex(bool upperCase) const { return format(bytes_, upperCase, false); }

bool Uuid::isNil() const {
    for (auto v : bytes_)
        if (v != 0) return false;
    return true;
}

void to_json(nlohmann::json& j, const Uuid& id) { j = id.uuidString(); }

// `id` is assigned last, so it keeps its old value when this throws.
void from_json(const nlohmann::json& j, Uuid& id) {
    if (!j.is_string()) throw DecodingError("expected a UUID string");
    auto parsed = Uuid::parse(j.get_ref<const std::string&>());
    if (!parsed) throw DecodingError("malformed UUID");
    id = *parsed;
}

}  // namespace velnor

// The multiplication keeps two equal halves from cancelling to zero. The halves are read in the
// machine's byte order, so hashes are not comparable between machines that differ in it.
std::size_t std::hash<velnor::Uuid>::operator()(const velnor::Uuid& id) const noexcept {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, id.bytes().data(), 8);
    std::memcpy(&b, id.bytes().data() + 8, 8);
    return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ULL));
}
