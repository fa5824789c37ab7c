#pragma once

#include <cstdint>

#include "core/models/tenant_id.h"
#include "core/tenancy/workspace_role.h"
#include "core/tenancy/workspace_summary.h"

namespace velnor {

// The tenant that is mounted, as the session mount hands it to the workspace store and every
// tenant-bound service. Its values come from decoded, validated tenancy records.
struct TenantContext {
    TenantID<UserScope> authUserID;
    TenantID<WorkspaceScope> workspaceID;
    TenantID<MembershipScope> membershipID;
    WorkspaceRole role = WorkspaceRole::unknown;
    std::int64_t membershipVersion = 0;
    std::uint64_t sessionGeneration = 0;

    TenantContext() = default;
    TenantContext(TenantID<UserScope> authUserID, TenantID<WorkspaceScope> workspaceID,
                  TenantID<MembershipScope> membershipID, WorkspaceRole role,
                  std::int64_t membershipVersion, std::uint64_t sessionGeneration)
        : authUserID(authUserID),
          workspaceID(workspaceID),
          membershipID(membershipID),
          role(role),
          membershipVersion(membershipVersion),
          sessionGeneration(sessionGeneration) {}
    TenantContext(TenantID<UserScope> authUserID, const WorkspaceSummary& workspace,
                  WorkspaceRole role, TenantID<MembershipScope> membershipID,
                  std::int64_t membershipVersion, std::uint64_t sessionGeneration)
        : TenantContext(authUserID, workspace.id, membershipID, role, membershipVersion,
                        sessionGeneration) {}

    bool operator==(const TenantContext&) const = default;
};

}  // namespace velnor
