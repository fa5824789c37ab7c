/*
 * Builds JSON text by appending to one output string, and turns bytes into hexadecimal SHA-256
 * text. Strings and member keys share one escaping routine, so the same text gives the same bytes
 * whether it stands alone, in an object or in an array. Nothing here keeps state between calls.
 */
#include "core/services/research/research_canonical_json.h"

#include "core/platform/crypto/sha256.h"

namespace velnor {

namespace {

// Copies runs of plain bytes in one go: `plain` is where the pending run starts. For a"b the quote
// at index 1 flushes a, writes the escape and sets `plain` to 2; the append after the loop then
// adds b. When the text ends in an escaped byte, that last run is empty.
void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Bytes of 0x20 and above other than '"' and '\\' pass through: every non-ASCII scalar is
    // written as its own UTF-8, so copying its bytes is the same as walking scalars.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text.substr(plain));
    out.push_back('"');
}

void appendValue(std::string& out, const ResearchCanonicalJSON::Value& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // bool needs its own branch before the last one: std::to_string(true) would give 1
            // instead of true.
            if constexpr (std::is_same_v<V, std::string>)
                appendQuoted(out, v);
            else if constexpr (std::is_same_v<V, bool>)
                out += v ? "true" : "false";
            else
                out += std::to_string(v);
        },
        value);
}

// Two digits a byte, high half first, so 0x0a gives 0a and leading zeros stay.
std::string hex(const Sha256Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (const auto byte : digest) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out;
}

}  // namespace

std::string ResearchCanonicalJSON::object(const std::vector<Member>& members) {
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        appendQuoted(out, members[i].first);
        out.push_back(':');
        appendValue(out, members[i].second);
    }
    out.push_back('}');
    return out;
}

std::string ResearchCanonicalJSON::quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

std::string ResearchCanonicalJSON::serialize(const Value& value) {
    std::string out;
    appendValue(out, value);
    return out;
}

std::string ResearchCanonicalJSON::array(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        appendQuoted(out, texts[i]);
    }
    out.push_back(']');
    return out;
}

std::string ResearchDigest::sha256Hex(std::string_view text) {
    return hex(sha256(asBytes(text)));
}

std::string ResearchDigest::sha256Hex(ByteView bytes) {
    return hex(sha256(bytes));
}

// Uppercase digits are refused, so one digest has one accepted spelling and can be compared as
// plain text.
bool ResearchDigest::isCanonicalHex(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

}  // namespace velnor
