#include "core/tenancy/invite_draft_separators.h"

namespace velnor {
namespace {

// The length in bytes of the separator that starts at `i`, or 0.
std::size_t separatorAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    switch (byte(i)) {
        case ',':
        case ';':
        case ' ':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
            return 1;
        default:
            break;
    }
    // U+0085 is C2 85; U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (byte(i) == 0xC2 && i + 1 < text.size() && byte(i + 1) == 0x85)
        return 2;
    if (byte(i) == 0xE2 && i + 2 < text.size() && byte(i + 1) == 0x80 &&
        (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9))
        return 3;
    return 0;
}

}  // namespace

bool inviteDraftHoldsSeparator(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (separatorAt(text, i) > 0)
            return true;
    return false;
}

}  // namespace velnor
