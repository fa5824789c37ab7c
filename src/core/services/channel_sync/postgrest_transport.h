#pragma once

// The client side of the backend's PostgREST interface under "rest/v1": one authorised exchange
// per attempt, the error every call of it maps to, and the call sequence that asks for a token,
// sends, and resends once with a refreshed token after a 401. Nothing here knows about channels;
// any repository over PostgREST uses it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/http/http_transport.h"
#include "core/services/auth/access_token_provider.h"
#include "core/services/auth/supabase_config.h"

namespace velnor {

struct PostgRESTRoute {
    enum class Kind { rpc, table };
    Kind kind = Kind::table;
    std::string name;

    static PostgRESTRoute rpc(std::string name) { return {Kind::rpc, std::move(name)}; }
    static PostgRESTRoute table(std::string name) { return {Kind::table, std::move(name)}; }
    bool operator==(const PostgRESTRoute&) const = default;
};

struct PostgRESTRequest {
    enum class Method { get, post };
    using QueryItem = std::pair<std::string, std::string>;

    Method method = Method::get;
    PostgRESTRoute route;
    std::vector<QueryItem> query;  // in order; empty for function calls
    std::string accessToken;
    std::string requestID;            // sent as X-Request-ID
    std::optional<std::string> body;  // JSON; none for reads

    bool operator==(const PostgRESTRequest&) const = default;
};

struct PostgRESTResponse {
    std::int64_t status = 0;
    std::string body;
    std::optional<std::int64_t> retryAfterSeconds;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    bool operator==(const PostgRESTResponse&) const = default;
};

// The error of every PostgREST call. A sentinel in the error body's "message" decides before the
// HTTP status does.
class ChannelMessageError : public Error {
  public:
    enum class Kind {
        rateLimited,
        server,
        notSignedIn,
        unauthenticated,
        workspaceAccessRevoked,
        channelUnavailable,
        roleForbidden,
        invalidRequest,
        kindNotRepresentable,
        offline,
        malformedResponse,
    };

    explicit ChannelMessageError(Kind kind, std::optional<std::int64_t> retryAfterSeconds = {},
                                 std::int64_t status = 0, std::optional<std::string> code = {});

    Kind kind() const noexcept { return kind_; }
    // The case's name alone ("offline", "rateLimited", ...), for logs.
    const char* what() const noexcept override { return code().c_str(); }
    std::optional<std::int64_t> retryAfterSeconds() const { return retryAfterSeconds_; }
    std::int64_t status() const noexcept { return status_; }                // server
    const std::optional<std::string>& serverCode() const { return code_; }  // server

    // The sentinel first (exact and case-sensitive), then the status.
    static ChannelMessageError map(std::int64_t status, const std::optional<std::string>& sentinel,
                                   std::optional<std::int64_t> retryAfterSeconds);
    // The error of a failing response: its body's "message" string is the sentinel when the body
    // is a JSON object whose "message" and "code" are strings or null.
    static ChannelMessageError fromResponse(const PostgRESTResponse& response);

    bool operator==(const ChannelMessageError& other) const {
        return kind_ == other.kind_ && retryAfterSeconds_ == other.retryAfterSeconds_ &&
               status_ == other.status_ && code_ == other.code_;
    }

  private:
    Kind kind_;
    std::optional<std::int64_t> retryAfterSeconds_;
    std::int64_t status_;
    std::optional<std::string> code_;
};

constexpr auto enumNames(ChannelMessageError::Kind) {
    using K = ChannelMessageError::Kind;
    return std::array{std::pair{K::rateLimited, "rateLimited"},
                      std::pair{K::server, "server"},
                      std::pair{K::notSignedIn, "notSignedIn"},
                      std::pair{K::unauthenticated, "unauthenticated"},
                      std::pair{K::workspaceAccessRevoked, "workspaceAccessRevoked"},
                      std::pair{K::channelUnavailable, "channelUnavailable"},
                      std::pair{K::roleForbidden, "roleForbidden"},
                      std::pair{K::invalidRequest, "invalidRequest"},
                      std::pair{K::kindNotRepresentable, "kindNotRepresentable"},
                      std::pair{K::offline, "offline"},
                      std::pair{K::malformedResponse, "malformedResponse"}};
}

// An answer larger than the transport reads: it was cut off, so it is an answer too large for
// its caller rather than no answer. Callers that do not ask see it as offline.
class PostgRESTResponseTooLarge final : public ChannelMessageError {
  public:
    explicit PostgRESTResponseTooLarge(int status = 0)
        : ChannelMessageError(Kind::offline), status_(status) {}
    // The answer's status, 0 when its head was cut off too.
    int status() const noexcept { return status_; }

  private:
    int status_;
};

// One PostgREST exchange. Returns every HTTP status; throws ChannelMessageError (offline,
// invalidRequest) only when no answer could be had, PostgRESTResponseTooLarge for one over the
// size the transport reads. A cancelled exchange had no answer either:
// `stop` makes it throw offline.
class PostgRESTTransport {
  public:
    virtual ~PostgRESTTransport() = default;
    virtual PostgRESTResponse send(const PostgRESTRequest& request, std::stop_token stop) = 0;
};

// The transport over the system's HTTP layer.
class HttpPostgRESTTransport final : public PostgRESTTransport {
  public:
    static constexpr std::string_view restBase = "rest/v1";
    // Error bodies and pages are small; a larger answer is refused rather than read.
    static constexpr std::size_t kMaxResponseBytes = 8 * 1024 * 1024;

    HttpPostgRESTTransport(SupabaseConfig config, std::shared_ptr<HttpTransport> http);

    PostgRESTResponse send(const PostgRESTRequest& request, std::stop_token stop) override;

    // The base URL, "rest/v1", then "rpc/<name>" or "<name>", then the query (no "?" when empty).
    // Nothing when no URL can be formed.
    static std::optional<std::string> url(const PostgRESTRequest& request,
                                          const SupabaseConfig& config);

  private:
    SupabaseConfig config_;
    std::shared_ptr<HttpTransport> http_;
};

// The Retry-After seconds: an optional sign and ASCII digits in the signed 64-bit range, anything
// else (a date, white space, a unit) none. A negative value means "now": it is clamped to zero.
std::optional<std::int64_t> parseRetryAfterSeconds(std::string_view value);

// Where an operation gets its token and request ID. The providers block, may be called on any
// thread and throw when they cannot answer.
struct PostgRESTCredentials {
    std::function<std::string(std::stop_token)> accessToken;
    // Asked only after a 401; when empty, accessToken is asked again.
    std::function<std::string(std::stop_token)> forceRefreshedAccessToken;
    std::function<std::string()> requestID;

    // The providers of the signed-in session, with the default request ID.
    static PostgRESTCredentials from(std::shared_ptr<AccessTokenProviding> tokens);
    // "req_" and 32 lower-case hexadecimal digits of a new random UUID.
    static std::string makeRequestID();
};

// The authorised call sequence. `request` carries no token yet; one request ID is taken and used
// for every attempt. Returns the body of a 2xx answer. Throws ChannelMessageError: notSignedIn
// when no token can be had, the mapped error of a failing answer (after at most one resend with a
// different, force-refreshed token following a 401), and the transport's own errors unchanged.
std::string performAuthorisedPostgREST(PostgRESTTransport& transport,
                                       const PostgRESTCredentials& credentials,
                                       PostgRESTRequest request, std::stop_token stop);

}  // namespace velnor
