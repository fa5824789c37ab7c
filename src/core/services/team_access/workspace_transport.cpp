/*
 * Sends a workspace call over the shared HttpTransport: the URL is joined from the trimmed base,
 * functionsBase and the request's path, and the status and body come back unjudged. A transport
 * error and a cancellation both end as `offline`.
 */
#include "core/services/team_access/workspace_transport.h"

#include "core/services/team_access/edge_function_request.h"
#include "core/tenancy/workspace_access_error.h"

namespace velnor {

// Exact, case-sensitive match. The spellings are written separately from those in rawValue, so a
// change to one must be made in the other.
std::optional<WorkspaceHTTPRequest::Method> WorkspaceHTTPRequest::methodFromRawValue(
    std::string_view raw) {
    if (raw == "GET")
        return Method::get;
    if (raw == "POST")
        return Method::post;
    return std::nullopt;
}

HttpWorkspaceTransport::HttpWorkspaceTransport(BackendEndpoint config,
                                               std::shared_ptr<HttpTransport> http)
    : config_(std::move(config)), http_(std::move(http)) {}

WorkspaceHTTPResponse HttpWorkspaceTransport::send(const WorkspaceHTTPRequest& request,
                                                   std::stop_token stop) {
    // Only the base is trimmed. The path is joined as given, so a leading "/" in it would produce
    // a double slash.
    std::string base = config_.url;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const HttpRequest http = edgeFunctionHttpRequest(
        request, base + "/" + std::string(functionsBase) + "/" + request.path, config_);
    try {
        auto response = http_->send(http, stop);
        return {response.status, std::move(response.body)};
    } catch (const HttpError&) {
        throw WorkspaceAccessError(WorkspaceAccessError::Code::offline);
    } catch (const CancelledError&) {
        throw WorkspaceAccessError(WorkspaceAccessError::Code::offline);
    }
}

}  // namespace velnor
