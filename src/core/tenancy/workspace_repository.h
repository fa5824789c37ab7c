#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "core/tenancy/active_workspace_context.h"
#include "core/tenancy/create_workspace_input.h"
#include "core/tenancy/workspace_bootstrap.h"
#include "core/tenancy/workspace_access_error.h"

namespace velnor {

// Idempotency keys of workspace mutations: a new random UUID's 32 hexadecimal digits,
// upper-cased, no hyphens. A key is made at the first attempt of an operation and sent again
// with every retry of it; the repository never makes one itself.
namespace WorkspaceIdempotencyKey {
std::string make();
}

// The backend's workspace calls. Every call blocks, honours `stop`, and throws
// WorkspaceAccessError on failure (CancelledError when stopped).
class WorkspaceRepository {
  public:
    virtual ~WorkspaceRepository() = default;

    // Which workspaces the signed-in user belongs to.
    virtual WorkspaceBootstrap bootstrap(std::stop_token stop) = 0;

    // Creates a workspace; a retry with the same key answers with the workspace the first
    // request made instead of creating a second one.
    virtual ActiveWorkspaceContext createWorkspace(const CreateWorkspaceInput& input,
                                                   const std::string& idempotencyKey,
                                                   std::stop_token stop) = 0;

    // Makes the workspace the user's active one. With an expected membership version the server
    // refuses when the membership changed since it was read.
    virtual ActiveWorkspaceContext activateWorkspace(
        const TenantID<WorkspaceScope>& workspaceID,
        std::optional<std::int64_t> expectedMembershipVersion, std::stop_token stop) = 0;
    ActiveWorkspaceContext activateWorkspace(const TenantID<WorkspaceScope>& workspaceID,
                                             std::stop_token stop) {
        return activateWorkspace(workspaceID, std::nullopt, std::move(stop));
    }

    // Leaves the workspace; a retry with the same key is answered without acting again.
    virtual void leaveWorkspace(const TenantID<WorkspaceScope>& workspaceID,
                                const std::string& idempotencyKey, std::stop_token stop) = 0;
};

}  // namespace velnor
