// Stand-ins for the few text functions the tenancy records need, until the full text facility
// (text.cpp) is in the tree. They are weak, so the full implementation replaces them wherever
// both are linked; this file goes away when that implementation lands.

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "core/platform/text.h"

namespace velnor::text {
namespace {

// Decodes one code point at `i`; a malformed sequence reads as U+FFFD and consumes one byte.
char32_t decodeAt(std::string_view s, std::size_t& i) {
    // Needs `i` < s.size(): the first byte is read unchecked.
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The bounds test runs first, so a sequence cut off by the end of the text fails here without
    // reading past it.
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F);
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1);
        i += 2;
        return c;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        // Refuses overlong forms and surrogates. E2 82 AC passes as 0x20AC; ED A0 80 would be
        // 0xD800 and falls through.
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            i += 3;
            return c;
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        const char32_t c =
            (static_cast<char32_t>(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
        // F0 can still start an overlong form, and F4 90 80 80 would be 0x110000.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    // Moving on by one byte keeps every caller's loop advancing: E2 82 41 reads as U+FFFD, U+FFFD,
    // 'A'.
    ++i;
    return 0xFFFD;
}

// A properly encoded U+FFFD decodes to the same value as an error, so its three bytes are compared
// to tell them apart.
bool malformedAt(std::string_view s, std::size_t i, std::size_t& next) {
    next = i;
    const char32_t c = decodeAt(s, next);
    return c == 0xFFFD && !(s.substr(i, 3) == "\xEF\xBF\xBD");
}

}  // namespace

// Empty text is valid.
__attribute__((weak)) bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0, next = 0; i < s.size(); i = next)
        if (malformedAt(s, i, next))
            return false;
    return true;
}

__attribute__((weak)) bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Includes everything isNewline accepts; the zero-width space U+200B is not included.
__attribute__((weak)) bool isWhitespace(char32_t c) {
    return c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

__attribute__((weak)) std::string trimmed(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!isWhitespace(decodeAt(s, next)))
            break;
        begin = next;
    }
    // Walks forward and remembers the end of the last non-space character: "  a b " gives begin 2,
    // end 5. Text of only whitespace leaves `end` at `begin`, so the result is empty. Malformed
    // bytes read as U+FFFD and are kept.
    std::size_t end = begin;
    for (std::size_t i = begin; i < s.size();) {
        const char32_t c = decodeAt(s, i);
        if (!isWhitespace(c))
            end = i;
    }
    return std::string(s.substr(begin, end - begin));
}

__attribute__((weak)) std::size_t graphemeCount(std::string_view s) {
    if (s.empty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Wraps the bytes of `s` without copying them. ICU calls do nothing once `status` holds a
    // failure, so one check covers both steps.
    UText* ut = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &status);
    if (U_FAILURE(status) || !it) {
        if (ut)
            utext_close(ut);
        // Without ICU's rules the byte count is the answer, which is never below the real count.
        return s.size();
    }
    it->setText(ut, status);
    std::size_t count = 0;
    // Each step ends one cluster, so "e" followed by U+0301 counts once.
    while (it->next() != icu::BreakIterator::DONE)
        ++count;
    utext_close(ut);
    return count;
}

}  // namespace velnor::text
