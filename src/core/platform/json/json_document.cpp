#include "core/platform/json/json_document.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/text/utf8_sequence.h"

namespace velnor {

namespace {
constexpr int kMaxDepth = kMaxJsonDepth;

[[noreturn]] void fail(std::string_view what, std::size_t at) {
    throw DecodingError("malformed JSON at byte " + std::to_string(at) + ": " + std::string(what));
}

void appendUtf8(char*& out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

class JsonParser {
  public:
    JsonParser(std::string_view text, JsonDocument& doc) : text_(text), doc_(doc) {}

    void run() {
        doc_.nodes_.reserve(text_.size() / 12 + 4);
        skipWhitespace();
        value(0);
        skipWhitespace();
        if (pos_ != text_.size())
            fail("unexpected text after the document", pos_);
    }

  private:
    using Type = JsonValue::Type;
    using Node = JsonDocument::Node;

    void skipWhitespace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return;
            ++pos_;
        }
    }

    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    std::uint32_t push(Type type) {
        if (doc_.nodes_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
            fail("document too large", pos_);
        auto& node = doc_.nodes_.emplace_back();
        node.type = type;
        return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
    }

    void finish(std::uint32_t index) {
        doc_.nodes_[index].end = static_cast<std::uint32_t>(doc_.nodes_.size());
    }

    void value(int depth) {
        if (pos_ >= text_.size())
            fail("unexpected end", pos_);
        switch (text_[pos_]) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"': {
                const auto index = push(Type::string);
                doc_.nodes_[index].text = string();
                return finish(index);
            }
            case 't':
                return literal("true", Type::boolean, true);
            case 'f':
                return literal("false", Type::boolean, false);
            case 'n':
                return literal("null", Type::null, false);
            default:
                return number();
        }
    }

    void literal(std::string_view word, Type type, bool flag) {
        if (text_.substr(pos_, word.size()) != word)
            fail("unexpected character", pos_);
        pos_ += word.size();
        const auto index = push(type);
        doc_.nodes_[index].boolean = flag;
        finish(index);
    }

    void object(int depth) {
        if (depth > kMaxDepth)
            fail("nesting too deep", pos_);
        const auto index = push(Type::object);
        ++pos_;
        skipWhitespace();
        std::uint32_t count = 0;
        std::uint64_t keyBits = 0;
        bool duplicateKeys = false;
        if (peek() == '}') {
            ++pos_;
        } else {
            while (true) {
                skipWhitespace();
                if (peek() != '"')
                    fail("expected a member name", pos_);
                const std::string_view key = string();
                const std::uint64_t bit = JsonDocument::keyBit(key);
                if ((keyBits & bit) != 0 && !duplicateKeys)
                    duplicateKeys = hasMember(index, key);
                keyBits |= bit;
                skipWhitespace();
                if (peek() != ':')
                    fail("expected ':'", pos_);
                ++pos_;
                skipWhitespace();
                const auto member = static_cast<std::uint32_t>(doc_.nodes_.size());
                value(depth);
                doc_.nodes_[member].key = key;
                ++count;
                skipWhitespace();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                if (peek() == '}') {
                    ++pos_;
                    break;
                }
                fail("expected ',' or '}'", pos_);
            }
        }
        Node& node = doc_.nodes_[index];
        node.count = count;
        node.keyBits = keyBits;
        node.duplicateKeys = duplicateKeys;
        finish(index);
    }

    // Whether the object being read at `index` already has a member named `key`.
    bool hasMember(std::uint32_t index, std::string_view key) const {
        for (auto i = index + 1; i < doc_.nodes_.size(); i = doc_.nodes_[i].end)
            if (doc_.nodes_[i].key == key)
                return true;
        return false;
    }

    void array(int depth) {
        if (depth > kMaxDepth)
            fail("nesting too deep", pos_);
        const auto index = push(Type::array);
        ++pos_;
        skipWhitespace();
        std::uint32_t count = 0;
        if (peek() == ']') {
            ++pos_;
        } else {
            while (true) {
                skipWhitespace();
                value(depth);
                ++count;
                skipWhitespace();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                if (peek() == ']') {
                    ++pos_;
                    break;
                }
                fail("expected ',' or ']'", pos_);
            }
        }
        doc_.nodes_[index].count = count;
        finish(index);
    }

