/*
 * Talks to the proxy for listing toolkits and connections and for starting a connection.
 * Config::resolve reads the address and make builds the service only when workspace, configuration
 * and transport are all present. The public calls then go through send, which fetches a token,
 * adds the headers and throws on any unsuccessful status, so the callers only decode successful
 * answers. The members do not change after construction, and the token is fetched anew for each
 * request.
 */
#include "core/services/connectors/composio_service.h"

#include "core/foundation/log.h"
#include "core/platform/http/url.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

// The file holds an address and perhaps notes; anything far larger is not one.
constexpr std::size_t kMaximumConfigBytes = 1 << 20;

}  // namespace

// The description becomes the message of the base class, which description() reads back; the kind
// selects the error's code.
ComposioServiceError::ComposioServiceError(Kind kind, int status, std::string text,
                                           std::string description)
    : Error(kind == Kind::http            ? "composioHttp"
            : kind == Kind::notConfigured ? "composioNotConfigured"
                                          : "composioNotSignedIn",
            std::move(description)),
      kind_(kind),
      status_(status),
      text_(std::move(text)) {}

ComposioServiceError ComposioServiceError::http(int status, std::string text) {
    // Built before the return, because the text is moved from there.
    std::string description = "Composio proxy error " + std::to_string(status) + ": " + text;
    return {Kind::http, status, std::move(text), std::move(description)};
}

ComposioServiceError ComposioServiceError::notConfigured() {
    return {Kind::notConfigured, 0, {}, "Composio proxy is not configured yet."};
}

ComposioServiceError ComposioServiceError::notSignedIn() {
    return {Kind::notSignedIn, 0, {}, "Sign in to manage connectors."};
}

// A missing file is the ordinary unconfigured case and stays silent, while other file errors are
// logged. Bad JSON, a missing proxyURL and a refused address give nothing without a log line.
std::optional<ComposioService::Config> ComposioService::Config::resolve(
    const std::filesystem::path& applicationSupportFolder) {
    const auto file = applicationSupportFolder / "composio.json";
    std::string bytes;
    try {
        bytes = readOwnFile(file, kMaximumConfigBytes);
    } catch (const RegularFileError& e) {
        if (e.kind() != RegularFileErrorKind::missing)
            log::warning("connectors", "{} was not used: {}", file.string(), e.detail());
        return std::nullopt;
    }
    try {
        const Json document = parseJson(bytes);
        const auto url = required<std::string>(document, "proxyURL");
        // The user's token goes to this address.
        if (!Url::parse(url) || !isCredentialSafeUrl(url))
            return std::nullopt;
        return Config{url};
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<ComposioService> ComposioService::make(
    std::optional<TenantID<WorkspaceScope>> workspaceID, std::optional<Config> config,
    ComposioConfig::AccessTokenProvider accessTokenProvider,
    std::shared_ptr<HttpTransport> transport) {
    // A missing token provider is not checked here; it shows up as notSignedIn at the first
    // request.
    if (!workspaceID || !config || !transport)
        return std::nullopt;
    return ComposioService(std::move(*config), *workspaceID, std::move(accessTokenProvider),
                           std::move(transport));
}

ComposioService::ComposioService(Config config, TenantID<WorkspaceScope> workspaceID,
                                 ComposioConfig::AccessTokenProvider accessTokenProvider,
                                 std::shared_ptr<HttpTransport> transport)
    : config_(std::move(config)),
      workspaceID_(workspaceID),
      accessTokenProvider_(std::move(accessTokenProvider)),
      transport_(std::move(transport)) {}

// Works on the parsed path, so a slash is added only when needed: "/api" and "/api/" both give
// "/api/toolkits" for "toolkits", and an empty path gives "/toolkits". The argument must not start
// with a slash, or the result has two.
std::string ComposioService::makeURL(std::string_view path) const {
    auto url = Url::parse(config_.proxyURL);
    if (!url)
        return config_.proxyURL;
    if (url->path.empty() || url->path.back() != '/')
        url->path.push_back('/');
    url->path += path;
    return url->string().value_or(config_.proxyURL);
}

std::string ComposioService::send(std::string_view path, std::string_view method, const Json* body,
                                  std::stop_token stop) const {
    // Asked before the request is built, so without a token nothing is sent. Exceptions of the
    // provider pass through to the caller.
    const auto token = accessTokenProvider_ ? accessTokenProvider_(stop) : std::nullopt;
    if (!token)
        throw ComposioServiceError::notSignedIn();
    HttpRequest request;
    request.method = std::string(method);
    request.url = makeURL(path);
    request.headers.set("Authorization", "Bearer " + *token);
    request.headers.set(ComposioConfig::workspaceHeaderField, workspaceID_.description());
    // A null body means none, and then no content type is set either.
    if (body) {
        request.body = body->dump();
        request.headers.set("Content-Type", "application/json");
    }
    HttpResponse response = transport_->send(request, stop);
    // The error keeps the whole body as its text, or an empty text when the body is not UTF-8.
    if (!response.isSuccess())
        throw ComposioServiceError::http(
            response.status, text::isValidUtf8(response.body) ? response.body : std::string());
    // The explicit move is needed because a member of a local is not moved on return by itself.
    return std::move(response.body);
}

std::vector<ComposioService::Connection> ComposioService::listConnections(
    std::stop_token stop) const {
    const Json answer = parseJson(send("connections", "GET", nullptr, stop));
    return required<std::vector<Connection>>(answer, "items");
}

std::string ComposioService::initiateConnection(std::string_view toolkit,
                                                std::stop_token stop) const {
    // The body is passed by pointer and must outlive the send call, as this local does.
    const Json body = {{"toolkit", std::string(toolkit)}};
    const Json answer = parseJson(send("connections/initiate", "POST", &body, stop));
    // The link is read from the top level only, and is checked to parse as a URL before a caller
    // can open it.
    const auto url = required<std::string>(answer, "redirectUrl");
    if (!Url::parse(url))
        throw DecodingError("redirectUrl: not a URL");
    return url;
}

std::vector<std::string> ComposioService::listEnabledToolkits(std::stop_token stop) const {
    const Json answer = parseJson(send("toolkits", "GET", nullptr, stop));
    return required<std::vector<std::string>>(answer, "toolkits");
}

// Found by argument-dependent lookup when the list of connections is decoded, so it must stay in
// this namespace. Only toolkit may be absent.
void from_json(const Json& j, ComposioService::Connection& c) {
    requireObject(j, "connection");
    c.id = required<std::string>(j, "id");
    c.toolkit = optional<std::string>(j, "toolkit");
    c.status = required<std::string>(j, "status");
}

}  // namespace velnor
