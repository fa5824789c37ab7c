#pragma once

#include <stop_token>
#include <string>

#include "core/tenancy/active_workspace_context.h"
#include "core/tenancy/create_workspace_input.h"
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

    // Creates a workspace; a retry with the same key answers with the workspace the first
    // request made instead of creating a second one.
    virtual ActiveWorkspaceContext createWorkspace(const CreateWorkspaceInput& input,
                                                   const std::string& idempotencyKey,
                                                   std::stop_token stop) = 0;
};

}  // namespace velnor
