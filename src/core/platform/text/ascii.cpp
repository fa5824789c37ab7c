/*
 * Changes ASCII case in a copy of the text, and trims blanks by narrowing a view.
 */
#include "core/platform/text/ascii.h"

namespace velnor::text {

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

std::string asciiUppercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiUpper(c);
    return out;
}

// The result points into the caller's text, which must outlive it; text of blanks alone gives an
// empty view.
std::string_view trimBlanks(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace velnor::text
