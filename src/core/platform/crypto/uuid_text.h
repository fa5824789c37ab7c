#pragma once

// The text form of identifiers, read in line: by `Uuid::parse`, and by the decoders of long lists
// of records, where each holds a few identifiers and a call apiece would show.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/platform/crypto/uuid.h"

namespace velnor::uuid_text {

// Eight characters as one word, the first in the lowest byte.
[[gnu::always_inline]] inline std::uint64_t eightCharacters(const char* text) {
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
[[gnu::always_inline]] inline __m128i hexValues(__m128i v, __m128i& notDigits) {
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
[[gnu::always_inline]] inline __m128i digitPairs(__m128i values) {
    return _mm_or_si128(_mm_srli_epi16(values, 8),
                        _mm_and_si128(_mm_slli_epi16(values, 4), _mm_set1_epi16(0x00F0)));
}
#else
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

// Eight hex digits at a time, in one word: a digit at a time, lists of identifiers cost a branch
// or a table look-up per character. (Every sum below stays within its byte for ASCII; a byte
// beyond it fails the word whatever its neighbours carry.)
//
// The high bit of each byte that is not a hex digit.
inline std::uint64_t notHexDigits(std::uint64_t word) {
    constexpr std::uint64_t kHigh = 0x80 * kEachByte;
    const std::uint64_t folded = word | 0x20 * kEachByte;  // 'A'-'F' as 'a'-'f'; digits keep it
    const auto within = [](std::uint64_t w, std::uint8_t first, std::uint8_t last) {
        return (w + (0x80 - first) * kEachByte) & ~(w + (0x7F - last) * kEachByte);
    };
    return ~((within(word, '0', '9') | within(folded, 'a', 'f')) & ~word) & kHigh;
}

// The four bytes eight hex digits spell, in their order.
inline std::uint32_t hexValue(std::uint64_t word) {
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

// The 16 bytes that 36 characters spell as "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", in either case;
// false for any other text.
[[gnu::always_inline]] inline bool parse(std::string_view text, Uuid::Bytes& out) {
    if (text.size() != 36)
        return false;
    const char* t = text.data();
    if ((t[8] ^ '-') | (t[13] ^ '-') | (t[18] ^ '-') | (t[23] ^ '-'))
        return false;
    // The 32 digits as four words of eight: 8, 4 + 4, 4 + 4 and 8.
    const std::uint64_t words[4] = {
        eightCharacters(t),
        (eightCharacters(t + 9) & 0xFFFFFFFF) | eightCharacters(t + 14) << 32,
        (eightCharacters(t + 19) & 0xFFFFFFFF) | eightCharacters(t + 24) << 32,
        eightCharacters(t + 28),
    };
#if defined(__SSE2__)
    __m128i notDigits = _mm_setzero_si128();
    const __m128i low = hexValues(
        _mm_set_epi64x(static_cast<long long>(words[1]), static_cast<long long>(words[0])),
        notDigits);
    const __m128i high = hexValues(
        _mm_set_epi64x(static_cast<long long>(words[3]), static_cast<long long>(words[2])),
        notDigits);
    if (_mm_movemask_epi8(notDigits) != 0)
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data()),
                     _mm_packus_epi16(digitPairs(low), digitPairs(high)));
#else
    if (notHexDigits(words[0]) | notHexDigits(words[1]) | notHexDigits(words[2]) |
        notHexDigits(words[3]))
        return false;
    const std::uint32_t spelled[4] = {hexValue(words[0]), hexValue(words[1]), hexValue(words[2]),
                                      hexValue(words[3])};
    std::memcpy(out.data(), spelled, sizeof spelled);
#endif
    return true;
}

}  // namespace velnor::uuid_text
