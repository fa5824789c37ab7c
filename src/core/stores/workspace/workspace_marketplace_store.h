#pragma once

// What the agent marketplace reads of the workspace store: the build's data policy and the
// agent catalogue it allows (the example catalogue, or none), whether the page is presented, and
// which of its features the capability snapshot closes.

#include <memory>
#include <optional>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/demo_fixtures.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceStore;

class WorkspaceMarketplaceStore : public virtual WorkspaceStoreReading {
  public:
    virtual const EnvironmentPolicy& environmentPolicy() const = 0;
    virtual const std::vector<AgentCatalogEntry>& agentCatalogue() const = 0;
    virtual bool isMarketplacePresented() const = 0;
    virtual bool isAvailable(FeatureKey key) const = 0;
    virtual std::optional<AvailabilityReason> closedReason(FeatureKey feature) const = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceMarketplaceStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
