/*
 * Turns a team-access request into one HTTP exchange and the answer into a plain response. `send`
 * forms the URL from the configured base, lets edgeFunctionHttpRequest build the HTTP request,
 * passes that to the shared HttpTransport and reads Retry-After from the answer's headers. A URL
 * that cannot be formed fails before anything is sent, while a transport error and a cancellation
 * both surface as `offline`. The status is handed on unjudged.
 */
#include "core/services/team_access/team_access_transport.h"

#include <charconv>

#include "core/platform/crypto/uuid.h"
#include "core/services/team_access/edge_function_request.h"
#include "core/tenancy/invite_error.h"

namespace velnor {

std::string makeEdgeFunctionRequestID() {
    return "req_" + Uuid::random().compactHex(/*upperCase=*/false);
}

std::string_view TeamAccessHTTPRequest::rawValue(Method method) {
    switch (method) {
        case Method::get:
            return "GET";
        case Method::post:
            return "POST";
        case Method::patch:
            return "PATCH";
    }
    // Each case above returns, so this is reached only by a value outside the enum; it keeps the
    // function from running off its end.
    return "GET";
}

std::string_view TeamAccessHTTPRequest::rawValue(FunctionSlug function) {
    // Any slug but invitationsAdmin takes the second name, so a new enumerator needs its own
    // branch here and an entry in functionFromRawValue's list.
    return function == FunctionSlug::invitationsAdmin ? "invitations-admin" : "invitations-handoff";
}

std::optional<TeamAccessHTTPRequest::Method> TeamAccessHTTPRequest::methodFromRawValue(
    std::string_view raw) {
    // Searching through rawValue keeps both directions on one set of spellings. The match is
    // exact, so "get" gives nothing, and a method left out of this list would never be parsed
    // back.
    for (const auto method : {Method::get, Method::post, Method::patch})
        if (rawValue(method) == raw)
            return method;
    return std::nullopt;
}

std::optional<TeamAccessHTTPRequest::FunctionSlug> TeamAccessHTTPRequest::functionFromRawValue(
    std::string_view raw) {
    for (const auto function : {FunctionSlug::invitationsAdmin, FunctionSlug::invitationsHandoff})
        if (rawValue(function) == raw)
            return function;
    return std::nullopt;
}

HttpTeamAccessTransport::HttpTeamAccessTransport(BackendEndpoint config,
                                                 std::shared_ptr<HttpTransport> http)
    : config_(std::move(config)), http_(std::move(http)) {}

std::string HttpTeamAccessTransport::url(const TeamAccessHTTPRequest& request,
                                         const BackendEndpoint& config) {
    const auto base = Url::parse(config.url);
    // The base may have a path but no query or fragment: the text appended below would become part
    // of either instead of extending the path.
    if (!base || !base->host || base->queryItems || base->fragment)
        throw InviteError(InviteError::Code::invalidRequest);
    std::string text = config.url;
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    text += "/";
    text += functionsBase;
    text += "/";
    text += TeamAccessHTTPRequest::rawValue(request.function);
    std::string_view path = request.path;
    // Empty pieces are skipped, so "/a//b/" is appended as "/a/b". Pieces are copied as they are
    // because the caller has escaped them; escaping again would turn "%20" into "%2520".
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto piece = path.substr(0, slash);
        if (!piece.empty()) {
            text += "/";
            text += piece;
        }
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    // An item without a value is written as its bare name: `a` with none and `b` with 1 give
    // "?a&b=1".
    if (!request.query.empty()) {
        char separator = '?';
        for (const auto& item : request.query) {
            text += separator;
            separator = '&';
            text += percentEncode(item.name, UrlComponent::queryItem);
            if (item.value) {
                text += "=";
                text += percentEncode(*item.value, UrlComponent::queryItem);
            }
        }
    }
    // A segment the caller failed to escape must not slip a different URL through.
    if (!Url::parse(text))
        throw InviteError(InviteError::Code::invalidRequest);
    return text;
}

std::optional<std::int64_t> HttpTeamAccessTransport::parseRetryAfter(std::string_view value) {
    if (value.empty())
        return std::nullopt;
    std::string_view digits = value;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // A lone sign leaves no digits and is refused here, as is a second sign.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-')
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Parse with the sign attached so the most negative value still fits.
    const std::string signedText = (negative ? "-" : "") + std::string(digits);
    std::int64_t result = 0;
    // from_chars accepts a minus but no plus, which is why signedText leaves the plus out. A
    // number beyond 64 bits, such as 9223372036854775808, sets `error` and gives nothing instead
    // of wrapping.
    const auto [end, error] =
        std::from_chars(signedText.data(), signedText.data() + signedText.size(), result);
    if (error != std::errc() || end != signedText.data() + signedText.size())
        return std::nullopt;
    return result;
}

TeamAccessHTTPResponse HttpTeamAccessTransport::send(const TeamAccessHTTPRequest& request,
                                                     std::stop_token stop) {
    const HttpRequest http = edgeFunctionHttpRequest(request, url(request, config_), config_);
    HttpResponse response;
    try {
        response = http_->send(http, stop);
    } catch (const HttpError&) {
        throw InviteError(InviteError::Code::offline);
    } catch (const CancelledError&) {
        throw InviteError(InviteError::Code::offline);  // a stopped send is one that failed
    }
    // A missing header and one that is not an integer, such as an HTTP date, both leave this
    // empty. A negative number is passed on unchanged, so callers cannot assume a value of zero or
    // more.
    std::optional<std::int64_t> retryAfter;
    if (const auto header = response.headers.value("Retry-After"))
        retryAfter = parseRetryAfter(*header);
    return {response.status, std::move(response.body), retryAfter};
}

}  // namespace velnor
