/*
 * Runs each input through the base64, base64url and hex decoders in turn, and traps when encoding
 * the decoded bytes again does not give the input back.
 */
#include <cstdint>
#include <string_view>

#include "core/platform/crypto/byte_encoding.h"

// Strict decoders accept only canonical text: whatever decodes must encode back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = velnor::base64Decode(text); bytes && velnor::base64Encode(*bytes) != text)
        __builtin_trap();
    if (auto bytes = velnor::base64UrlDecode(text);
        bytes && velnor::base64UrlEncode(*bytes) != text)
        __builtin_trap();
    if (auto bytes = velnor::hexDecode(text)) {
        const auto lower = velnor::hexEncode(*bytes);
        const auto upper = velnor::hexEncode(*bytes, true);
        // Hex input may mix cases, so each character is compared with both spellings: "aF" passes,
        // its 'a' matching "af" and its 'F' matching "AF".
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != lower[i] && text[i] != upper[i])
                __builtin_trap();
    }
    return 0;
}
