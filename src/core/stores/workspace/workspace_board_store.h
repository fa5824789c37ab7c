#pragma once

// What the issue board reads of the workspace store and asks of it: the board (in the state,
// display order), the selected channel's members, which board features are open, and moving a
// task.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/models/workspace_member.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceStore;

class WorkspaceBoardStore : public virtual WorkspaceStoreReading {
  public:
    virtual std::vector<WorkspaceMember> selectedChannelMembers() const = 0;
    virtual bool isAvailable(FeatureKey key) const = 0;
    virtual std::optional<AvailabilityReason> closedReason(FeatureKey feature) const = 0;
    // `index` is a place in the destination column; a negative one is its front.
    virtual void moveIssueTask(std::string_view taskID, std::string_view columnID,
                               std::int64_t index) = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceBoardStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
