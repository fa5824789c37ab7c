#include "core/services/providers/common/provider_url.h"

#include "core/platform/http/url.h"
#include "core/services/providers/common/provider_text.h"

namespace velnor::providers {

std::optional<UrlParts> parseUrl(std::string_view text) {
    auto url = Url::parse(text);
    if (!url || !url->host || url->host->empty())
        return std::nullopt;
    // Credentials never ride in a URL the provider layer sends to.
    if (url->user || url->password)
        return std::nullopt;
    std::string host = *url->host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return UrlParts{url->scheme, asciiLowercased(host), url->path};
}

bool isValidUrl(std::string_view text) {
    return parseUrl(text).has_value();
}

std::string appendingPathComponent(std::string_view base, std::string_view component) {
    // The component extends the path: a query or fragment of the base stays after it.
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
    // 127.0.0.0/8 written as a dotted quad.
    if (host.substr(0, 4) != "127.")
        return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        auto dot = host.find('.', start);
        std::string_view part =
            host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (part.empty() || part.size() > 3)
            return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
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
    return parts == 4;
}

bool isCredentialSafeUrl(std::string_view url) {
    auto parts = parseUrl(url);
    if (!parts)
        return false;
    if (parts->scheme == "https")
        return true;
    return parts->scheme == "http" && isLoopbackHost(parts->host);
}

}  // namespace velnor::providers
