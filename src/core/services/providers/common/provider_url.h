#pragma once

// URLs of vendor and relay endpoints: parsing, path appending and the transport-safety checks that
// decide where a credential may be sent.

#include <optional>
#include <string>
#include <string_view>

namespace velnor::providers {

struct UrlParts {
    std::string scheme;  // lower-cased
    std::string host;    // lower-cased, without IPv6 brackets
    std::string path;
};

// An absolute URL with a host (the platform's strict URL reading).
std::optional<UrlParts> parseUrl(std::string_view text);
bool isValidUrl(std::string_view text);

// `base` with one path component appended, with exactly one "/" between them.
std::string appendingPathComponent(std::string_view base, std::string_view component);

// "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(std::string_view host);
// True for https, and for http to a loopback host: the only places a credential may travel.
bool isCredentialSafeUrl(std::string_view url);

}  // namespace velnor::providers
