#pragma once

// The workspace store as the session store sees a mount: the MountedWorkspace seam over one
// WorkspaceStore, and the factory that builds a store over a mount's encrypted cache.

#include <memory>

#include "core/stores/session/mounted_workspace.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

class MountedWorkspaceStore final : public MountedWorkspace {
  public:
    explicit MountedWorkspaceStore(std::shared_ptr<WorkspaceStore> store);

    const std::shared_ptr<WorkspaceStore>& store() const { return store_; }

    std::optional<WorkspaceRecoveryCondition> recoveryCondition() const override;
    bool didRestorePersistedState() const override;
    void setRecoveryBlockHandler(std::function<void(WorkspaceRecoveryCondition)> handler) override;
    void signIn(const SignedInIdentity& identity) override;
    void mountTenantPresentation(const SecondaryNavigationTenant& tenant) override;
    void invalidateTenantPresentation() override;
    void showAgentDirectory() override;
    void flushPersistence() override;
    void discardPendingPersistence() override;
    void tearDownTenantWork() override;
    void stopChannelSync() override;
    void stopChannelMessageSync() override;
    void stopBoardSync() override;
    void stopUserStateSync() override;
    void stopAgentUsageSync() override;

    struct FactoryDependencies {
        MainExecutor& executor;
        const WorkspaceDateProvider& dateProvider;  // outlives every store it dates
        EnvironmentPolicy environmentPolicy;
        // How each mounted store builds its agents' provider at every runtime refresh, for its
        // team-access workspace and backend tokens; the default answers none.
        WorkspaceStore::ReplyProviderFactory agentProviderFactory =
            WorkspaceStore::fixedAgentProvider(AgentReplyRoad::none());
        // Where each store records how its restore went.
        WorkspaceStoreDiagnostics* diagnostics = &WorkspaceStoreDiagnostics::none();
        // Motion effects stay off whatever the setting says (the reference-scene argument).
        bool suppressesMotion = false;
    };
    // Builds the store of each mount over the mount's cache repository; the store restores from
    // it inside its construction. Refuses a mount without a repository.
    static MountedWorkspaceFactory factory(FactoryDependencies dependencies);

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace velnor
