/*
 * Turns URL text into percent-decoded components and back, and decides from the parsed form
 * whether an endpoint may carry a credential. Reading cuts off the scheme, fragment, query and
 * authority in that order and leaves the path; a bad piece anywhere makes the whole text
 * unreadable. Writing encodes each component with its own set of plain characters, so a ":" in a
 * user name or a "&" in a query value is not read back as a delimiter. The endpoint checks share
 * one parse that brings the host into the form the loopback test compares. No state is kept
 * between calls.
 */
#include "core/platform/http/url.h"

#include <charconv>

#include "core/platform/text/ascii.h"
#include "core/platform/text/text.h"

namespace velnor {
namespace {

// Spelled-out ASCII ranges do not depend on the locale and give false for bytes above 0x7F, where
// std::isalpha on a negative char would be undefined.
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

// Characters a component may hold unencoded when read, besides "%" escapes.
bool allowedInUserInfo(char c) {
    return isUnreserved(c) || isSubDelim(c) || c == ':';
}
bool allowedInRegName(char c) {
    return isUnreserved(c) || isSubDelim(c);
}
bool allowedInPath(char c) {
    return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/';
}
bool allowedInQuery(char c) {
    return allowedInPath(c) || c == '?';
}

// Characters left as they are when a component is written.
bool keptUnencoded(char c, UrlComponent component) {
    // These sets must agree with the way parsing splits. A user leaves out ":" because the first
    // ":" ends the user name, while a password may hold it plain. "%" is in no set, so a literal
    // percent sign is written "%25" and decodes back to itself.
    switch (component) {
        case UrlComponent::user:
        case UrlComponent::host:
            return isUnreserved(c) || isSubDelim(c);
        case UrlComponent::password:
            return isUnreserved(c) || isSubDelim(c) || c == ':';
        case UrlComponent::path:
            return allowedInPath(c);
        case UrlComponent::queryItem:
            // "&" and "=" delimit items, and "+" reads as a space to many servers.
            return allowedInQuery(c) && c != '&' && c != '=' && c != '+';
        case UrlComponent::fragment:
            return allowedInQuery(c);
    }
    return false;
}

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0]))
        return false;
    for (const char c : s)
        if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'))
            return false;
    return true;
}

// Inside the brackets of an IP literal: IPv6 text or the IPvFuture form.
bool validIpLiteral(std::string_view s) {
    // The length of 3 demands at least one character between the brackets. "%" is not accepted
    // inside, so a literal needs no decoding and is stored and written back verbatim.
    if (s.size() < 3 || s.front() != '[' || s.back() != ']')
        return false;
    for (const char c : s.substr(1, s.size() - 2))
        if (!(isUnreserved(c) || isSubDelim(c) || c == ':'))
            return false;
    return true;
}

// Raw characters are checked before decoding, because afterwards an escaped "%20" could not be
// told from a raw space, which is refused. The "%" signs are passed over here; percentDecode
// judges whether their escapes are well formed.
template <typename Allowed>
std::optional<std::string> decodeComponent(std::string_view raw, Allowed allowed) {
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (raw[i] != '%' && !allowed(raw[i]))
            return std::nullopt;
    return percentDecode(raw);
}

