#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// An absolute URL split into its components (RFC 3986), strictly: text with characters a URL
// may not hold (spaces, quotes, control bytes, raw non-ASCII), a malformed percent escape, an
// escape that decodes to invalid UTF-8, a bad port or a stray "@" is no URL at all.
//
// Components are kept percent-decoded; `string()` encodes each one for its place, so a value
// holding "&", "=", "#" or "/" survives a round trip where it can be told apart.
struct Url {
    struct QueryItem {
        std::string name;
        std::optional<std::string> value;  // none for "?flag", empty for "?flag="

        bool operator==(const QueryItem&) const = default;
    };

    std::string scheme;  // lower-case
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;  // present whenever there is an authority ("//"), maybe empty
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::vector<QueryItem>> queryItems;  // none without "?"; "?" alone is empty
    std::optional<std::string> fragment;

    static std::optional<Url> parse(std::string_view text);

    // The encoded URL, or nothing when the components cannot form one: a malformed scheme, a
    // user or port without a host, a host with characters no host may hold, a path beside a
    // host that does not begin with "/", or a path beginning "//" without a host.
    std::optional<std::string> string() const;

    bool operator==(const Url&) const = default;
};

// Where a component goes, which decides the characters left as they are.
enum class UrlComponent { user, password, host, path, queryItem, fragment };

// Percent-encodes every byte not allowed unencoded in `component`, with upper-case hex digits.
std::string percentEncode(std::string_view text, UrlComponent component);
// Decodes "%XX" escapes; nothing for a malformed escape or a result that is not UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

// ---- endpoints ----------------------------------------------------------------------------------

// True for the URL of an endpoint requests are sent to: absolute, with a non-empty host and no
// user or password (credentials never ride in a URL).
bool isValidEndpointUrl(std::string_view text);

// `base` with one path component appended, with exactly one "/" between them; a query or fragment
// of `base` stays after the new component.
std::string appendingPathComponent(std::string_view base, std::string_view component);

// "localhost", 127.0.0.0/8 written as a dotted quad, or ::1 (compared as given: lower-case, no
// brackets).
bool isLoopbackHost(std::string_view host);
// True for an https endpoint, and for an http endpoint on a loopback host: the only places a
// credential may travel.
bool isCredentialSafeUrl(std::string_view url);

}  // namespace velnor
