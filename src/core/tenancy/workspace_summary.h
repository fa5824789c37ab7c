#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/models/tenant_id.h"
#include "core/platform/json/json_support.h"
#include "core/tenancy/workspace_role.h"

namespace velnor {

// The signed-in user as the bootstrap describes them.
struct WorkspaceProfile {
    TenantID<UserScope> userID;
    std::string displayName;
    std::optional<std::string> avatarURL;

    bool operator==(const WorkspaceProfile&) const = default;
};

// One workspace as the backend lists it.
struct WorkspaceSummary {
    TenantID<WorkspaceScope> id;
    std::string name;
    std::string slug;
    WorkspaceStatus status = WorkspaceStatus::unknown;
    std::int64_t version = 0;  // at least 1 on the wire

    bool operator==(const WorkspaceSummary&) const = default;
};

void to_json(Json& j, const WorkspaceProfile& value);
void to_json(OrderedJson& j, const WorkspaceProfile& value);
void from_json(const Json& j, WorkspaceProfile& value);

void to_json(Json& j, const WorkspaceSummary& value);
void to_json(OrderedJson& j, const WorkspaceSummary& value);
void from_json(const Json& j, WorkspaceSummary& value);

}  // namespace velnor
