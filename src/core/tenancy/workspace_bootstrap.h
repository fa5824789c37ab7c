#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/tenant_id.h"
#include "core/platform/json/json_support.h"
#include "core/tenancy/workspace_membership.h"
#include "core/tenancy/workspace_summary.h"

namespace velnor {

// Server-side feature switches of the bootstrap. In JSON the bare object of "features".
struct WorkspaceFeatureFlags {
    std::map<std::string, bool, std::less<>> values;

    WorkspaceFeatureFlags() = default;
    explicit WorkspaceFeatureFlags(std::map<std::string, bool, std::less<>> flags)
        : values(std::move(flags)) {}

    // A missing flag is off.
    bool operator[](std::string_view key) const {
        const auto it = values.find(key);
        return it != values.end() && it->second;
    }
    bool workspaceTenancyV1() const { return (*this)["workspace_tenancy_v1"]; }

    bool operator==(const WorkspaceFeatureFlags&) const = default;
};

// Which workspaces the signed-in user may open. Every key is optional; a key that is present
// decodes strictly, except the feature flags and an unparsable server time, which are dropped.
struct WorkspaceBootstrap {
    std::int64_t version = 1;
    std::optional<Timestamp> serverTime;
    std::optional<WorkspaceProfile> profile;
    std::vector<WorkspaceMembership> memberships;
    std::optional<TenantID<WorkspaceScope>> activeWorkspaceID;
    std::optional<TenantID<WorkspaceScope>> recommendedWorkspaceID;
    std::int64_t pendingInvitationCount = 0;
    WorkspaceFeatureFlags features;

    // The memberships whose own status and whose workspace are active, in answer order.
    std::vector<WorkspaceMembership> activeMemberships() const;
    std::optional<WorkspaceMembership> activeMembership(
        const std::optional<TenantID<WorkspaceScope>>& workspaceID) const;

    bool operator==(const WorkspaceBootstrap&) const = default;
};

void to_json(Json& j, const WorkspaceFeatureFlags& value);
void to_json(OrderedJson& j, const WorkspaceFeatureFlags& value);
void from_json(const Json& j, WorkspaceFeatureFlags& value);

void to_json(Json& j, const WorkspaceBootstrap& value);
void to_json(OrderedJson& j, const WorkspaceBootstrap& value);
void from_json(const Json& j, WorkspaceBootstrap& value);

}  // namespace velnor
