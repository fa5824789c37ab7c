#include "core/stores/workspace/mounted_workspace_store.h"

#include <cassert>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

bool sameText(const std::string& a, const std::string& b) {
    return text::caseFolded(a) == text::caseFolded(b);
}

}  // namespace

MountedWorkspaceStore::MountedWorkspaceStore(std::shared_ptr<WorkspaceStore> store)
    : store_(std::move(store)) {
    assert(store_ && "a mount needs its store");
}

std::optional<WorkspaceRecoveryCondition> MountedWorkspaceStore::recoveryCondition() const {
    return store_->state().recoveryCondition;
}

bool MountedWorkspaceStore::didRestorePersistedState() const {
    return store_->state().didRestorePersistedState;
}

void MountedWorkspaceStore::setRecoveryBlockHandler(
    std::function<void(WorkspaceRecoveryCondition)> handler) {
    store_->setRecoveryBlockHandler(std::move(handler));
}

WorkspaceMember MountedWorkspaceStore::member(const SignedInIdentity& identity,
                                              const std::vector<WorkspaceMember>& members) {
    const std::string localPart = identity.email.substr(0, identity.email.find('@'));
    for (const WorkspaceMember& candidate : members) {
        if (candidate.isAgent)
            continue;
        if (sameText(candidate.name, identity.displayName) || sameText(candidate.name, localPart)) {
            WorkspaceMember matched = candidate;
            if (identity.avatarURL)
                matched.avatarURL = identity.avatarURL;
            return matched;
        }
    }
    return WorkspaceMember{WorkspaceStore::stableMemberID(identity.userID),
                           identity.displayName,
                           "Workspace member",
                           WorkspaceMember::AvatarStyle::currentUser,
                           WorkspaceMember::Presence::online,
                           false,
                           identity.avatarURL};
}

void MountedWorkspaceStore::signIn(const SignedInIdentity& identity) {
    store_->setSignedInMember(member(identity, store_->members()), identity.email);
}

void MountedWorkspaceStore::mountTenantPresentation(const SecondaryNavigationTenant& tenant) {
    store_->mountTenantPresentation(tenant);
}

void MountedWorkspaceStore::invalidateTenantPresentation() {
    store_->invalidateTenantPresentation();
}

void MountedWorkspaceStore::showAgentDirectory() {
    // The store has no agent directory surface yet: the mount opens on the workspace as it was.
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

void MountedWorkspaceStore::stopSyncs() {
    store_->stopChannelMessageSync();
    store_->stopChannelSync();
    store_->stopBoardSync();
    store_->stopUserStateSync();
    store_->stopAgentUsageSync();
}

MountedWorkspaceFactory MountedWorkspaceStore::factory(FactoryDependencies d) {
    return [d](const MountContext& context) -> std::shared_ptr<MountedWorkspace> {
        if (!context.stateRepository)
            return nullptr;
        return std::make_shared<MountedWorkspaceStore>(WorkspaceStore::create({
            .stateRepository = context.stateRepository,
            .executor = d.executor,
            .dateProvider = d.dateProvider,
            .environmentPolicy = d.environmentPolicy,
        }));
    };
}

}  // namespace velnor
