#pragma once

// Small text helpers of the provider layer: the trims and decodings that vendor wire forms and
// environment values need, kept allocation-free on the hot paths of the stream parsers.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace velnor::providers {

// Trims Unicode white space and newlines (the White_Space property) from both ends.
std::string_view trimWhitespace(std::string_view text);

// True when every byte is below 0x80 (such bytes are valid UTF-8 as they stand). Checked a word
// at a time, the last word overlapping the one before, so short texts take few steps.
inline bool isAscii(std::string_view bytes) {
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    if (n >= 8) {
        std::uint64_t any = 0;
        std::uint64_t word;
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            any |= word;
        }
        std::memcpy(&word, p + n - 8, 8);
        return ((any | word) & highs) == 0;
    }
    unsigned char any = 0;
    for (std::size_t i = 0; i < n; ++i)
        any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
}

// UTF-8 text with each invalid sequence replaced by U+FFFD.
std::string decodeUtf8Lossy(std::string_view bytes);
void appendUtf8Lossy(std::string& out, std::string_view bytes);
// The bytes as text when they are valid UTF-8, else the empty text.
std::string utf8OrEmpty(std::string_view bytes);

// Shortest decimal form with at least one digit after the point: 2 -> "2.0", 1.5 -> "1.5".
std::string formatSeconds(double seconds);

}  // namespace velnor::providers
