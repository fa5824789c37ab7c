#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/http/http_transport.h"
#include "core/platform/http/url.h"
#include "core/services/team_access/access_token_providers.h"

namespace velnor {

// One call to a team-access edge function, described completely.
struct TeamAccessHTTPRequest {
    enum class Method { get, post, patch };
    enum class FunctionSlug { invitationsAdmin, invitationsHandoff };

    Method method = Method::get;
    FunctionSlug function = FunctionSlug::invitationsAdmin;
    std::string path;  // below the function; segments already escaped
    std::vector<Url::QueryItem> query;
    SecretString accessToken;  // revealed only into the Authorization header
    std::optional<std::string> idempotencyKey;
    std::string requestID;
    std::optional<std::string> body;  // JSON; none for reads

    static std::string_view rawValue(Method method);
    static std::string_view rawValue(FunctionSlug function);
    static std::optional<Method> methodFromRawValue(std::string_view raw);
    static std::optional<FunctionSlug> functionFromRawValue(std::string_view raw);

    bool operator==(const TeamAccessHTTPRequest&) const = default;
};

struct TeamAccessHTTPResponse {
    int status = 0;
    std::string body;
    std::optional<std::int64_t> retryAfterSeconds;

    bool operator==(const TeamAccessHTTPResponse&) const = default;
};

// Sends one team-access call. Every HTTP status comes back as a response; throws InviteError
// (`invalidRequest` for a URL that cannot be formed, `offline` when no answer arrived, the send
// was stopped included).
class TeamAccessTransport {
  public:
    virtual ~TeamAccessTransport() = default;
    virtual TeamAccessHTTPResponse send(const TeamAccessHTTPRequest& request,
                                        std::stop_token stop) = 0;
};

// The transport over the system's HttpTransport: no cache, no cookies, redirects never followed
// (a 3xx is just a status the repository refuses), 60 seconds without progress ends a call.
class HttpTeamAccessTransport final : public TeamAccessTransport {
  public:
    static constexpr std::string_view functionsBase = "functions/v1";

    HttpTeamAccessTransport(BackendEndpoint config, std::shared_ptr<HttpTransport> http);

    // Base URL, "functions/v1", the function and each non-empty path segment, then the query.
    static std::string url(const TeamAccessHTTPRequest& request, const BackendEndpoint& config);
    // A strict base-10 signed 64-bit integer with one optional sign; nothing for anything else.
    static std::optional<std::int64_t> parseRetryAfter(std::string_view value);

    TeamAccessHTTPResponse send(const TeamAccessHTTPRequest& request,
                                std::stop_token stop) override;

  private:
    BackendEndpoint config_;
    std::shared_ptr<HttpTransport> http_;
};

}  // namespace velnor
