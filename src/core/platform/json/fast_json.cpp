#include "core/platform/json/fast_json.h"

#include <bit>
#include <cstring>

#include "core/platform/crypto/byte_encoding.h"

namespace velnor {
namespace {

bool readHex4(const char* p, unsigned& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        int v = hexDigitValue(p[i]);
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

// Equality of short names and values: most candidates differ in length or first byte, which is
// settled without a call into memcmp.
inline bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// Index of the lowest byte whose high bit is set in a word read in memory order.
inline std::size_t firstFlaggedByte(std::uint64_t flags) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(flags)) / 8;
}

inline bool isJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline void skipWhitespace(const char*& p, const char* end) {
    while (p < end && isJsonSpace(*p))
        ++p;
}

// At the opening quote; on success `p` is past the closing one. One pass checks escapes, control
// characters and UTF-8; escapes are decoded only on demand.
bool scanString(const char*& p, const char* end, std::string_view& raw, bool& escaped) {
    const char* const start = p + 1;
    const char* c = start;
    escaped = false;
    while (true) {
        // Eight plain ASCII bytes at a time; a quote, backslash, control or non-ASCII byte stops
        // the word loop. It jumps straight to the first flagged byte: on little-endian that is
        // always a true hit (a borrow only runs upwards from one); a false alarm would land on a
        // plain byte, which the checks below simply step over.
        while (end - c >= 8) {
            std::uint64_t w;
            std::memcpy(&w, c, 8);
            constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
            auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
            const std::uint64_t special = zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\')) |
                                          ((w - ones * 0x20) & ~w & highs) | (w & highs);
            if (special) {
                c += firstFlaggedByte(special);
                break;
            }
            c += 8;
        }
        if (c >= end)
            return false;
        const auto u = static_cast<unsigned char>(*c);
        if (u == '"')
            break;
        if (u < 0x20)
            return false;
        if (u == '\\') {
            escaped = true;
            if (++c >= end)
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
                    if (end - c < 5 || !readHex4(c + 1, unit))
                        return false;
                    if (unit >= 0xDC00 && unit <= 0xDFFF)
                        return false;  // lone low surrogate
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        unsigned low;
                        if (end - c < 11 || c[5] != '\\' || c[6] != 'u' || !readHex4(c + 7, low) ||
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
            if (n == 0 || end - c < static_cast<std::ptrdiff_t>(n))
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
    p = c + 1;
    return true;
}

// true, false or null; `p` moves past it when it is there.
bool literalWord(const char*& p, const char* end, std::string_view word) {
    if (static_cast<std::size_t>(end - p) < word.size() ||
        std::memcmp(p, word.data(), word.size()) != 0)
        return false;
    p += word.size();
    return true;
}

// Plain integers only; fractions, exponents and overflow go to the full parser.
bool scanInteger(const char*& p, const char* end, std::int64_t& out) {
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (p >= end || *p < '0' || *p > '9')
        return false;
    if (*p == '0' && p + 1 < end && p[1] >= '0' && p[1] <= '9')
        return false;
    std::int64_t v = 0;  // accumulated negatively, so INT64_MIN fits
    while (p < end && *p >= '0' && *p <= '9') {
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, *p - '0', &v))
            return false;
        ++p;
    }
    if (p < end && (*p == '.' || *p == 'e' || *p == 'E'))
        return false;
    if (!negative) {
        if (v == INT64_MIN)
            return false;
        v = -v;
    }
    out = v;
    return true;
}

}  // namespace

// One loop with an explicit stack of open containers: the cursor stays in registers and each
// node is written once, which is most of the cost for the short payloads of a stream.
bool FastJson::parse(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();

    struct Open {
        std::uint32_t node;
        std::uint32_t lastChild;  // 0: none yet
        bool isObject;
    };
    Open stack[kMaxDepth + 1];
    int depth = 0;  // open containers; a value inside them sits at this depth

    if (nodes_.size() < 32)
        nodes_.resize(32);
    Node* nodes = nodes_.data();
    std::uint32_t count = 1;
    nodes[0] = Node{};
    std::uint32_t current = 0;  // the node whose value comes next

    // Appends a child to the innermost open container and makes it current.
    auto addChild = [&](std::string_view key) {
        if (count == nodes_.size()) {
            nodes_.resize(nodes_.size() * 2);
            nodes = nodes_.data();
        }
        const std::uint32_t child = count++;
        nodes[child] = Node{};
        nodes[child].key = key;
        Open& parent = stack[depth - 1];
        if (parent.lastChild)
            nodes[parent.lastChild].nextSibling = child;
        else
            nodes[parent.node].firstChild = child;
        parent.lastChild = child;
        current = child;
    };
    // At an object member's opening quote (after whitespace): reads `"key":` and adds the child.
    auto memberKey = [&]() {
        if (p >= end || *p != '"')
            return false;
        std::string_view key;
        bool keyEscaped;
        if (!scanString(p, end, key, keyEscaped) || keyEscaped)
            return false;
        skipWhitespace(p, end);
        if (p >= end || *p != ':')
            return false;
        ++p;
        addChild(key);
        return true;
    };

    while (true) {
        // A value for `current`.
        skipWhitespace(p, end);
        if (p >= end || depth > kMaxDepth)
            return false;
        Node& node = nodes[current];
        switch (*p) {
            case '{':
            case '[': {
                const bool isObject = *p == '{';
                node.kind = isObject ? Kind::object : Kind::array;
                ++p;
                skipWhitespace(p, end);
                if (p < end && *p == (isObject ? '}' : ']')) {
                    ++p;
                    break;  // empty: the value is complete
                }
                stack[depth++] = Open{current, 0, isObject};
                if (isObject) {
                    if (!memberKey())
                        return false;
                } else {
                    addChild({});
                }
                continue;
            }
            case '"': {
                std::string_view raw;
                bool escaped;
                if (!scanString(p, end, raw, escaped))
                    return false;
                node.kind = Kind::string;
                node.raw = raw;
                node.escaped = escaped;
                break;
            }
            case 't':
                if (!literalWord(p, end, "true"))
                    return false;
                node.kind = Kind::boolean;
                node.integer = 1;
                break;
            case 'f':
                if (!literalWord(p, end, "false"))
                    return false;
                node.kind = Kind::boolean;
                break;
            case 'n':
                if (!literalWord(p, end, "null"))
                    return false;
                node.kind = Kind::null;
                break;
            default:
                if (!scanInteger(p, end, node.integer))
                    return false;
                node.kind = Kind::integer;
                break;
        }
        // A value is complete: close the containers it completes, then move to the next value.
        while (true) {
            skipWhitespace(p, end);
            if (depth == 0)
                return p == end;
            if (p >= end)
                return false;
            Open& open = stack[depth - 1];
            if (*p == ',') {
                ++p;
                if (open.isObject) {
                    skipWhitespace(p, end);
                    if (!memberKey())
                        return false;
                } else {
                    addChild({});
                }
                break;
            }
            if (*p != (open.isObject ? '}' : ']'))
                return false;
            ++p;
            --depth;
        }
    }
}

const FastJson::Node* FastJson::member(const Node& object, std::string_view key) const {
    if (object.kind != Kind::object)
        return nullptr;
    const Node* found = nullptr;
    for (std::uint32_t i = object.firstChild; i != 0; i = nodes_[i].nextSibling)
        if (sameText(nodes_[i].key, key))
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
    return v->escaped ? decoded(*v) == expected : sameText(v->raw, expected);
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

bool FixedShape::string(FastJson::Node& out) {
    if (p_ >= end_ || *p_ != '"')
        return false;
    out = FastJson::Node{};
    out.kind = FastJson::Kind::string;
    return scanString(p_, end_, out.raw, out.escaped);
}

bool FixedShape::integer(std::int64_t& out) {
    return p_ < end_ && scanInteger(p_, end_, out);
}

}  // namespace velnor
