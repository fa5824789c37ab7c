/*
 * Appends JSON tokens to the caller's string, keeping all punctuation state in needsComma_. Values
 * and keys call separate() first, then set the flag for whatever follows: clear after an opening
 * bracket or a key, set after a complete value or a closing bracket. No nesting stack is needed,
 * because a closed container is itself a complete value in its parent. Callers must pair each
 * begin with its end and follow each key with one value.
 */
#include "core/platform/json/json_writer.h"

#include <charconv>

#include "core/platform/text/utf8_sequence.h"

namespace velnor {

void JsonWriter::separate() {
    if (needsComma_)
        out_ += ',';
}

void JsonWriter::beginObject() {
    separate();
    out_ += '{';
    needsComma_ = false;
}

void JsonWriter::endObject() {
    out_ += '}';
    needsComma_ = true;
}

void JsonWriter::beginArray() {
    separate();
    out_ += '[';
    needsComma_ = false;
}

void JsonWriter::endArray() {
    out_ += ']';
    needsComma_ = true;
}

void JsonWriter::key(std::string_view name) {
    separate();
    escaped(name);
    out_ += ':';
    needsComma_ = false;
}

void JsonWriter::string(std::string_view value) {
    separate();
    escaped(value);
    needsComma_ = true;
}

void JsonWriter::integer(std::int64_t value) {
    separate();
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion fits.
    // to_chars writes no terminator; result.ptr marks the end.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    needsComma_ = true;
}

void JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    needsComma_ = true;
}

void JsonWriter::null() {
    separate();
    out_ += "null";
    needsComma_ = true;
}

void JsonWriter::escaped(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t runStart = 0;
    std::size_t i = 0;
    // Bytes from runStart up to i are pending and need no escaping, so they are copied in one
    // append.
    const auto flush = [&] { out_.append(value, runStart, i - runStart); };
    while (i < value.size()) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const auto length = utf8SequenceLength(value, i)) {
                i += length;
                continue;
            }
            flush();
            // Only one byte is replaced before scanning resumes at the next, so "a\xFFb" becomes
            // a, U+FFFD, b.
            out_ += "\xEF\xBF\xBD";
            runStart = ++i;
            continue;
        }
        flush();
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 0xF];
        }
        runStart = ++i;
    }
    flush();
    out_ += '"';
}

}  // namespace velnor
