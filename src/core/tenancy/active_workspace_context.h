#pragma once

#include <optional>
#include <string>

#include "core/models/tenant_id.h"
#include "core/platform/json/json_support.h"
#include "core/tenancy/workspace_membership.h"
#include "core/tenancy/workspace_summary.h"

namespace velnor {

// The backend's answer to creating or activating a workspace and to accepting an invitation.
struct ActiveWorkspaceContext {
    std::string requestID;  // a v1 request ID on the wire
    WorkspaceSummary workspace;
    MembershipGrant membership;
    std::optional<TenantID<WorkspaceScope>> activeWorkspaceID;
    std::optional<bool> replayed;
    std::optional<bool> alreadyMember;

    // The grant joined with its workspace. No cross-check with activeWorkspaceID is made here;
    // the session mount decides what a mismatch means.
    WorkspaceMembership membershipEntry() const;

    bool operator==(const ActiveWorkspaceContext&) const = default;
};

void to_json(Json& j, const ActiveWorkspaceContext& value);
void to_json(OrderedJson& j, const ActiveWorkspaceContext& value);
void from_json(const Json& j, ActiveWorkspaceContext& value);

}  // namespace velnor
