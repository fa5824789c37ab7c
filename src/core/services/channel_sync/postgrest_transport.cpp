#include "core/services/channel_sync/postgrest_transport.h"

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/foundation/error_code_table.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/http/url.h"

namespace velnor {

namespace {

using Kind = ChannelMessageError::Kind;

// The error carries no wording: the store turns each case into what the user reads, and logs
// name the case.
constexpr auto kCodes = errorCodeTable<Kind>({
    {Kind::rateLimited, "rateLimited", "RATE_LIMITED"},
    {Kind::server, "server", {}},
    {Kind::notSignedIn, "notSignedIn", {}},
    {Kind::unauthenticated, "unauthenticated", "UNAUTHENTICATED"},
    {Kind::workspaceAccessRevoked, "workspaceAccessRevoked", "WORKSPACE_ACCESS_REVOKED"},
    {Kind::channelUnavailable, "channelUnavailable", "CHANNEL_UNAVAILABLE"},
    {Kind::roleForbidden, "roleForbidden", "ROLE_FORBIDDEN"},
    {Kind::invalidRequest, "invalidRequest", "INVALID_REQUEST"},
    {Kind::kindNotRepresentable, "kindNotRepresentable", {}},
    {Kind::offline, "offline", {}},
    {Kind::malformedResponse, "malformedResponse", {}},
});
static_assert(kCodes.inDeclarationOrder());

std::string_view methodName(PostgRESTRequest::Method method) {
    return method == PostgRESTRequest::Method::post ? "POST" : "GET";
}

}  // namespace

ChannelMessageError::ChannelMessageError(Kind kind, std::optional<std::int64_t> retryAfterSeconds,
                                         std::int64_t status, std::optional<std::string> code)
    : Error(std::string(kCodes[kind].name), std::string()),
      kind_(kind),
      retryAfterSeconds_(kind == Kind::rateLimited ? retryAfterSeconds : std::nullopt),
      status_(status),
      code_(std::move(code)) {}

ChannelMessageError ChannelMessageError::map(std::int64_t status,
                                             const std::optional<std::string>& sentinel,
                                             std::optional<std::int64_t> retryAfterSeconds) {
    if (sentinel) {
        if (const auto kind = kCodes.fromWire(*sentinel))
            return ChannelMessageError(*kind, retryAfterSeconds);
    }
    switch (status) {
        case 401:
            return ChannelMessageError(Kind::unauthenticated);
        case 429:
            return ChannelMessageError(Kind::rateLimited, retryAfterSeconds);
        case 403:
            return ChannelMessageError(Kind::roleForbidden);
        default:
            return ChannelMessageError(Kind::server, std::nullopt, status, sentinel);
    }
}

ChannelMessageError ChannelMessageError::fromResponse(const PostgRESTResponse& response) {
    std::optional<std::string> sentinel;
    const auto envelope = nlohmann::json::parse(response.body, nullptr, false);
    if (envelope.is_object()) {
        const auto member = [&](const char* key) -> std::optional<const nlohmann::json*> {
            const auto it = envelope.find(key);
            if (it == envelope.end() || it->is_null())
                return nullptr;
            if (!it->is_string())
                return std::nullopt;  // the envelope does not decode
            return &*it;
        };
        const auto message = member("message");
        const auto code = member("code");
        if (message && code && *message)
            sentinel = (*message)->get<std::string>();
    }
    return map(response.status, sentinel, response.retryAfterSeconds);
}

std::optional<std::int64_t> parseRetryAfterSeconds(std::string_view value) {
    if (value.empty())
        return std::nullopt;
    std::string_view digits = value;
    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // from_chars takes the '-' but not the '+'.
    const std::string_view number = value.front() == '+' ? digits : value;
    std::int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    if (ec != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    // A wait cannot lie in the past: a negative value means retry now.
    return seconds < 0 ? 0 : seconds;
}

HttpPostgRESTTransport::HttpPostgRESTTransport(SupabaseConfig config,
                                               std::shared_ptr<HttpTransport> http)
    : config_(std::move(config)), http_(std::move(http)) {
    if (!http_)
        throw std::invalid_argument("HttpPostgRESTTransport: an HTTP transport is required");
}

std::optional<std::string> HttpPostgRESTTransport::url(const PostgRESTRequest& request,
                                                       const SupabaseConfig& config) {
    auto parsed = Url::parse(config.url);
    if (!parsed || !parsed->host || parsed->host->empty())
        return std::nullopt;
    std::string path = parsed->path;
    const auto append = [&](std::string_view segment) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += segment;
    };
    append("rest");
    append("v1");
    if (request.route.kind == PostgRESTRoute::Kind::rpc)
        append("rpc");
    if (request.route.name.empty() || request.route.name.find('/') != std::string::npos)
        return std::nullopt;
    append(request.route.name);
    parsed->path = std::move(path);
    if (request.query.empty()) {
        parsed->queryItems.reset();
    } else {
        std::vector<Url::QueryItem> items;
        items.reserve(request.query.size());
        for (const auto& [name, value] : request.query)
            items.push_back({name, value});
        parsed->queryItems = std::move(items);
    }
    parsed->fragment.reset();
    return parsed->string();
}

PostgRESTResponse HttpPostgRESTTransport::send(const PostgRESTRequest& request,
                                               std::stop_token stop) {
    const auto target = url(request, config_);
    if (!target)
        throw ChannelMessageError(Kind::invalidRequest);
    HttpRequest http;
    http.method = std::string(methodName(request.method));
    http.url = *target;
    http.timeout = std::chrono::seconds(60);
    http.maxResponseBytes = kMaxResponseBytes;
    http.headers.add("apikey", config_.anonKey);
    http.headers.add("Authorization", "Bearer " + request.accessToken);
    http.headers.add("Accept", "application/json");
    http.headers.add("Cache-Control", "no-store");
    http.headers.add("X-Request-ID", request.requestID);
    if (request.body) {
        http.body = *request.body;
        http.headers.add("Content-Type", "application/json");
    }
    HttpResponse response;
    try {
        response = http_->send(http, stop);
    } catch (const HttpError& error) {
        if (error.kind() == HttpErrorKind::tooLarge)
            throw PostgRESTResponseTooLarge(error.status());
        throw ChannelMessageError(Kind::offline);
    } catch (...) {
        // Whatever ended the exchange (the connection, the time-out, a cancelled caller) it
        // reached no answer.
        throw ChannelMessageError(Kind::offline);
    }
    PostgRESTResponse result;
    result.status = response.status;
    result.body = std::move(response.body);
    if (const auto retryAfter = response.headers.value("Retry-After"))
        result.retryAfterSeconds = parseRetryAfterSeconds(*retryAfter);
    return result;
}

PostgRESTCredentials PostgRESTCredentials::from(std::shared_ptr<AccessTokenProviding> tokens) {
    if (!tokens)
        tokens = std::make_shared<UnavailableAccessTokenProvider>();
    PostgRESTCredentials credentials;
    credentials.accessToken = [tokens](std::stop_token stop) {
        return tokens->validAccessToken(AccessTokenProviding::minimumTTL, stop).reveal();
    };
    credentials.forceRefreshedAccessToken = [tokens](std::stop_token stop) {
        return tokens->forceRefreshedAccessToken(stop).reveal();
    };
    credentials.requestID = &PostgRESTCredentials::makeRequestID;
    return credentials;
}

std::string PostgRESTCredentials::makeRequestID() {
    return "req_" + Uuid::random().compactHex(/*upperCase=*/false);
}

std::string performAuthorisedPostgREST(PostgRESTTransport& transport,
                                       const PostgRESTCredentials& credentials,
                                       PostgRESTRequest request, std::stop_token stop) {
    request.requestID =
        credentials.requestID ? credentials.requestID() : PostgRESTCredentials::makeRequestID();
    try {
        if (!credentials.accessToken)
            throw ChannelMessageError(Kind::notSignedIn);
        request.accessToken = credentials.accessToken(stop);
    } catch (...) {
        throw ChannelMessageError(Kind::notSignedIn);
    }
    auto response = transport.send(request, stop);
    if (response.status == 401) {
        std::optional<std::string> fresh;
        try {
            const auto& refresh = credentials.forceRefreshedAccessToken
                                      ? credentials.forceRefreshedAccessToken
                                      : credentials.accessToken;
            fresh = refresh(stop);
        } catch (...) {
            // The first answer stands.
        }
        if (!fresh || *fresh == request.accessToken)
            throw ChannelMessageError::fromResponse(response);
        request.accessToken = std::move(*fresh);
        response = transport.send(request, stop);
    }
    if (!response.isSuccess())
        throw ChannelMessageError::fromResponse(response);
    return std::move(response.body);
}

}  // namespace velnor
