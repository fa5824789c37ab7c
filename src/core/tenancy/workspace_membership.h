#pragma once

#include <cstdint>

#include "core/models/tenant_id.h"
#include "core/platform/json/json_support.h"
#include "core/tenancy/workspace_role.h"
#include "core/tenancy/workspace_summary.h"

namespace velnor {

// The user's membership in one workspace, with that workspace. Its identity is the workspace's.
struct WorkspaceMembership {
    WorkspaceSummary workspace;
    TenantID<MembershipScope> membershipID;
    TenantID<UserScope> userID;
    WorkspaceRole role = WorkspaceRole::unknown;
    WorkspaceMembershipStatus status = WorkspaceMembershipStatus::unknown;
    std::int64_t membershipVersion = 0;  // at least 1 on the wire

    const TenantID<WorkspaceScope>& id() const { return workspace.id; }
    // Both the membership and its workspace are active.
    bool isActive() const {
        return status == WorkspaceMembershipStatus::active && velnor::isActive(workspace.status);
    }

    bool operator==(const WorkspaceMembership&) const = default;
};

// The membership part of an active workspace context: a membership without its workspace.
struct MembershipGrant {
    TenantID<MembershipScope> membershipID;
    TenantID<UserScope> userID;
    WorkspaceRole role = WorkspaceRole::unknown;
    WorkspaceMembershipStatus status = WorkspaceMembershipStatus::unknown;
    std::int64_t membershipVersion = 0;

    bool operator==(const MembershipGrant&) const = default;
};

void to_json(Json& j, const WorkspaceMembership& value);
void to_json(OrderedJson& j, const WorkspaceMembership& value);
void from_json(const Json& j, WorkspaceMembership& value);

void to_json(Json& j, const MembershipGrant& value);
void to_json(OrderedJson& j, const MembershipGrant& value);
void from_json(const Json& j, MembershipGrant& value);

}  // namespace velnor
