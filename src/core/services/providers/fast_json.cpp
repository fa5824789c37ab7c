#include "core/services/providers/fast_json.h"

#include <cstring>

namespace velnor::providers {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool readHex4(const char* p, unsigned& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        int v = hexValue(p[i]);
        if (v < 0)
            return false;
        out = out * 16 + static_cast<unsigned>(v);
    }
    return true;
}

void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr int kMaxDepth = 16;

}  // namespace

void FastJson::skipWhitespace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
        ++p_;
}

bool FastJson::string(std::string_view& raw, bool& escaped) {
    // At the opening quote. One pass checks escapes, control characters and UTF-8; escapes are
    // decoded only on demand.
    ++p_;
    const char* start = p_;
    escaped = false;
    const char* c = p_;
    while (true) {
        // Eight plain ASCII bytes at a time; any quote, backslash, control or non-ASCII byte (and
        // the odd false alarm) drops to the byte-wise checks below.
        while (end_ - c >= 8) {
            std::uint64_t w;
            std::memcpy(&w, c, 8);
            constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
            auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
            const std::uint64_t special = zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\')) |
                                          ((w - ones * 0x20) & ~w & highs) | (w & highs);
            if (special)
                break;
            c += 8;
        }
        if (c >= end_)
            return false;
        const auto u = static_cast<unsigned char>(*c);
        if (u == '"')
            break;
        if (u < 0x20)
            return false;
        if (u == '\\') {
            escaped = true;
            if (++c >= end_)
                return false;
            switch (*c) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    ++c;
                    continue;
                case 'u': {
                    unsigned unit;
                    if (end_ - c < 5 || !readHex4(c + 1, unit))
                        return false;
                    if (unit >= 0xDC00 && unit <= 0xDFFF)
                        return false;  // lone low surrogate
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        unsigned low;
                        if (end_ - c < 11 || c[5] != '\\' || c[6] != 'u' || !readHex4(c + 7, low) ||
                            low < 0xDC00 || low > 0xDFFF)
                            return false;
                        c += 6;
                    }
                    c += 5;
                    continue;
                }
                default:
                    return false;
            }
        }
        if (u >= 0x80) {
            // Only well-formed UTF-8, as the full parser demands.
            const std::size_t n = u >= 0xC2 && u <= 0xDF   ? 2
                                  : u >= 0xE0 && u <= 0xEF ? 3
                                  : u >= 0xF0 && u <= 0xF4 ? 4
                                                           : 0;
            if (n == 0 || end_ - c < static_cast<std::ptrdiff_t>(n))
                return false;
            const auto b1 = static_cast<unsigned char>(c[1]);
            if ((u == 0xE0 && b1 < 0xA0) || (u == 0xED && b1 > 0x9F) || (u == 0xF0 && b1 < 0x90) ||
                (u == 0xF4 && b1 > 0x8F))
                return false;
            for (std::size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(c[k]) & 0xC0) != 0x80)
                    return false;
            c += n;
            continue;
        }
        ++c;
    }
    raw = std::string_view(start, c - start);
    p_ = c + 1;
    return true;
}

