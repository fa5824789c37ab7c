// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/backend_tenant_services.h"

#include "core/services/runtime/agent_conversation_repository.h"
#include "core/services/usage/agent_usage_repository.h"
#include "core/services/user_state/user_state_sync_repository.h"
#include "core/stores/people_access_store.h"

namespace velnor {

void StoppingTenantServices::stopAgentConversationRuntime(WorkspaceStore& store) {
    store.stopAgentConversationRuntime();
}

void StoppingTenantServices::stopChannelMessageSync(WorkspaceStore& store) {
    store.stopChannelMessageSync();
}

void StoppingTenantServices::stopUsageSync(WorkspaceStore& store) {
    store.stopAgentUsageSync();
}

// Undoes both attachBackendAccess and attachPeopleAccess on the store. Each field is cleared
// whether or not it was ever set, so a mount that had no team-access repository goes through the
// same steps.
void StoppingTenantServices::detachPeopleAccess(WorkspaceStore& store) {
    store.setTeamAccessWorkspaceID(std::nullopt);
    store.setBackendAccessTokenProvider(nullptr);
    // The people store is reached through the workspace store, so its running work has to be
    // cancelled before setPeopleAccess(nullptr) drops that reference. A store with no people
    // access skips the cancel.
    if (const auto& people = store.peopleAccess())
        people->cancelInFlightWork();
    store.setPeopleAccess(nullptr);
    store.setTeamAccessRepository(nullptr);
}

BackendTenantServices::BackendTenantServices(Dependencies dependencies)
    : deps_(std::move(dependencies)) {}

// Returns a reference to the member backend_, not a copy: a later call for another store or
// workspace, or detachPeopleAccess, overwrites what it refers to. The start methods use it within
// a single call and do not keep it.
const ChannelSyncBackend& BackendTenantServices::backendFor(const WorkspaceStore& store,
                                                            const TenantContext& tenant) {
    // One set of clients is kept at a time. Starting channel sync and then board sync for the same
    // store and workspace builds it once; a start for a second workspace replaces it, and going
    // back to the first builds it again. The store pointer is only compared, never dereferenced.
    if (mountedStore_ != &store || mountedWorkspace_ != tenant.workspaceID || !backend_.repository) {
        backend_ = ChannelSyncBackend::make(deps_.config, tenant.workspaceID, deps_.tokens,
                                            deps_.http, newTransport());
        mountedStore_ = &store;
        mountedWorkspace_ = tenant.workspaceID;
    }
    return backend_;
}

// Makes a new transport on each call, so callers must not expect two calls to share one. The
// default transports still share the one HTTP client in deps_.http.
std::shared_ptr<PostgRESTTransport> BackendTenantServices::newTransport() const {
    if (deps_.newTransport)
        return deps_.newTransport();
    return std::make_shared<HttpPostgRESTTransport>(deps_.config, deps_.http);
}

// The workspace ID set here is what refreshCapabilities reads back from the store, so this has to
// run first for capabilities to be asked for the right workspace.
void BackendTenantServices::attachBackendAccess(WorkspaceStore& store,
                                                const TenantContext& tenant) {
    store.setTeamAccessWorkspaceID(tenant.workspaceID);
    store.setBackendAccessTokenProvider(deps_.tokens);
}

void BackendTenantServices::refreshAgentRuntimeState(WorkspaceStore& store) {
    store.refreshAgentRuntimeState();
}

// Without a team-access repository the store's people access is left as it was, neither set nor
// cleared.
void BackendTenantServices::attachPeopleAccess(WorkspaceStore& store, const TenantContext& tenant) {
    if (!deps_.teamAccess)
        return;
    store.setTeamAccessRepository(deps_.teamAccess);
    store.setPeopleAccess(PeopleAccessStore::create({
        .workspaceID = tenant.workspaceID,
        .repository = deps_.teamAccess,
        .executor = deps_.executor,
        .clock = deps_.clock,
        .searchDebounce = deps_.peopleSearchDebounce,
    }));
}

void BackendTenantServices::refreshCapabilities(WorkspaceStore& store) {
    // Nothing serves capabilities yet: every workspace reads fail-closed, less what the operator
    // switched off.
    store.refreshCapabilities(std::make_shared<UnlaunchedCapabilityRepository>(deps_.killSwitch()),
                              store.teamAccessWorkspaceID());
}

void BackendTenantServices::startChannelSync(WorkspaceStore& store, const TenantContext& tenant) {
    // A copy of the shared pointer, so wrapping it for health reports leaves the reader in
    // backend_ unwrapped. startUserStateSync passes that plain reader on, so its reads of the
    // settings file are not reported as channel pulls.
    std::shared_ptr<ChannelSyncing> snapshots = backendFor(store, tenant).channelSnapshots;
    if (deps_.syncHealth)
        snapshots = reportingChannelSync(std::move(snapshots), deps_.syncHealth);
    store.startChannelSync(std::move(snapshots), deps_.pollInterval);
}

void BackendTenantServices::startUserStateSync(WorkspaceStore& store, const TenantContext& tenant) {
    const auto& backend = backendFor(store, tenant);
    // The channel snapshot reader reads the settings file older clients wrote, for a user the
    // backend has no row for yet.
    std::shared_ptr<UserStateSyncing> repository =
        std::make_shared<SupabaseUserStateSyncRepository>(newTransport(), tenant.workspaceID,
                                                          PostgRESTCredentials::from(deps_.tokens),
                                                          backend.channelSnapshots);
    // Wrapped last, so the reports cover the repository as a whole, its settings-file fallback
    // included.
    if (deps_.syncHealth)
        repository = reportingUserStateSync(std::move(repository), deps_.syncHealth);
    store.startUserStateSync(std::move(repository), tenant.authUserID.description());
}

void BackendTenantServices::startBoardSync(WorkspaceStore& store, const TenantContext& tenant) {
    store.startBoardSync(backendFor(store, tenant).boardSnapshots, deps_.pollInterval);
}

void BackendTenantServices::startChannelMessageSync(WorkspaceStore& store,
                                                    const TenantContext& tenant) {
    store.startChannelMessageSync({
        .repository = backendFor(store, tenant).repository,
        .workspaceID = tenant.workspaceID,
        .interval = deps_.pollInterval,
    });
}

// Takes the tenant for the runtime from the store's presentation, while the clients are chosen by
// the tenant passed in. With no presentation it returns before backendFor, so no clients are built
// for a runtime that will not start.
void BackendTenantServices::startAgentConversationRuntime(WorkspaceStore& store,
                                                          const TenantContext& tenant) {
    const auto& presentation = store.tenantPresentation();
    if (!presentation)
        return;
    const auto& backend = backendFor(store, tenant);
    store.startAgentConversationRuntime(
        backend.repository,
        std::make_shared<SupabaseAgentConversationRepository>(
            newTransport(), PostgRESTCredentials::from(deps_.tokens)),
        presentation->tenant());
}

// Does not go through backendFor, so starting usage sync neither builds nor replaces the mount's
// clients.
void BackendTenantServices::startUsageSync(WorkspaceStore& store, const TenantContext& tenant) {
    store.startAgentUsageSync(std::make_shared<SupabaseAgentUsageRepository>(),
                              tenant.workspaceID.description());
}

// Forgets the cached clients only when the detached store is the one they were built for. If store
// B has been mounted since, detaching store A clears A's fields and leaves B's clients in place.
void BackendTenantServices::detachPeopleAccess(WorkspaceStore& store) {
    StoppingTenantServices::detachPeopleAccess(store);
    // The next mount builds its own clients.
    if (mountedStore_ == &store) {
        // The address is forgotten along with the clients; otherwise a later store allocated at
        // the same address for the same workspace could pass for the old mount.
        mountedStore_ = nullptr;
        mountedWorkspace_.reset();
        backend_ = {};
    }
}

}  // namespace velnor
