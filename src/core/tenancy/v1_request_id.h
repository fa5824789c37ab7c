#pragma once

#include <string_view>

namespace velnor::V1RequestID {

// The backend's v1 request identifier: "req_" and 32 lower-case hexadecimal digits, 36 bytes in
// all. Only identifiers of this form are trusted or shown to people.
constexpr bool isValid(std::string_view text) {
    constexpr std::string_view prefix = "req_";
    if (text.size() != 36 || text.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : text.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

}  // namespace velnor::V1RequestID
