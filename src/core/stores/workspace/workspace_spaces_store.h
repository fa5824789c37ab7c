#pragma once

// What the workspace menu reads of the workspace store and asks of it for spaces: the spaces in
// their order (the default space first), which one the sidebar shows, and switching to another,
// which is how the user returns from a template's space to the channels of the others.

#include <memory>
#include <vector>

#include "core/models/workspace_space.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceStore;

class WorkspaceSpacesStore : public virtual WorkspaceStoreReading {
  public:
    virtual std::vector<WorkspaceSpace> orderedSpaces() const = 0;
    virtual void switchToSpace(const Uuid& spaceID, bool announce) = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceSpacesStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
