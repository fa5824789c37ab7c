#include "core/platform/crypto/byte_encoding.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace velnor {

namespace {

constexpr char standardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> decodingTable(const char* alphabet) {
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

constexpr auto standardTable = decodingTable(standardAlphabet);
constexpr auto urlTable = decodingTable(urlAlphabet);

// One table for each of a group's four places, the character's six bits already in their place
// of the group's 24; a character outside the alphabet sets the top byte instead, so that one OR
// over several groups tells whether any was outside.
using PlaceTable = std::array<std::uint32_t, 256>;
constexpr std::uint32_t outsideAlphabet = 0xFF000000;

struct GroupTables {
    std::array<PlaceTable, 4> places;
};

constexpr GroupTables groupTables(const std::array<std::uint8_t, 256>& table) {
    GroupTables tables{};
    for (int place = 0; place < 4; ++place)
        for (int c = 0; c < 256; ++c)
            tables.places[place][c] =
                table[c] == invalid ? outsideAlphabet : std::uint32_t{table[c]} << (18 - 6 * place);
    return tables;
}

constexpr auto standardGroups = groupTables(standardTable);
constexpr auto urlGroups = groupTables(urlTable);

inline std::uint32_t group(const unsigned char* from, const GroupTables& tables) {
    return tables.places[0][from[0]] | tables.places[1][from[1]] | tables.places[2][from[2]] |
           tables.places[3][from[3]];
}

// Two groups' six bytes, first byte first, in the top of a 64-bit word.
inline void storePair(std::uint8_t* to, std::uint32_t first, std::uint32_t second) {
    std::uint64_t word = std::uint64_t{first} << 40 | std::uint64_t{second} << 16;
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    std::memcpy(to, &word, sizeof word);
}

std::string encode(ByteView bytes, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t n = bytes[i] << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        if (pad)
            out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        if (pad)
            out += '=';
    }
    return out;
}

// Decodes unpadded text (padding already removed and checked by the caller). A saved workspace is
// kept as megabytes of this text: sixteen characters make twelve bytes a step, checked at once.
std::optional<Bytes> decodeUnpadded(std::string_view text,
                                    const std::array<std::uint8_t, 256>& table,
                                    const GroupTables& groups, std::size_t room = 0) {
    const std::size_t whole = text.size() / 4 * 4;
    const std::size_t rest = text.size() - whole;
    if (rest == 1)
        return std::nullopt;
    const std::size_t size = whole / 4 * 3 + (rest == 0 ? 0 : rest - 1);
    Bytes out;
    out.reserve(size + room);
    out.resize(size);
    std::uint8_t* to = out.data();
    const auto* from = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    // Each pair is stored as eight bytes, the last two overwritten next: the output must have
    // room for them past the step's twelve.
    for (; whole - i >= 16 && (whole - i) / 4 * 3 >= 14; i += 16, to += 12) {
        const std::uint32_t a = group(from + i, groups), b = group(from + i + 4, groups),
                            c = group(from + i + 8, groups), d = group(from + i + 12, groups);
        if (((a | b | c | d) & outsideAlphabet) != 0)
            return std::nullopt;
        storePair(to, a, b);
        storePair(to + 6, c, d);
    }
    for (; i < whole; i += 4) {
        const std::uint32_t n = group(from + i, groups);
        if ((n & outsideAlphabet) != 0)
            return std::nullopt;
        *to++ = static_cast<std::uint8_t>(n >> 16);
        *to++ = static_cast<std::uint8_t>(n >> 8);
        *to++ = static_cast<std::uint8_t>(n);
    }
    std::uint32_t n = 0;
    for (std::size_t i = whole; i < text.size(); ++i) {
        const std::uint8_t value = table[from[i]];
        if (value == invalid)
            return std::nullopt;
        n = n << 6 | value;
    }
    // Leftover bits must be zero, or two texts would decode to the same bytes.
    if (rest == 2) {
        if ((n & 0xF) != 0)
            return std::nullopt;
        *to = static_cast<std::uint8_t>(n >> 4);
    } else if (rest == 3) {
        if ((n & 0x3) != 0)
            return std::nullopt;
        *to++ = static_cast<std::uint8_t>(n >> 10);
        *to = static_cast<std::uint8_t>(n >> 2);
    }
    return out;
}

}  // namespace

std::string base64Encode(ByteView bytes) {
    return encode(bytes, standardAlphabet, true);
}

std::optional<Bytes> base64Decode(std::string_view text, std::size_t room) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // Exactly the padding that the length needs: "AA==" and "AAA=" but never "AAAA=" forms.
    const std::string_view body = text.substr(0, text.size() - padding);
    if (body.size() % 4 == 1)
        return std::nullopt;
    if (padding != (4 - body.size() % 4) % 4)
        return std::nullopt;
    return decodeUnpadded(body, standardTable, standardGroups, room);
}

std::string base64UrlEncode(ByteView bytes) {
    return encode(bytes, urlAlphabet, false);
}

std::optional<Bytes> base64UrlDecode(std::string_view text) {
    return decodeUnpadded(text, urlTable, urlGroups);
}

std::string hexEncode(ByteView bytes, bool uppercase) {
    const char* digits = uppercase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<Bytes> hexDecode(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

}  // namespace velnor
