#pragma once

// What the signals tab reads of the workspace store: the signals (in the state, display order),
// whether the signals feature is closed and why, and the store's present instant for the cards'
// relative times.

#include <memory>
#include <optional>

#include "core/services/release/capability_snapshot.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceStore;

class WorkspaceSignalsStore : public virtual WorkspaceStoreReading {
  public:
    virtual std::optional<AvailabilityReason> closedReason(FeatureKey feature) const = 0;
    virtual Timestamp currentDate() const = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceSignalsStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