    // Validates one UTF-8 sequence at pos_ (lead byte >= 0x80) and moves past it.
    void utf8Sequence() {
        const std::size_t length = utf8SequenceLength(text_, pos_);
        if (length == 0)
            fail("invalid UTF-8", pos_);
        pos_ += length;
    }

    // Moves past printable ASCII other than '"' and '\\', the bulk of a string's bytes, eight
    // at a time, up to the first other byte (or the last few bytes of the text).
    void skipPlainAscii() {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = 0x8080808080808080;
        const auto hasZeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
        while (pos_ + 8 <= text_.size()) {
            std::uint64_t word;
            std::memcpy(&word, text_.data() + pos_, 8);
            const std::uint64_t special = hasZeroByte(word ^ (ones * '"')) |
                                          hasZeroByte(word ^ (ones * '\\')) |
                                          ((word - ones * 0x20) & ~word & highs) |  // < 0x20
                                          (word & highs);                           // >= 0x80
            if (special != 0) {
                // Borrows only run towards higher bytes, so the lowest flag marks the first
                // special byte exactly; on a big-endian machine the next steps find it instead.
                if constexpr (std::endian::native == std::endian::little)
                    pos_ += static_cast<std::size_t>(std::countr_zero(special)) / 8;
                return;
            }
            pos_ += 8;
        }
    }

    std::uint32_t hex4() {
        if (pos_ + 4 > text_.size())
            fail("short \\u escape", pos_);
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const int digit = hexDigitValue(text_[pos_ + k]);
            if (digit < 0)
                fail("malformed \\u escape", pos_);
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        pos_ += 4;
        return value;
    }

    // Reads a string at pos_ (at its opening quote); the view points into the text, or into the
    // document's buffer of unescaped strings when it held escapes.
    std::string_view string() {
        const std::size_t start = ++pos_;
        // Fast scan for the common case: no escapes.
        while (pos_ < text_.size()) {
            skipPlainAscii();
            if (pos_ >= text_.size())
                break;
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"')
                return text_.substr(start, pos_++ - start);
            if (c == '\\')
                break;
            if (c < 0x20)
                fail("control character in string", pos_);
            if (c >= 0x80)
                utf8Sequence();
            else
                ++pos_;
        }
        if (pos_ >= text_.size())
            fail("unterminated string", start);

        // Slow path: copy what came so far and unescape the rest into the buffer, which is sized
        // to the whole text, since unescaping never makes a string longer.
        if (!doc_.unescaped_) {
            doc_.unescaped_ = std::make_unique<char[]>(text_.size());
            unescapedUsed_ = 0;
        }
        char* const begin = doc_.unescaped_.get() + unescapedUsed_;
        char* out = begin;
        std::memcpy(out, text_.data() + start, pos_ - start);
        out += pos_ - start;
        while (true) {
            if (pos_ >= text_.size())
                fail("unterminated string", start);
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                break;
            }
            if (c < 0x20)
                fail("control character in string", pos_);
            if (c >= 0x80) {
                const std::size_t from = pos_;
                utf8Sequence();
                std::memcpy(out, text_.data() + from, pos_ - from);
                out += pos_ - from;
                continue;
            }
            if (c != '\\') {
                *out++ = static_cast<char>(c);
                ++pos_;
                continue;
            }
            ++pos_;
            if (pos_ >= text_.size())
                fail("unterminated escape", pos_);
            const char e = text_[pos_++];
            switch (e) {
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
                    std::uint32_t cp = hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF)
                        fail("lone low surrogate", pos_);
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (text_.substr(pos_, 2) != "\\u")
                            fail("lone high surrogate", pos_);
                        pos_ += 2;
                        const std::uint32_t low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF)
                            fail("bad surrogate pair", pos_);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    fail("unknown escape", pos_ - 1);
            }
        }
        unescapedUsed_ += static_cast<std::size_t>(out - begin);
        return std::string_view(begin, static_cast<std::size_t>(out - begin));
    }

    void number() {
        const std::size_t start = pos_;
        bool isInteger = true;
        if (peek() == '-')
            ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        } else {
            fail("unexpected character", start);
        }
        if (peek() == '.') {
            isInteger = false;
            ++pos_;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("malformed number", pos_);
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            isInteger = false;
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("malformed number", pos_);
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        const auto index = push(Type::integer);
        Node& node = doc_.nodes_[index];
        if (isInteger) {
            std::int64_t value = 0;
            const auto result = std::from_chars(first, last, value);
            if (result.ec == std::errc() && result.ptr == last) {
                node.integer = value;
                return finish(index);
            }
            // Beyond 64 bits: keep it as a floating-point number, as other readers do.
        }
        // strtod needs a terminated string; numbers are short.
        std::string copy(first, last);
        node.type = Type::floating;
        node.floating = std::strtod(copy.c_str(), nullptr);
        // A number beyond a double would flow into fields as infinity.
        if (!std::isfinite(node.floating))
            fail("number out of range", start);
        finish(index);
    }

    std::string_view text_;
    JsonDocument& doc_;
    std::size_t pos_ = 0;
    std::size_t unescapedUsed_ = 0;
};

