#pragma once

// Board tasks created on the device: what a create attempt carries, what committing it into the
// store's local board answers, and the seam through which the board then leaves the device.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/issue_board.h"
#include "core/models/tenant_id.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/stores/workspace/workspace_store_state.h"

namespace velnor {

struct WorkspaceTaskDraft {
    std::string title;
    std::optional<IssueTask::Priority> priority;  // medium when absent
    std::optional<std::string> dueLabel;
    std::optional<Uuid> ownerID;

    bool operator==(const WorkspaceTaskDraft&) const = default;
};

// Where a task goes: a column of the board channel of one workspace.
struct WorkspaceTaskTarget {
    TenantID<WorkspaceScope> workspaceID;
    Uuid boardChannelID;
    std::string columnID;

    bool operator==(const WorkspaceTaskTarget&) const = default;
};

struct WorkspaceTaskIdempotencyKey {
    std::string rawValue;

    bool operator==(const WorkspaceTaskIdempotencyKey&) const = default;
    auto operator<=>(const WorkspaceTaskIdempotencyKey&) const = default;
};

struct WorkspaceTaskCreateAttempt {
    WorkspaceTaskDraft draft;
    WorkspaceTaskTarget target;
    WorkspaceTaskIdempotencyKey idempotencyKey;

    bool operator==(const WorkspaceTaskCreateAttempt&) const = default;
};

// What committing one attempt into the local board did.
struct LocalWorkspaceTaskCommit {
    enum class Kind {
        committed,             // inserted and persisted: taskID
        replayed,              // the same attempt was committed before: taskID
        denied,                // the task feature is denied: denial
        unavailable,           // the task feature is unavailable: reason
        persistenceFailed,     // saving failed and the insert was undone: failure
        attemptReused,         // the key was used before for a different task
        targetUnavailable,     // another workspace, or no such board channel or column
        ownerUnavailable,      // the draft names an owner
        boardCapacityReached,  // the board holds kMaximumBoardTasks already
        staleTenant,           // the attempt's tenant is no longer the live, mounted one
    };

    Kind kind = Kind::staleTenant;
    std::string taskID;
    DenialReason denial;
    AvailabilityReason reason = AvailabilityReason::notLaunched;
    WorkspacePersistenceFailure failure = WorkspacePersistenceFailure::repository;

    static LocalWorkspaceTaskCommit of(Kind kind) { return {kind, {}, {}, {}, {}}; }
    static LocalWorkspaceTaskCommit withTask(Kind kind, std::string taskID) {
        return {kind, std::move(taskID), {}, {}, {}};
    }

    bool operator==(const LocalWorkspaceTaskCommit&) const = default;
};

enum class LocalWorkspaceTaskPush {
    noBoardSync,  // nothing attached; nothing sent
    pushed,
    pushFailed,
    stale,  // the tenant stopped being current before or during the push
};

constexpr auto enumNames(LocalWorkspaceTaskPush) {
    using P = LocalWorkspaceTaskPush;
    return std::array{std::pair{P::noBoardSync, "noBoardSync"}, std::pair{P::pushed, "pushed"},
                      std::pair{P::pushFailed, "pushFailed"}, std::pair{P::stale, "stale"}};
}

// The task service's own verdict on the feature for a tenant; none: no verdict, go on.
using WorkspaceTaskAvailabilityCheck =
    std::function<std::optional<FeatureAvailability>(const SecondaryNavigationTenant&)>;

}  // namespace velnor
