/*
 * Each function adds one piece of JSON at the end of the caller's string and leaves the earlier
 * text alone. Braces, brackets and commas between array elements are up to the caller; appendKey
 * supplies the comma between object members.
 */
#pragma once

// Appends JSON text straight into a string: the journal rewrites its whole file on every event,
// so building a document first would cost more than the write.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/text/text.h"

namespace velnor::json_text {

inline void appendString(std::string& out, std::string_view value) {
    const bool ascii = std::all_of(value.begin(), value.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Malformed UTF-8 is rebuilt through code points and appended instead; the retry relies on
    // that result being valid. Pure ASCII skips the validation.
    if (!ascii && !text::isValidUtf8(value)) {
        appendString(out, text::fromCodePoints(text::toCodePoints(value)));
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Start of the run not yet copied. For a"b, the quote at index 1 copies a, sets this to 2 and
    // writes the escape; b follows after the loop.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(value.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(value.substr(plain));
    out.push_back('"');
}

inline void appendInteger(std::string& out, std::int64_t value) {
    // The longest value, the minimum int64, takes 20 characters, so the conversion always fits.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// The shortest text that reads back as the same double.
inline void appendDouble(std::string& out, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// The key is copied without escaping, so it must not contain quotes, backslashes or control
// characters. Pass first for an object's opening member to omit the comma.
inline void appendKey(std::string& out, std::string_view key, bool first = false) {
    if (!first)
        out.push_back(',');
    out.push_back('"');
    out.append(key);
    out += "\":";
}

}  // namespace velnor::json_text
