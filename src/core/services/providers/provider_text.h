#pragma once

// Small text helpers of the provider layer: the trims and decodings that vendor wire forms and
// environment values need, kept allocation-free on the hot paths of the stream parsers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velnor::providers {

// Trims Unicode white space and newlines (the White_Space property) from both ends.
std::string_view trimWhitespace(std::string_view text);
// Trims spaces and tabs only (horizontal white space), leaving line breaks.
std::string_view trimBlanks(std::string_view text);
std::string asciiLowercased(std::string_view text);

// UTF-8 text with each invalid sequence replaced by U+FFFD.
std::string decodeUtf8Lossy(std::string_view bytes);
void appendUtf8Lossy(std::string& out, std::string_view bytes);
// The bytes as text when they are valid UTF-8, else the empty text.
std::string utf8OrEmpty(std::string_view bytes);

// A whole-text decimal integer with an optional sign, fitting 64 bits; nothing for anything else
// (white space included).
std::optional<std::int64_t> parseStrictInteger(std::string_view text);
// A whole-text decimal floating-point number (no surrounding white space, nothing after it).
std::optional<double> parseStrictDouble(std::string_view text);

// Shortest decimal form with at least one digit after the point: 2 -> "2.0", 1.5 -> "1.5".
std::string formatSeconds(double seconds);

}  // namespace velnor::providers
