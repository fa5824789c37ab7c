#include "core/platform/json/json_stream.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/json/json_thread_buffers.h"

#include <charconv>
#include <memory>
#include <system_error>

#include <simdjson.h>

namespace velnor {

namespace {

// Thrown where the reader leaves a text to the document; never leaves this file.
struct Refused {};

// Each thread keeps simdjson's first pass with its token index; for a text without room behind
// it, a copy of the text with the padding that pass reads past the end (it reads those bytes
// whatever they hold); and room for the strings it unescapes, as JsonDocument keeps its tape. A
// document beyond 16 MB lets them go again.
constexpr std::size_t kKeptCapacity = std::size_t{1} << 24;

struct StreamBuffers {
    std::unique_ptr<simdjson::internal::dom_parser_implementation> tokens;
    std::unique_ptr<char[]> text;
    std::size_t textCapacity = 0;
    std::unique_ptr<char[]> strings;
    std::size_t stringsCapacity = 0;
};

StreamBuffers& streamBuffers() {
    thread_local StreamBuffers buffers;
    return buffers;
}

bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The four hex digits after a "\u" at `p`, or -1.
int codeUnit(const char* p, const char* end) {
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    int unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = hexDigitValue(p[i]);
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    return unit;
}

char* putUtf8(char* out, std::uint32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | code >> 6);
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | code >> 12);
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | code >> 18);
        *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

namespace json_stream_detail {

void refuse() {
    throw Refused{};
}

void releaseBuffers() {
    auto& buffers = streamBuffers();
    buffers.tokens.reset();
    buffers.text.reset();
    buffers.textCapacity = 0;
    buffers.strings.reset();
    buffers.stringsCapacity = 0;
}

bool read(JsonText source, void* context, Reader reader) {
    const std::string_view text = source.text();
    if (text.empty())
        return false;
    auto& buffers = streamBuffers();
    const char* json = text.data();
    if (source.allocated() - text.size() < simdjson::SIMDJSON_PADDING) {
        const std::size_t padded = text.size() + simdjson::SIMDJSON_PADDING;
        if (buffers.textCapacity < padded) {
            buffers.text = std::make_unique_for_overwrite<char[]>(padded);
            buffers.textCapacity = padded;
        }
        std::memcpy(buffers.text.get(), text.data(), text.size());
        std::memset(buffers.text.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        json = buffers.text.get();
    }
    auto& tokens = buffers.tokens;
    const auto error =
        !tokens ? simdjson::get_active_implementation()->create_dom_parser_implementation(
                      text.size(), kDepth, tokens)
        : tokens->capacity() < text.size() ? tokens->allocate(text.size(), kDepth)
                                           : simdjson::SUCCESS;
    bool accepted = false;
    if (!error && !tokens->stage1(reinterpret_cast<const std::uint8_t*>(json), text.size(),
                                  simdjson::stage1_mode::regular)) {
        Cursor cursor{.text = json,
                      .at = tokens->structural_indexes.get(),
                      .end = tokens->structural_indexes.get() + tokens->n_structural_indexes,
                      .textEnd = json + text.size()};
        // A scalar root would be read up to the bytes after the text; no list is one.
        const char first = json[*cursor.at];
        if (first == '[' || first == '{') {
            try {
                JsonStreamValue root(&cursor, 0);
                reader(context, root);
                // Nothing after the root, a NUL byte included.
                accepted = cursor.at == cursor.end;
            } catch (const Refused&) {
            } catch (const DecodingError&) {
            }
        }
    }
    if (text.size() > kKeptCapacity)
        releaseBuffers();
    return accepted;
}

}  // namespace json_stream_detail

double JsonStreamValue::floating() {
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? up to the byte that ends it; from_chars
    // rounds it as the document does, to the nearest double.
    const char* start = token();
    const char* p = start + (*start == '-');
    if (*p == '0')
        ++p;
    else if (isDigit(*p))
        while (isDigit(*p))
            ++p;
    else
        json_stream_detail::refuse();
    if (*p == '.') {
        ++p;
        if (!isDigit(*p))
            json_stream_detail::refuse();
        while (isDigit(*p))
            ++p;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!isDigit(*p))
            json_stream_detail::refuse();
        while (isDigit(*p))
            ++p;
    }
    if (!json_stream_detail::endsScalar(*p))
        json_stream_detail::refuse();
    double out = 0;
    const auto [end, error] = std::from_chars(start, p, out);
    if (error != std::errc{} || end != p)  // beyond a double, or below its least
        json_stream_detail::refuse();
    ++cursor_->at;
    return out;
}

std::string_view JsonStreamValue::unescaped(std::string_view written) {
    // Into this thread's room for strings, made once per text as large as the text: a string
    // unescaped is never longer than written, and every one stays until the text is read.
    auto& c = *cursor_;
    if (!c.strings) {
        auto& buffers = streamBuffers();
        const auto size = static_cast<std::size_t>(c.textEnd - c.text);
        if (buffers.stringsCapacity < size) {
            buffers.strings = std::make_unique_for_overwrite<char[]>(size);
            buffers.stringsCapacity = size;
        }
        c.strings = buffers.strings.get();
    }
    char* const start = c.strings;
    char* out = start;
    const char* p = written.data();
    const char* const end = p + written.size();
    while (p < end) {
        const void* found = std::memchr(p, '\\', static_cast<std::size_t>(end - p));
        const char* backslash = found ? static_cast<const char*>(found) : end;
        std::memcpy(out, p, static_cast<std::size_t>(backslash - p));
        out += backslash - p;
        p = backslash;
        if (p == end)
            break;
        if (end - p < 2)
            json_stream_detail::refuse();
        switch (p[1]) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '/':
                *out++ = '/';
                break;
            case 'b':
                *out++ = '\b';
                break;
            case 'f':
                *out++ = '\f';
                break;
            case 'n':
                *out++ = '\n';
                break;
            case 'r':
                *out++ = '\r';
                break;
            case 't':
                *out++ = '\t';
                break;
            case 'u': {
                const int unit = codeUnit(p, end);
                if (unit < 0 || (unit >= 0xDC00 && unit < 0xE000))
                    json_stream_detail::refuse();
                std::uint32_t code = static_cast<std::uint32_t>(unit);
                if (unit >= 0xD800 && unit < 0xDC00) {
                    const int low = codeUnit(p + 6, end);
                    if (low < 0xDC00 || low >= 0xE000)  // a lone surrogate is left to the document
                        json_stream_detail::refuse();
                    code = 0x10000 +
                           ((code - 0xD800) << 10 | static_cast<std::uint32_t>(low - 0xDC00));
                    p += 6;
                }
                out = putUtf8(out, code);
                p += 4;  // and the two below
                break;
            }
            default:
                json_stream_detail::refuse();
        }
        p += 2;
    }
    c.strings = out;
    return std::string_view(start, static_cast<std::size_t>(out - start));
}

void JsonStreamValue::skip() {
    switch (*token()) {
        case '{': {
            JsonStreamObject members = object();
            JsonStreamValue member;
            while (members.next(member))
                members.skipUnknown(member);
            return;
        }
        case '[': {
            JsonStreamArray elements = array();
            JsonStreamValue element;
            while (elements.next(element))
                element.skip();
            return;
        }
        case '"':
            string();
            return;
        case 't':
        case 'f':
            boolean();
            return;
        case 'n':
            if (!isNull())
                json_stream_detail::refuse();
            return;
        default: {
            std::int64_t integer;
            if (!takeInteger(integer))
                floating();
            return;
        }
    }
}

}  // namespace velnor