JsonDocument JsonDocument::parse(std::string_view text) {
    JsonDocument doc;
    JsonParser(text, doc).run();
    return doc;
}

std::uint32_t JsonValue::memberIndex(std::string_view key) const {
    const auto& node = doc_->nodes_[index_];
    if (node.type != Type::object || (node.keyBits & JsonDocument::keyBit(key)) == 0)
        return 0;
    // Decoders look up every field of every record, by short names: compared in line, without a
    // call per member.
    const auto matches = [&](std::string_view name) {
        if (name.size() != key.size())
            return false;
        for (std::size_t k = 0; k < key.size(); ++k)
            if (name[k] != key[k])
                return false;
        return true;
    };
    std::uint32_t found = 0;
    for (std::uint32_t i = index_ + 1; i < node.end; i = doc_->nodes_[i].end) {
        if (matches(doc_->nodes_[i].key)) {
            found = i;
            if (!node.duplicateKeys)
                break;  // otherwise the last one counts
        }
    }
    return found;
}

// ---- field helpers ---------------------------------------------------------------------------

void decodeJsonValue(const JsonValue& v, bool& out) {
    if (v.type() != JsonValue::Type::boolean)
        throw DecodingError("expected a boolean");
    out = v.boolValue();
}

void decodeJsonValue(const JsonValue& v, std::int64_t& out) {
    if (v.type() != JsonValue::Type::integer)
        throw DecodingError("expected an integer");
    out = v.integerValue();
}

void decodeJsonValue(const JsonValue& v, double& out) {
    if (v.type() != JsonValue::Type::integer && v.type() != JsonValue::Type::floating)
        throw DecodingError("expected a number");
    out = v.numberValue();
}

void decodeJsonValue(const JsonValue& v, std::string& out) {
    if (!v.isString())
        throw DecodingError("expected a string");
    out.assign(v.stringValue());
}

void decodeJsonValue(const JsonValue& v, Uuid& out) {
    if (!v.isString())
        throw DecodingError("expected a UUID string");
    auto parsed = Uuid::parse(v.stringValue());
    if (!parsed)
        throw DecodingError("malformed UUID");
    out = *parsed;
}

const JsonValue& requireObject(const JsonValue& j, std::string_view what) {
    if (!j.isObject())
        throw DecodingError(std::string(what) + ": expected an object");
    return j;
}

JsonValue requiredValue(const JsonValue& j, std::string_view key) {
    if (!j.isObject())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto found = j.find(key);
    if (!found || found->isNull())
        throw DecodingError(std::string(key) + ": missing");
    return *found;
}

namespace {
Timestamp millisDate(const JsonValue& v, std::string_view key) {
    try {
        if (v.type() == JsonValue::Type::integer)
            return timestampFromWritableMillis(v.integerValue());
        if (v.type() == JsonValue::Type::floating)
            return timestampFromWritableMillis(v.numberValue());
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    }
    throw DecodingError(std::string(key) + ": expected milliseconds since 1970");
}
}  // namespace

Timestamp requiredMillisDate(const JsonValue& j, std::string_view key) {
    return millisDate(requiredValue(j, key), key);
}

std::optional<Timestamp> optionalMillisDate(const JsonValue& j, std::string_view key) {
    if (!j.isObject())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto found = j.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return millisDate(*found, key);
}

}  // namespace velnor
