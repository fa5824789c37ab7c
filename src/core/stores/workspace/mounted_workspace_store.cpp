#include "core/stores/workspace/mounted_workspace_store.h"

#include <algorithm>
#include <cassert>

#include "core/platform/crypto/sha256.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

// A version-4-shaped identifier from the SHA-256 of the user ID: the same user always gets the
// same member ID, and nothing about the user ID can be read back from it.
Uuid memberIDForUser(const std::string& userID) {
    const std::string input = "velnor.member:" + userID;
    const Sha256Digest digest =
        sha256(ByteView(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
    Uuid::Bytes bytes{};
    std::copy_n(digest.begin(), bytes.size(), bytes.begin());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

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
    return WorkspaceMember{memberIDForUser(identity.userID),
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
