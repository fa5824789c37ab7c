#include "core/stores/workspace/workspace_agent_pages_store.h"

#include "core/services/agents/http_agent_bulk_install_transport.h"
#include "core/services/providers/relay/inference_relay_config.h"
#include "core/stores/workspace/workspace_agent_bulk_install.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreAgentPages final : public WorkspaceAgentPagesStore {
  public:
    StoreAgentPages(std::shared_ptr<WorkspaceStore> store, Installer installer)
        : store_(std::move(store)), installer_(std::move(installer)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    const std::vector<WorkspaceMember>& members() const override { return store_->members(); }
    const EnvironmentPolicy& environmentPolicy() const override {
        return store_->environmentPolicy();
    }
    bool hasTenant() const override {
        return store_->isTenantWorkActive() && store_->tenantPresentation().has_value();
    }
    bool hasInstallationSnapshot() const override {
        return store_->agentInstallationSnapshot().has_value();
    }
    InstallationRead installationRead() const override {
        switch (store_->agentInstallationRead()) {
            case WorkspaceStore::AgentInstallationRead::reading:
                return InstallationRead::reading;
            case WorkspaceStore::AgentInstallationRead::failed:
                return InstallationRead::failed;
            case WorkspaceStore::AgentInstallationRead::idle:
                break;
        }
        return InstallationRead::idle;
    }
    AgentInstallationResolution resolveAgentPassportSubject(
        const WorkspaceMember& member) const override {
        return store_->resolveAgentPassportSubject(member);
    }
    bool isAgentDirectoryPresented() const override {
        return store_->isOverlayPresented(WorkspaceOverlay::agentDirectory);
    }
    bool isAvatarGalleryPresented() const override {
        return store_->isOverlayPresented(WorkspaceOverlay::avatarGallery);
    }
    void showAgentDirectory() override { store_->showAgentDirectory(); }
    void showAvatarGallery() override { store_->showAvatarGallery(); }
    std::optional<std::string> directoryPassportAgentName() const override {
        return store_->directoryPassportAgentName();
    }
    void setDirectoryPassportAgentName(std::optional<std::string> name) override {
        store_->setDirectoryPassportAgentName(std::move(name));
    }
    void setPresentedAgentProfile(std::optional<WorkspaceMember> member) override {
        store_->setPresentedAgentProfile(std::move(member));
    }
    AgentInstallationResolution openAgentPassport(const WorkspaceMember& member,
                                                  const SecondaryPrimaryDestination& from,
                                                  const SecondaryFocusControlID& opener) override {
        return store_->openAgentPassport(member, from, opener);
    }
    void closeAgentPassport() override { store_->closeAgentPassport(); }
    void retryInstallationRead() override { store_->refreshAgentInstallationRuntimeSnapshot(); }
    void installAllPublishedAgents(
        std::function<void(WorkspaceAgentBulkInstallOutcome)> done) override {
        if (installer_) {
            installer_(*store_, std::move(done));
            return;
        }
        store_->installAllPublishedAgents(nullptr, nullptr, nullptr, std::move(done));
    }

  private:
    std::shared_ptr<WorkspaceStore> store_;
    Installer installer_;
};

}  // namespace

std::shared_ptr<WorkspaceAgentPagesStore> WorkspaceAgentPagesStore::over(
    std::shared_ptr<WorkspaceStore> store, Installer installer) {
    return std::make_shared<StoreAgentPages>(std::move(store), std::move(installer));
}

WorkspaceAgentPagesStore::Installer WorkspaceAgentPagesStore::relayInstaller(
    std::shared_ptr<HttpTransport> http, std::map<std::string, std::string> environment,
    std::optional<PropertyListDict> infoDictionary, EnvironmentPolicy policy) {
    std::shared_ptr<AgentBulkInstallTransport> transport;
    if (http)
        transport = std::make_shared<HttpAgentBulkInstallTransport>(std::move(http));
    auto relay = [environment = std::move(environment), info = std::move(infoDictionary),
                  policy = std::move(policy)](
                     const TenantID<WorkspaceScope>& workspace,
                     const std::shared_ptr<AccessTokenProviding>& provider) {
        return InferenceRelayConfig::resolve(workspace, provider, environment, info, policy);
    };
    return [transport = std::move(transport), relay = std::move(relay)](
               WorkspaceStore& store, std::function<void(WorkspaceAgentBulkInstallOutcome)> done) {
        store.installAllPublishedAgents(relay, transport, nullptr, std::move(done));
    };
}

}  // namespace velnor
