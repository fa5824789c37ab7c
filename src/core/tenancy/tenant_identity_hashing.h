#pragma once

#include <string_view>

#include "core/models/tenant_id.h"
#include "core/platform/crypto/uuid.h"

namespace velnor::TenantIdentityHashing {

// The same UUID for the same text on every run and machine: FNV-1a 64 and a base-31 polynomial
// hash side by side, stamped as a version 4, RFC 4122 variant UUID.
Uuid deterministicUUID(std::string_view text);

// Stands for the (user, workspace) pair. Built from the upper-case canonical texts, which
// identifiers stored by earlier versions were derived from.
Uuid derivedMembershipUUID(const TenantID<UserScope>& userID,
                           const TenantID<WorkspaceScope>& workspaceID);

}  // namespace velnor::TenantIdentityHashing