bool parseAuthority(std::string_view authority, Url& url) {
    std::string_view hostPort = authority;
    // Splitting at the first "@" leaves a second one in the host part, where no character set
    // accepts it: "u@h@x" gives the host "h@x" and fails.
    if (const auto at = authority.find('@'); at != std::string_view::npos) {
        const auto userInfo = authority.substr(0, at);
        hostPort = authority.substr(at + 1);
        // The first ":" separates user and password, and later ones belong to the password:
        // "a:b:c" is user "a", password "b:c". Without a colon, substr(0, npos) takes the whole
        // text and the password stays unset, unlike "a:", which sets an empty one.
        const auto colon = userInfo.find(':');
        auto user = decodeComponent(userInfo.substr(0, colon), allowedInUserInfo);
        if (!user)
            return false;
        url.user = std::move(*user);
        if (colon != std::string_view::npos) {
            auto password = decodeComponent(userInfo.substr(colon + 1), allowedInUserInfo);
            if (!password)
                return false;
            url.password = std::move(*password);
        }
    }
    std::string_view portText;
    bool hasPort = false;
    // A bracketed host is handled apart because its own colons would otherwise be taken for the
    // start of the port. After the "]" nothing but ":" and a port may follow.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos)
            return false;
        const auto literal = hostPort.substr(0, close + 1);
        if (!validIpLiteral(literal))
            return false;
        url.host = std::string(literal);
        const auto rest = hostPort.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            hasPort = true;
            portText = rest.substr(1);
        }
    } else {
        const auto colon = hostPort.find(':');
        auto host = decodeComponent(hostPort.substr(0, colon), allowedInRegName);
        if (!host)
            return false;
        url.host = std::move(*host);
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = hostPort.substr(colon + 1);
        }
    }
    // "host:" with nothing after the colon is accepted and leaves the port unset, so it is written
    // back without the colon.
    if (hasPort && !portText.empty()) {
        for (const char c : portText)
            if (!isDigit(c))
                return false;
        unsigned value = 0;
        const auto [end, ec] =
            std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // from_chars reports a number too large for unsigned through ec; smaller ones must still
        // fit 16 bits before the cast, so 65535 passes and 65536 fails.
        if (ec != std::errc{} || end != portText.data() + portText.size() || value > 65535)
            return false;
        url.port = static_cast<std::uint16_t>(value);
    }
    return true;
}

bool parseQuery(std::string_view query, Url& url) {
    std::vector<Url::QueryItem> items;
    // An empty query gives an empty list rather than one item with an empty name, which keeps "?"
    // alone distinct from no query at all.
    if (!query.empty()) {
        std::size_t start = 0;
        while (true) {
            const auto amp = query.find('&', start);
            const auto piece =
                query.substr(start, amp == std::string_view::npos ? amp : amp - start);
            // The first "=" ends the name, so "a=b=c" has the value "b=c". For "x=1&y&z=" the
            // items are x with "1", y with no value and z with an empty one; "a&&b" yields an item
            // with an empty name in the middle.
            const auto eq = piece.find('=');
            auto name = decodeComponent(piece.substr(0, eq), allowedInQuery);
            if (!name)
                return false;
            Url::QueryItem item{std::move(*name), std::nullopt};
            if (eq != std::string_view::npos) {
                auto value = decodeComponent(piece.substr(eq + 1), allowedInQuery);
                if (!value)
                    return false;
                item.value = std::move(*value);
            }
            items.push_back(std::move(item));
            if (amp == std::string_view::npos)
                break;
            start = amp + 1;
        }
    }
    url.queryItems = std::move(items);
    return true;
}

}  // namespace

std::string percentEncode(std::string_view text, UrlComponent component) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (keptUnencoded(c, component)) {
            out.push_back(c);
        } else {
            // char may be signed, and shifting a negative value would give a negative index into
            // kHex. As unsigned, byte 0xE9 becomes "%E9".
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits are checked up front because from_chars would accept "4g" as 4 and its
        // result is not looked at below. The bound refuses escapes cut short, such as "%4" at the
        // end.
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
            return std::nullopt;
        unsigned value = 0;
        std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        out.push_back(static_cast<char>(value));
        i += 2;
    }
    // UTF-8 is checked on the whole result, since one character may span several escapes: "%C3%A9"
    // is valid together, though neither byte is alone.
    if (!text::isValidUtf8(out))
        return std::nullopt;
    return out;
}

std::optional<Url> Url::parse(std::string_view text) {
    Url url;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto scheme = text.substr(0, colon);
    if (!validScheme(scheme))
        return std::nullopt;
    url.scheme = text::asciiLowercased(scheme);

    auto rest = text.substr(colon + 1);
    // The fragment goes first because it may itself contain "?" and "/", and the query goes before
    // the authority because it may contain "/" and "@". Another order would cut inside them.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        auto fragment = decodeComponent(rest.substr(hash + 1), allowedInQuery);
        if (!fragment)
            return std::nullopt;
        url.fragment = std::move(*fragment);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        if (!parseQuery(rest.substr(question + 1), url))
            return std::nullopt;
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        const auto slash = rest.find('/');
        if (!parseAuthority(rest.substr(0, slash), url))
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    auto path = decodeComponent(rest, allowedInPath);
    if (!path)
        return std::nullopt;
    // An escaped "%2F" is a plain "/" from here on and is written back as one.
    url.path = std::move(*path);
    return url;
}

