/*
 * Splits a token at its dots and turns single segments into bytes, checking neither the number of
 * segments nor any signature.
 */
#include "core/services/auth/jwt_segments.h"

#include <string>

#include "core/platform/crypto/byte_encoding.h"

namespace velnor::jwt_segments {

// The views point into the caller's text, which must outlive them. "a..b" gives "a", "" and "b";
// empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view token) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = token.find('.', start);
        pieces.push_back(token.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return pieces;
}

std::optional<Bytes> decode(std::string_view segment) {
    std::string text(segment);
    for (char& c : text) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    // Restores dropped padding: "YWI" becomes "YWI=", which decodes to "ab".
    while (text.size() % 4 != 0)
        text.push_back('=');
    return base64Decode(text);
}

}  // namespace velnor::jwt_segments
