#pragma once

// The bulk installation's transport over the system's HTTP layer.

#include <memory>

#include "core/platform/http/http_transport.h"
#include "core/services/agents/agent_bulk_install_service.h"

namespace velnor {

class HttpAgentBulkInstallTransport final : public AgentBulkInstallTransport {
  public:
    explicit HttpAgentBulkInstallTransport(std::shared_ptr<HttpTransport> http)
        : http_(std::move(http)) {}

    // Over the platform's HTTP client, shared by every install that names no transport of its own.
    static std::shared_ptr<AgentBulkInstallTransport> platformDefault();

    // No redirects, the service's response cap, and HTTP failures left to the service to map.
    // A body over the cap is the relay's fault, not the network's: it is `invalidResponse`.
    AgentBulkInstallResponse send(const AgentBulkInstallRequest& request,
                                  std::stop_token stop) override;

  private:
    std::shared_ptr<HttpTransport> http_;
};

}  // namespace velnor
