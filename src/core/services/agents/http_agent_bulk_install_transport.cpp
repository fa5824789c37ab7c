#include "core/services/agents/http_agent_bulk_install_transport.h"

#include "core/platform/http/curl_http_transport.h"

namespace velnor {

std::shared_ptr<AgentBulkInstallTransport> HttpAgentBulkInstallTransport::platformDefault() {
    static const std::shared_ptr<AgentBulkInstallTransport> transport =
        std::make_shared<HttpAgentBulkInstallTransport>(std::make_shared<CurlHttpTransport>());
    return transport;
}

AgentBulkInstallResponse HttpAgentBulkInstallTransport::send(const AgentBulkInstallRequest& request,
                                                             std::stop_token stop) {
    HttpRequest http;
    http.method = request.method;
    http.url = request.url;
    http.headers.add("Authorization", "Bearer " + request.accessToken.reveal());
    for (const auto& [name, value] : request.headers)
        http.headers.add(name, value);
    http.body = request.body;
    http.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout);
    http.followRedirects = false;
    http.maxResponseBytes = AgentBulkInstallService::maximumResponseBytes;
    try {
        auto response = http_->send(http, stop);
        return {response.status, std::move(response.body)};
    } catch (const HttpError& e) {
        if (e.kind() == HttpErrorKind::tooLarge)
            throw AgentBulkInstallError(AgentBulkInstallErrorKind::invalidResponse);
        throw;
    }
}

}  // namespace velnor
