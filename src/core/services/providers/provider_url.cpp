/*
 * Splits URLs into scheme, host and remainder by hand, and decides from those parts whether a
 * credential may be sent to them. The credential check depends on the parser's output form:
 * lower-case scheme and host, with IPv6 brackets removed, which is what the loopback test compares
 * against. The functions keep no state, and bad input gives an empty or false result instead of an
 * exception.
 */
#include "core/services/providers/provider_url.h"

#include "core/services/providers/provider_text.h"

namespace velnor::providers {

std::optional<UrlParts> parseUrl(std::string_view text) {
    // The bytes are read as unsigned so that those of non-ASCII text, from 0x80 up, don't turn
    // negative where char is signed and get rejected as control characters.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    auto sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    std::string_view scheme = text.substr(0, sep);
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(scheme.front())) return std::nullopt;
    for (char c : scheme)
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    std::string_view authorityAndRest = text.substr(sep + 3);
    auto authorityEnd = authorityAndRest.find_first_of("/?#");
    std::string_view authority = authorityAndRest.substr(0, authorityEnd);
    std::string_view rest =
        authorityEnd == std::string_view::npos ? std::string_view{} : authorityAndRest.substr(authorityEnd);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    std::string_view port;
    // Brackets mark an IPv6 address, whose own colons must not be taken for the port's:
    // "[::1]:8080" gives host "::1" and port ":8080". Without brackets the first colon ends the
    // host, so a bare "::1" has an empty host and is refused.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        port = authority.substr(close + 1);
    } else {
        auto colon = authority.find(':');
        host = authority.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    }
    if (host.empty()) return std::nullopt;
    // The port still carries its colon, so anything else directly after a closing bracket fails
    // here. A colon with no digits passes, and the number's range isn't checked.
    if (!port.empty()) {
        if (port.front() != ':') return std::nullopt;
        for (char c : port.substr(1))
            if (c < '0' || c > '9') return std::nullopt;
    }
    // The port and what follows it are joined unchanged, because paths and queries are
    // case-sensitive: "Host:8443/V1" gives "host" and ":8443/V1".
    return UrlParts{asciiLowercased(scheme), asciiLowercased(host), std::string(port) + std::string(rest)};
}

bool isValidUrl(std::string_view text) { return parseUrl(text).has_value(); }

// Leaves exactly one slash at the joint: "/v1//" with "/responses" gives "/v1/responses". An empty
// component leaves a trailing slash.
std::string appendingPathComponent(std::string_view base, std::string_view component) {
    std::string out(base);
    while (!out.empty() && out.back() == '/') out.pop_back();
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    out += '/';
    out += component;
    return out;
}

// Expects a lower-case host without brackets. Names are compared as text and never resolved, and
// an IPv6 loopback address in a spelling other than these two is refused.
bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1" || host == "0:0:0:0:0:0:0:1") return true;
    // 127.0.0.0/8 written as a dotted quad.
    if (host.substr(0, 4) != "127.") return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        auto dot = host.find('.', start);
        std::string_view part = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        // At most three digits means value can't exceed 999, so the sum below can't overflow
        // before it is compared with 255.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

bool isCredentialSafeUrl(std::string_view url) {
    // A URL that doesn't parse is refused, as is any scheme other than https and http.
    auto parts = parseUrl(url);
    if (!parts) return false;
    if (parts->scheme == "https") return true;
    return parts->scheme == "http" && isLoopbackHost(parts->host);
}

}  // namespace velnor::providers
