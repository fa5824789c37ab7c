#pragma once

// Byte-level helpers for ASCII text: protocol tokens, header names, URL schemes and hosts, wire
// codes, environment values. They change or compare only the bytes A-Z and a-z, so UTF-8 text
// passes through unchanged; for text people write, use the Unicode functions of text.h.

#include <string>
#include <string_view>

namespace velnor::text {

constexpr char asciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiLowercased(std::string_view text);
std::string asciiUppercased(std::string_view text);

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// Trims spaces and tabs only (horizontal white space), leaving line breaks.
std::string_view trimBlanks(std::string_view text);

}  // namespace velnor::text
