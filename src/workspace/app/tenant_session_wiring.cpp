/*
 * Starts a tenant's services on a store in a fixed order and stops those that need it on
 * deactivation. TenantSessionWiring decides the order, and the TenantServices it was given does
 * the work.
 */
#include "core/foundation/log.h"
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/tenant_session_wiring.h"

namespace velnor {

void StandInTenantServices::note(std::string what) {
    log::info("session", "tenant service started (stand-in): {}", what);
    // Moved only after the log line has used it.
    started_.push_back(std::move(what));
}

void StandInTenantServices::stopUsageSync(WorkspaceStore& store) {
    store.stopAgentUsageSync();
}

void TenantSessionWiring::activate(const TenantContext& tenant, WorkspaceStore& store) {
    services_.attachBackendAccess(store, tenant);
    // Follows attachBackendAccess(), whose token provider this refresh builds the agents' provider
    // from.
    services_.refreshAgentRuntimeState(store);
    services_.attachPeopleAccess(store, tenant);
    services_.refreshCapabilities(store);
    services_.startChannelSync(store, tenant);
    services_.startUserStateSync(store, tenant);
    services_.startBoardSync(store, tenant);
    services_.startChannelMessageSync(store, tenant);
    // The session mounts the presentation before it activates, so a normal mount starts it.
    if (store.tenantPresentation())
        services_.startAgentConversationRuntime(store, tenant);
    services_.startUsageSync(store, tenant);
}

// Stops the conversation runtime even if activate() skipped it for lack of a presentation, so
// stopping a service that never started must be harmless.
void TenantSessionWiring::deactivate(WorkspaceStore& store) {
    services_.stopAgentConversationRuntime(store);
    services_.stopChannelMessageSync(store);
    services_.stopUsageSync(store);
    services_.detachPeopleAccess(store);
}

}  // namespace velnor