std::optional<std::string> Url::string() const {
    if (!validScheme(scheme))
        return std::nullopt;
    if (!host && (user || password || port))
        return std::nullopt;
    if (password && !user)
        return std::nullopt;
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (user) {
            out += percentEncode(*user, UrlComponent::user);
            if (password)
                out += ":" + percentEncode(*password, UrlComponent::password);
            out += "@";
        }
        // A bracketed literal is copied as it is; percentEncode would turn its brackets into "%5B"
        // and "%5D".
        if (!host->empty() && host->front() == '[') {
            if (!validIpLiteral(*host))
                return std::nullopt;
            out += *host;
        } else {
            out += percentEncode(*host, UrlComponent::host);
        }
        if (port)
            out += ":" + std::to_string(*port);
        // Without the leading "/", host "a.com" and path "x" would run together as "a.comx".
        if (!path.empty() && path.front() != '/')
            return std::nullopt;
    } else if (path.substr(0, 2) == "//") {
        // Written out, such a path would be read back as an authority.
        return std::nullopt;
    }
    out += percentEncode(path, UrlComponent::path);
    if (queryItems) {
        out += "?";
        for (std::size_t i = 0; i < queryItems->size(); ++i) {
            const auto& item = (*queryItems)[i];
            if (i > 0)
                out += "&";
            out += percentEncode(item.name, UrlComponent::queryItem);
            if (item.value)
                out += "=" + percentEncode(*item.value, UrlComponent::queryItem);
        }
    }
    if (fragment)
        out += "#" + percentEncode(*fragment, UrlComponent::fragment);
    return out;
}

namespace {

struct Endpoint {
    std::string scheme;
    std::string host;  // lower-cased, without IPv6 brackets
};

std::optional<Endpoint> parseEndpoint(std::string_view text) {
    auto url = Url::parse(text);
    if (!url || !url->host || url->host->empty() || url->user || url->password)
        return std::nullopt;
    std::string_view host = *url->host;
    // "[::1]" becomes "::1", the spelling isLoopbackHost compares against.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return Endpoint{std::move(url->scheme), text::asciiLowercased(host)};
}

}  // namespace

bool isValidEndpointUrl(std::string_view text) {
    return parseEndpoint(text).has_value();
}

std::string appendingPathComponent(std::string_view base, std::string_view component) {
    const auto tailStart = base.find_first_of("?#");
    std::string_view tail =
        tailStart == std::string_view::npos ? std::string_view() : base.substr(tailStart);
    std::string out(base.substr(0, base.size() - tail.size()));
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    while (!component.empty() && component.front() == '/')
        component.remove_prefix(1);
    out += '/';
    out += component;
    out += tail;
    return out;
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1" || host == "0:0:0:0:0:0:0:1")
        return true;
    if (host.substr(0, 4) != "127.")
        return false;
    int parts = 0;
    std::size_t start = 0;
    // start may equal the size after a trailing dot; the empty part this yields makes "127.0.0."
    // fail.
    while (start <= host.size()) {
        auto dot = host.find('.', start);
        std::string_view part =
            host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        // Three digits at most keep value below 1000, so the sum cannot overflow.
        if (part.empty() || part.size() > 3)
            return false;
        int value = 0;
        for (char c : part) {
            if (!isDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // Short forms such as "127.1" are refused, as are names like "127.example", which fail on the
    // first letter.
    return parts == 4;
}

bool isCredentialSafeUrl(std::string_view url) {
    const auto endpoint = parseEndpoint(url);
    if (!endpoint)
        return false;
    // The comparison can be exact because Url::parse has lower-cased the scheme. The host is
    // judged by its text, with no name lookup, and who listens on the port is not asked here.
    if (endpoint->scheme == "https")
        return true;
    return endpoint->scheme == "http" && isLoopbackHost(endpoint->host);
}

}  // namespace velnor
