#pragma once

#include "core/models/tenant_id.h"

namespace velnor {

struct AgentInstallationScope;  // one agent installed in one workspace
using AgentInstallationID = TenantID<AgentInstallationScope>;

}  // namespace velnor
