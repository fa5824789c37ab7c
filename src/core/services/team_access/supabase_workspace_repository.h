#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/services/team_access/access_token_providers.h"
#include "core/services/team_access/workspace_transport.h"
#include "core/tenancy/workspace_repository.h"

namespace velnor {

// The workspace repository over the edge functions "workspace-bootstrap" and "workspaces". One
// request ID per call, a single retry with a force-refreshed token after a 401 (same request ID,
// key and body) when a forced refresh is available, none without; every error carries the
// client's request ID.
class SupabaseWorkspaceRepository final : public WorkspaceRepository {
  public:
    using RequestIDProvider = std::function<std::string()>;

    SupabaseWorkspaceRepository(std::shared_ptr<WorkspaceTransport> transport,
                                std::shared_ptr<AccessTokenProviding> tokens,
                                RequestIDProvider requestIDProvider = makeEdgeFunctionRequestID,
                                ForcedRefresh forcedRefresh = ForcedRefresh::available);

    static WorkspaceAccessError decodeError(const WorkspaceHTTPResponse& response,
                                            const std::string& requestID);

    using WorkspaceRepository::activateWorkspace;

    WorkspaceBootstrap bootstrap(std::stop_token stop) override;
    ActiveWorkspaceContext createWorkspace(const CreateWorkspaceInput& input,
                                           const std::string& idempotencyKey,
                                           std::stop_token stop) override;
    ActiveWorkspaceContext activateWorkspace(const TenantID<WorkspaceScope>& workspaceID,
                                             std::optional<std::int64_t> expectedMembershipVersion,
                                             std::stop_token stop) override;
    void leaveWorkspace(const TenantID<WorkspaceScope>& workspaceID,
                        const std::string& idempotencyKey, std::stop_token stop) override;

  private:
    // Sends the request (with a token filled in) and returns the 2xx answer.
    WorkspaceHTTPResponse perform(WorkspaceHTTPRequest request, std::stop_token stop);

    std::shared_ptr<WorkspaceTransport> transport_;
    std::shared_ptr<AccessTokenProviding> tokens_;
    RequestIDProvider requestIDProvider_;
    AfterUnauthorized afterUnauthorized_;
};

}  // namespace velnor
