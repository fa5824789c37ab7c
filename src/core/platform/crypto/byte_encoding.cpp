#include "core/platform/crypto/byte_encoding.h"

#include <array>
#include <cstdint>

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

// Decodes unpadded text (padding already removed and checked by the caller). Four characters
// make three bytes at a time: a saved workspace is kept as megabytes of this text.
std::optional<Bytes> decodeUnpadded(std::string_view text,
                                    const std::array<std::uint8_t, 256>& table) {
    const std::size_t whole = text.size() / 4 * 4;
    const std::size_t rest = text.size() - whole;
    if (rest == 1)
        return std::nullopt;
    Bytes out(whole / 4 * 3 + (rest == 0 ? 0 : rest - 1));
    std::uint8_t* to = out.data();
    const auto* from = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::uint32_t a = table[from[i]], b = table[from[i + 1]], c = table[from[i + 2]],
                            d = table[from[i + 3]];
        if (((a | b | c | d) & 0xC0) != 0)  // outside the alphabet
            return std::nullopt;
        const std::uint32_t n = a << 18 | b << 12 | c << 6 | d;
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

std::optional<Bytes> base64Decode(std::string_view text) {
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
    return decodeUnpadded(body, standardTable);
}

std::string base64UrlEncode(ByteView bytes) {
    return encode(bytes, urlAlphabet, false);
}

std::optional<Bytes> base64UrlDecode(std::string_view text) {
    return decodeUnpadded(text, urlTable);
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
