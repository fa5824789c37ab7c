#pragma once

// What the icon rail reads of the workspace store to mark its buttons: which destination is in
// front and which are open, as the store decides it from the surface, the full pages, the
// overlays, the secondary pane's destination and the tab; and whether it offers downloads.

#include <memory>

#include "core/navigation/workspace_rail_destination.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceStore;

class WorkspaceRailStore : public virtual WorkspaceStoreReading {
  public:
    virtual WorkspaceRailSelection railSelection() const = 0;
    // Whether the workspace offers file downloads (the new-message rail's Download button);
    // announced as `capabilities`.
    virtual bool offersFileDownloads() const = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceRailStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
