#include "core/stores/workspace/workspace_marketplace_store.h"

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreMarketplace final : public WorkspaceMarketplaceStore {
  public:
    explicit StoreMarketplace(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    const EnvironmentPolicy& environmentPolicy() const override {
        return store_->environmentPolicy();
    }
    const std::vector<AgentCatalogEntry>& agentCatalogue() const override {
        return AgentCatalogDemo::entries(store_->environmentPolicy());
    }
    bool isMarketplacePresented() const override {
        return store_->isOverlayPresented(WorkspaceOverlay::marketplace);
    }
    bool isAvailable(FeatureKey key) const override { return store_->isAvailable(key); }
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const override {
        return store_->closedReason(feature);
    }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

std::shared_ptr<WorkspaceMarketplaceStore> WorkspaceMarketplaceStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreMarketplace>(std::move(store));
}

}  // namespace velnor
