#include "core/platform/crypto/uuid.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <nlohmann/json.hpp>

#include "core/platform/crypto/secure_random.h"
#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

// Eight characters as one word, the first in the lowest byte.
std::uint64_t eightCharacters(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

#if defined(__SSE2__)
// Sixteen hex digits at a time, in one register: a digit at a time, lists of identifiers cost a
// branch or a table look-up per character.
//
// Each byte as the value of the hex digit it is; a byte that is no hex digit marks its lane of
// `notDigits`. A byte lies in [first, first + n) when, moved so that `first` is the smallest
// signed byte, it is below that plus n: one addition and one compare a range.
__m128i hexValues(__m128i v, __m128i& notDigits) {
    const auto within = [](__m128i w, char first, int n) {
        return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(0x80 + n)),
                              _mm_add_epi8(w, _mm_set1_epi8(static_cast<char>(0x80 - first))));
    };
    const __m128i digit = within(v, '0', 10);
    const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 6);  // either case
    notDigits =
        _mm_or_si128(notDigits, _mm_cmpeq_epi8(_mm_or_si128(digit, letter), _mm_setzero_si128()));
    // A digit's low bits are its value; a letter's, nine less.
    return _mm_add_epi8(_mm_and_si128(v, _mm_set1_epi8(0x0F)),
                        _mm_and_si128(letter, _mm_set1_epi8(9)));
}

// The eight bytes that sixteen digit values spell, the first of each pair the high half, in the
// low byte of each 16-bit lane.
__m128i digitPairs(__m128i values) {
    return _mm_or_si128(_mm_srli_epi16(values, 8),
                        _mm_and_si128(_mm_slli_epi16(values, 4), _mm_set1_epi16(0x00F0)));
}
#else
constexpr std::uint64_t kEachByte = 0x0101010101010101;

// Eight hex digits at a time, in one word: a digit at a time, lists of identifiers cost a branch
// or a table look-up per character. (Every sum below stays within its byte for ASCII; a byte
// beyond it fails the word whatever its neighbours carry.)
//
// The high bit of each byte that is not a hex digit.
std::uint64_t notHexDigits(std::uint64_t word) {
    constexpr std::uint64_t kHigh = 0x80 * kEachByte;
    const std::uint64_t folded = word | 0x20 * kEachByte;  // 'A'-'F' as 'a'-'f'; digits keep it
    const auto within = [](std::uint64_t w, std::uint8_t first, std::uint8_t last) {
        return (w + (0x80 - first) * kEachByte) & ~(w + (0x7F - last) * kEachByte);
    };
    return ~((within(word, '0', '9') | within(folded, 'a', 'f')) & ~word) & kHigh;
}

// The four bytes eight hex digits spell, in their order.
std::uint32_t hexValue(std::uint64_t word) {
    // A digit's low bits are its value; a letter, the only one with 0x40, is nine more.
    const std::uint64_t nibbles = (word & 0x0F * kEachByte) + (word >> 6 & kEachByte) * 9;
    std::uint64_t bytes = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FF;
    bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFF;
    bytes = (bytes | (bytes >> 16)) & 0xFFFFFFFF;
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap32(static_cast<std::uint32_t>(bytes));
    return static_cast<std::uint32_t>(bytes);
}
#endif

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
    const char* t = text.data();
    if ((t[8] ^ '-') | (t[13] ^ '-') | (t[18] ^ '-') | (t[23] ^ '-'))
        return std::nullopt;
    // The 32 digits as four words of eight: 8, 4 + 4, 4 + 4 and 8.
    const std::uint64_t words[4] = {
        eightCharacters(t),
        (eightCharacters(t + 9) & 0xFFFFFFFF) | eightCharacters(t + 14) << 32,
        (eightCharacters(t + 19) & 0xFFFFFFFF) | eightCharacters(t + 24) << 32,
        eightCharacters(t + 28),
    };
    Bytes b;
#if defined(__SSE2__)
    __m128i notDigits = _mm_setzero_si128();
    const __m128i low = hexValues(
        _mm_set_epi64x(static_cast<long long>(words[1]), static_cast<long long>(words[0])),
        notDigits);
    const __m128i high = hexValues(
        _mm_set_epi64x(static_cast<long long>(words[3]), static_cast<long long>(words[2])),
        notDigits);
    if (_mm_movemask_epi8(notDigits) != 0)
        return std::nullopt;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b.data()),
                     _mm_packus_epi16(digitPairs(low), digitPairs(high)));
#else
    if (notHexDigits(words[0]) | notHexDigits(words[1]) | notHexDigits(words[2]) |
        notHexDigits(words[3]))
        return std::nullopt;
    const std::uint32_t spelled[4] = {hexValue(words[0]), hexValue(words[1]), hexValue(words[2]),
                                      hexValue(words[3])};
    std::memcpy(b.data(), spelled, sizeof spelled);
#endif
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
