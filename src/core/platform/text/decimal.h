#pragma once

// Strict reading of decimal numbers from outside text (environment values, headers, settings):
// the whole text is the number, or there is none.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velnor::text {

// A whole-text decimal integer with an optional sign, fitting 64 bits; nothing for anything else
// (white space included).
std::optional<std::int64_t> parseStrictInteger(std::string_view text);
// A whole-text decimal floating-point number (no surrounding white space, nothing after it).
std::optional<double> parseStrictDouble(std::string_view text);

}  // namespace velnor::text
