/*
 * Presents a shared WorkspaceStore as a mounted workspace, passing nearly every call straight on
 * and keeping no state but the pointer. Flushing adds a condition of its own: it persists only
 * when recovery is not blocked. The factory at the end builds the store for a mount context and
 * wraps it.
 */
#include "core/stores/workspace/mounted_workspace_store.h"

#include <cassert>

#include "core/platform/memory/freed_heap.h"

namespace velnor {

MountedWorkspaceStore::MountedWorkspaceStore(std::shared_ptr<WorkspaceStore> store)
    : store_(std::move(store)) {
    // Checked in debug builds only; every method below dereferences the pointer without a further
    // test.
    assert(store_ && "a mount needs its store");
}

std::optional<WorkspaceRecoveryCondition> MountedWorkspaceStore::recoveryCondition() const {
    // Read from the store's current state at each call, so nothing here can go out of date.
    return store_->state().recoveryCondition;
}

bool MountedWorkspaceStore::didRestorePersistedState() const {
    return store_->state().didRestorePersistedState;
}

void MountedWorkspaceStore::setRecoveryBlockHandler(
    std::function<void(WorkspaceRecoveryCondition)> handler) {
    store_->setRecoveryBlockHandler(std::move(handler));
}

void MountedWorkspaceStore::signIn(const SignedInIdentity& identity) {
    store_->signIn(identity);
}

void MountedWorkspaceStore::mountTenantPresentation(const SecondaryNavigationTenant& tenant) {
    store_->mountTenantPresentation(tenant);
}

void MountedWorkspaceStore::invalidateTenantPresentation() {
    store_->invalidateTenantPresentation();
}

void MountedWorkspaceStore::showAgentDirectory() {
    store_->showAgentDirectory();
}

void MountedWorkspaceStore::flushPersistence() {
    // Hands the newest state to the writer, which finishes it on its own thread; a store blocked
    // on a damaged or newer record keeps that record as it is.
    if (!store_->isRecoveryBlocked())
        store_->persist();
}

void MountedWorkspaceStore::discardPendingPersistence() {
    store_->discardPendingPersistence();
}

void MountedWorkspaceStore::tearDownTenantWork() {
    store_->tearDownTenantWork();
}

void MountedWorkspaceStore::stopChannelSync() {
    store_->stopChannelSync();
}

void MountedWorkspaceStore::stopChannelMessageSync() {
    store_->stopChannelMessageSync();
}

void MountedWorkspaceStore::stopBoardSync() {
    store_->stopBoardSync();
}

void MountedWorkspaceStore::stopUserStateSync() {
    store_->stopUserStateSync();
}

void MountedWorkspaceStore::stopAgentUsageSync() {
    store_->stopAgentUsageSync();
}

MountedWorkspaceFactory MountedWorkspaceStore::factory(FactoryDependencies d) {
    // The dependencies are copied into the closure, which may therefore outlive the argument. The
    // diagnostics pointer is dereferenced at every mount, so it must not be null and its object
    // has to live as long as the factory is used.
    return [d](const MountContext& context) -> std::shared_ptr<MountedWorkspace> {
        // Without a repository no store is created, and the caller gets null instead of a
        // workspace.
        if (!context.stateRepository)
            return nullptr;
        auto store = WorkspaceStore::create({
            .stateRepository = context.stateRepository,
            .executor = d.executor,
            .dateProvider = d.dateProvider,
            .environmentPolicy = d.environmentPolicy,
            .initialSurface = WorkspaceSurface::workspace,
            .toastDuration = WorkspaceStore::kToastDuration,
            .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
            .diagnostics = *d.diagnostics,
            .agentProviderFactory = d.agentProviderFactory,
            .suppressesMotion = d.suppressesMotion,
        });
        // What the restore freed goes back once the mount's own work has taken what it needs.
        if (store->state().didRestorePersistedState)
            d.executor.post([] { returnFreedHeapPages(); });
        // The store is moved from only here, after its state was read above.
        return std::make_shared<MountedWorkspaceStore>(std::move(store));
    };
}

}  // namespace velnor