bool FastJson::value(std::uint32_t index, int depth) {
    skipWhitespace();
    if (p_ >= end_ || depth > kMaxDepth)
        return false;
    switch (*p_) {
        case '{': {
            nodes_[index].kind = Kind::object;
            ++p_;
            skipWhitespace();
            if (p_ < end_ && *p_ == '}') {
                ++p_;
                return true;
            }
            std::uint32_t previous = 0;
            while (true) {
                skipWhitespace();
                if (p_ >= end_ || *p_ != '"')
                    return false;
                std::string_view key;
                bool keyEscaped;
                if (!string(key, keyEscaped) || keyEscaped)
                    return false;
                skipWhitespace();
                if (p_ >= end_ || *p_ != ':')
                    return false;
                ++p_;
                const auto child = static_cast<std::uint32_t>(nodes_.size());
                nodes_.emplace_back();
                nodes_[child].key = key;
                if (previous)
                    nodes_[previous].nextSibling = child;
                else
                    nodes_[index].firstChild = child;
                previous = child;
                if (!value(child, depth + 1))
                    return false;
                skipWhitespace();
                if (p_ >= end_)
                    return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ == '}') {
                    ++p_;
                    return true;
                }
                return false;
            }
        }
        case '[': {
            nodes_[index].kind = Kind::array;
            ++p_;
            skipWhitespace();
            if (p_ < end_ && *p_ == ']') {
                ++p_;
                return true;
            }
            std::uint32_t previous = 0;
            while (true) {
                const auto child = static_cast<std::uint32_t>(nodes_.size());
                nodes_.emplace_back();
                if (previous)
                    nodes_[previous].nextSibling = child;
                else
                    nodes_[index].firstChild = child;
                previous = child;
                if (!value(child, depth + 1))
                    return false;
                skipWhitespace();
                if (p_ >= end_)
                    return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ == ']') {
                    ++p_;
                    return true;
                }
                return false;
            }
        }
        case '"': {
            std::string_view raw;
            bool escaped;
            if (!string(raw, escaped))
                return false;
            nodes_[index].kind = Kind::string;
            nodes_[index].raw = raw;
            nodes_[index].escaped = escaped;
            return true;
        }
        case 't':
            if (end_ - p_ < 4 || std::memcmp(p_, "true", 4) != 0)
                return false;
            p_ += 4;
            nodes_[index].kind = Kind::boolean;
            nodes_[index].integer = 1;
            return true;
        case 'f':
            if (end_ - p_ < 5 || std::memcmp(p_, "false", 5) != 0)
                return false;
            p_ += 5;
            nodes_[index].kind = Kind::boolean;
            return true;
        case 'n':
            if (end_ - p_ < 4 || std::memcmp(p_, "null", 4) != 0)
                return false;
            p_ += 4;
            nodes_[index].kind = Kind::null;
            return true;
        default: {
            // Plain integers only; fractions, exponents and overflow go to the full parser.
            bool negative = false;
            if (*p_ == '-') {
                negative = true;
                ++p_;
            }
            if (p_ >= end_ || *p_ < '0' || *p_ > '9')
                return false;
            if (*p_ == '0' && p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9')
                return false;
            std::int64_t v = 0;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
                if (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, *p_ - '0', &v))
                    return false;
                ++p_;
            }
            if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E'))
                return false;
            if (!negative) {
                if (v == INT64_MIN)
                    return false;
                v = -v;
            }
            nodes_[index].kind = Kind::integer;
            nodes_[index].integer = v;
            return true;
        }
    }
}

bool FastJson::parse(std::string_view text) {
    nodes_.clear();
    nodes_.emplace_back();
    p_ = text.data();
    end_ = text.data() + text.size();
    if (!value(0, 0))
        return false;
    skipWhitespace();
    return p_ == end_;
}

const FastJson::Node* FastJson::member(const Node& object, std::string_view key) const {
    if (object.kind != Kind::object)
        return nullptr;
    const Node* found = nullptr;
    for (std::uint32_t i = object.firstChild; i != 0; i = nodes_[i].nextSibling)
        if (nodes_[i].key == key)
            found = &nodes_[i];
    return found;
}

const FastJson::Node* FastJson::child(const Node& parent, std::size_t index) const {
    std::uint32_t i = parent.firstChild;
    for (; i != 0 && index > 0; --index)
        i = nodes_[i].nextSibling;
    return i == 0 ? nullptr : &nodes_[i];
}

std::size_t FastJson::childCount(const Node& parent) const {
    std::size_t n = 0;
    for (std::uint32_t i = parent.firstChild; i != 0; i = nodes_[i].nextSibling)
        ++n;
    return n;
}

const FastJson::Node* FastJson::text(const Node& object, std::string_view key) const {
    const Node* v = member(object, key);
    return v && v->kind == Kind::string ? v : nullptr;
}

std::optional<std::int64_t> FastJson::integer(const Node& object, std::string_view key) const {
    const Node* v = member(object, key);
    if (!v || v->kind != Kind::integer)
        return std::nullopt;
    return v->integer;
}

bool FastJson::textEquals(const Node& object, std::string_view key,
                          std::string_view expected) const {
    const Node* v = text(object, key);
    if (!v)
        return false;
    return v->escaped ? decoded(*v) == expected : v->raw == expected;
}

std::string FastJson::decoded(const Node& node) {
    if (!node.escaped)
        return std::string(node.raw);
    std::string out;
    out.reserve(node.raw.size());
    const char* p = node.raw.data();
    const char* end = p + node.raw.size();
    while (p < end) {
        if (*p != '\\') {
            const char* q = static_cast<const char*>(std::memchr(p, '\\', end - p));
            if (!q)
                q = end;
            out.append(p, q);
            p = q;
            continue;
        }
        ++p;
        switch (*p++) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned unit = 0;
                readHex4(p, unit);
                p += 4;
                char32_t c = unit;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned low = 0;
                    readHex4(p + 2, low);
                    p += 6;
                    c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendCodePoint(out, c);
                break;
            }
            default:
                break;  // validated at parse time
        }
    }
    return out;
}

}  // namespace velnor::providers
