#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/bytes.h"

namespace velnor {

// Base64 (RFC 4648 section 4): standard alphabet, '=' padding, no line breaks.
std::string base64Encode(ByteView bytes);
// Strict: the length is a multiple of 4, padding only at the end and only as much as needed, no
// white space or other characters, and unused trailing bits are zero (so every text has exactly
// one decoding and one encoding). Anything else is nullopt. `room` more bytes are allocated
// behind the result, for a reader that reads past the end (see kJsonReadPadding).
std::optional<Bytes> base64Decode(std::string_view text, std::size_t room = 0);

// Base64url (RFC 4648 section 5) without padding, as in JWTs and PKCE code challenges.
std::string base64UrlEncode(ByteView bytes);
// Strict as above; '=' padding is refused.
std::optional<Bytes> base64UrlDecode(std::string_view text);

// The value of one hexadecimal digit of either case, or -1.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal, two digits per byte.
std::string hexEncode(ByteView bytes, bool uppercase = false);
// Even length, digits of either case, nothing else.
std::optional<Bytes> hexDecode(std::string_view text);

}  // namespace velnor
