#pragma once

// The connector a workspace's agent reply calls: the connector proxy this build knows (the
// environment's, where the data mode honours it, else the information dictionary's), called for
// that workspace with the signed-in session's access token. Kept apart from the session mount
// because the connector's headers and the session's do not share one unit.

#include <map>
#include <memory>
#include <string>

#include "core/models/environment_policy.h"
#include "core/models/tenant_id.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/storage/property_list.h"

namespace velnor {

class AccessTokenProviding;
class ConnectorExecuting;
class WorkspaceStore;

// None when the build knows no proxy (or only one it may not use under `policy`).
std::shared_ptr<ConnectorExecuting> makeWorkspaceConnector(
    const TenantID<WorkspaceScope>& workspaceID, std::shared_ptr<AccessTokenProviding> tokens,
    const std::map<std::string, std::string, std::less<>>& environment,
    const PropertyListDict* infoDictionary, const EnvironmentPolicy& policy,
    std::shared_ptr<HttpTransport> http);

// Whether a connector for agent tool calls resolves for `store`'s workspace with its backend
// tokens, asked afresh on every call (no token is fetched, nothing is kept).
bool workspaceConnectorMounted(const WorkspaceStore& store,
                               const std::map<std::string, std::string, std::less<>>& environment,
                               const PropertyListDict* infoDictionary,
                               const EnvironmentPolicy& policy);

}  // namespace velnor
