#pragma once

// What every narrow interface of the workspace store starts from: hearing its aspects and reading
// its state. Each concern's interface derives from it virtually, so the store is one of it.

#include <functional>

#include "core/platform/concurrency/observable.h"
#include "core/stores/workspace/workspace_store_aspect.h"
#include "core/stores/workspace/workspace_store_state.h"

namespace velnor {

class WorkspaceStoreReading {
  public:
    virtual ~WorkspaceStoreReading() = default;

    [[nodiscard]] virtual ObservationToken observe(
        std::function<void(WorkspaceStoreAspect)> callback) = 0;
    // Read on the main thread; no reference is kept across a notification.
    virtual const WorkspaceStoreState& state() const = 0;
};

}  // namespace velnor
