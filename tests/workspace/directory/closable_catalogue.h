/*
 * Forwards every query to the marketplace store that WorkspaceMarketplaceStore::over builds on a
 * workspace store, except where a test has set an override. The overrides are plain public fields
 * read at each call, so a test may change them between calls, but setting one announces nothing:
 * callbacks given to observe are registered with the inner store alone.
 */
#pragma once

// A workspace store's marketplace concern whose agent catalogue a test may close or replace and
// whose agent builder it may open.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/stores/workspace/workspace_marketplace_store.h"

namespace velnor::testing_directory {

class ClosableCatalogue final : public WorkspaceMarketplaceStore {
  public:
    explicit ClosableCatalogue(std::shared_ptr<WorkspaceStore> store)
        : store_(std::move(store)), inner_(WorkspaceMarketplaceStore::over(store_)) {}
    std::optional<AvailabilityReason> closed;
    std::optional<bool> builderAvailable;                   // none: as the store says
    std::optional<std::vector<AgentCatalogEntry>> entries;  // none: the store's catalogue

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return inner_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return inner_->state(); }
    const EnvironmentPolicy& environmentPolicy() const override {
        return inner_->environmentPolicy();
    }
    // The reference may point into entries, so resetting entries leaves one handed out earlier
    // dangling.
    const std::vector<AgentCatalogEntry>& agentCatalogue() const override {
        return entries ? *entries : inner_->agentCatalogue();
    }
    bool isMarketplacePresented() const override { return inner_->isMarketplacePresented(); }
    bool isAvailable(FeatureKey key) const override {
        // Tests whether an override is present, not its value, so a false closes the builder even
        // where the inner store has it available.
        if (key == FeatureKey::agentBuilder && builderAvailable)
            return *builderAvailable;
        return inner_->isAvailable(key);
    }
    // For the agent catalogue the inner store is not asked: an empty closed means no reason,
    // whatever the inner store would say.
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const override {
        return feature == FeatureKey::agentCatalog ? closed : inner_->closedReason(feature);
    }

  private:
    // Declared before inner_, which is initialised from it.
    std::shared_ptr<WorkspaceStore> store_;
    std::shared_ptr<WorkspaceMarketplaceStore> inner_;
};

}  // namespace velnor::testing_directory
