#include "core/services/providers/common/provider_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velnor::providers {
namespace {

bool isWhiteSpaceCodePoint(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the valid UTF-8 sequence at `p` (1-4), or 0 when it is not valid.
[[gnu::always_inline]] inline std::size_t validSequenceLength(const unsigned char* p,
                                                              std::size_t left, char32_t* out) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        *out = b0;
        return 1;
    }
    std::size_t n;
    char32_t c;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *out = c;
    return n;
}

// The code point that ends at `end` (exclusive), with its length; 0 length when invalid.
std::size_t lastSequence(const unsigned char* begin, const unsigned char* end, char32_t* out) {
    for (std::size_t back = 1; back <= 4 && end - back >= begin; ++back) {
        const unsigned char* p = end - back;
        if ((*p & 0xC0) != 0x80) {
            return validSequenceLength(p, back, out) == back ? back : 0;
        }
    }
    return 0;
}

}  // namespace

std::string_view trimWhitespace(std::string_view text) {
    auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    auto* end = begin + text.size();
    // ASCII ends (nearly every line) are settled without decoding.
    auto asciiSpace = [](unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); };
    while (begin < end) {
        if (*begin < 0x80) {
            if (!asciiSpace(*begin))
                break;
            ++begin;
            continue;
        }
        char32_t c;
        std::size_t n = validSequenceLength(begin, end - begin, &c);
        if (n == 0 || !isWhiteSpaceCodePoint(c))
            break;
        begin += n;
    }
    while (end > begin) {
        if (end[-1] < 0x80) {
            if (!asciiSpace(end[-1]))
                break;
            --end;
            continue;
        }
        char32_t c;
        std::size_t n = lastSequence(begin, end, &c);
        if (n == 0 || !isWhiteSpaceCodePoint(c))
            break;
        end -= n;
    }
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

void appendUtf8Lossy(std::string& out, std::string_view bytes) {
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    auto* end = p + bytes.size();
    const unsigned char* run = p;
    while (p < end) {
        // Eight ASCII bytes at a time: the common case of vendor JSON.
        // A word with a high byte jumps straight to the first one.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (const std::uint64_t high = word & 0x8080808080808080ULL) {
                if constexpr (std::endian::native == std::endian::little)
                    p += std::countr_zero(high) / 8;
                break;
            }
            p += 8;
        }
        if (p >= end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t c;
        std::size_t n = validSequenceLength(p, end - p, &c);
        if (n != 0) {
            p += n;
            continue;
        }
        out.append(reinterpret_cast<const char*>(run), p - run);
        out.append("\xEF\xBF\xBD");
        // One replacement per maximal invalid prefix: skip continuation bytes that follow.
        ++p;
        while (p < end && (*p & 0xC0) == 0x80)
            ++p;
        run = p;
    }
    out.append(reinterpret_cast<const char*>(run), p - run);
}

std::string decodeUtf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    appendUtf8Lossy(out, bytes);
    return out;
}

std::string utf8OrEmpty(std::string_view bytes) {
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    auto* end = p + bytes.size();
    while (p < end) {
        char32_t c;
        std::size_t n = validSequenceLength(p, end - p, &c);
        if (n == 0)
            return {};
        p += n;
    }
    return std::string(bytes);
}

std::string formatSeconds(double seconds) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    std::string out = ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
    if (std::isfinite(seconds) && out.find_first_of(".eE") == std::string::npos)
        out += ".0";
    return out;
}

}  // namespace velnor::providers
