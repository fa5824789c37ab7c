#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/platform/http/http_transport.h"
#include "core/services/team_access/access_token_providers.h"

namespace velnor {

// One call to a workspace edge function ("workspace-bootstrap", "workspaces").
struct WorkspaceHTTPRequest {
    enum class Method { get, post };

    Method method = Method::get;
    std::string path;  // below "functions/v1", no leading "/": fixed words and lower-case UUIDs
    SecretString accessToken;  // revealed only into the Authorization header
    std::optional<std::string> idempotencyKey;
    std::string requestID;
    std::optional<std::string> body;

    static std::string_view rawValue(Method method) {
        return method == Method::get ? "GET" : "POST";
    }
    static std::optional<Method> methodFromRawValue(std::string_view raw);

    bool operator==(const WorkspaceHTTPRequest&) const = default;
};

struct WorkspaceHTTPResponse {
    int status = 0;
    std::string body;

    bool operator==(const WorkspaceHTTPResponse&) const = default;
};

// Every HTTP status comes back as a response; throws WorkspaceAccessError `offline` when no
// answer arrived or the send was stopped.
class WorkspaceTransport {
  public:
    virtual ~WorkspaceTransport() = default;
    virtual WorkspaceHTTPResponse send(const WorkspaceHTTPRequest& request,
                                       std::stop_token stop) = 0;
};

class HttpWorkspaceTransport final : public WorkspaceTransport {
  public:
    static constexpr std::string_view functionsBase = "functions/v1";

    HttpWorkspaceTransport(BackendEndpoint config, std::shared_ptr<HttpTransport> http);

    WorkspaceHTTPResponse send(const WorkspaceHTTPRequest& request, std::stop_token stop) override;

  private:
    BackendEndpoint config_;
    std::shared_ptr<HttpTransport> http_;
};

}  // namespace velnor
