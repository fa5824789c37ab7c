#pragma once

// Small pieces the HTTP channels share.

#include <string>
#include <string_view>

namespace velnor {

// Percent-encodes every byte outside the RFC 3986 unreserved set (ASCII letters and digits, "-",
// ".", "_", "~") with upper-case hex digits: "+" becomes "%2B", a space "%20", "é" "%C3%A9".
std::string percentEncodeUnreserved(std::string_view text);

}  // namespace velnor
