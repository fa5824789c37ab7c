#pragma once

// A signals store that holds what a test puts in it: the state with its signals, the reason the
// feature is closed (none: open), and today.

#include <functional>
#include <optional>
#include <utility>

#include "core/platform/concurrency/observable.h"
#include "core/stores/workspace/workspace_signals_store.h"

namespace velnor::testing_workspace {

class FakeSignalsStore final : public WorkspaceSignalsStore {
  public:
    WorkspaceStoreState current;
    std::optional<AvailabilityReason> closed;
    Timestamp now = timestampFromMillis(1'800'000'000'000);

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable_.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return current; }
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const override {
        return feature == FeatureKey::signals ? closed : std::nullopt;
    }
    Timestamp currentDate() const override { return now; }
    void announce(WorkspaceStoreAspect::Kind kind) {
        observable_.notify(WorkspaceStoreAspect::of(kind));
    }

  private:
    Observable<WorkspaceStoreAspect> observable_;
};

}  // namespace velnor::testing_workspace
