#pragma once

// Creating a task on the workspace's board: the checked draft, the key that makes a create safe
// to repeat, the outcome of a create with its spoken summary, and the service the start view
// hands an attempt to. Pure values; nothing here throws.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/stores/workspace/local_workspace_tasks.h"

namespace velnor {

enum class WorkspaceTaskDraftError {
    titleTooLong,
    dueLabelTooLong,
    emptyTitle,
    titleContainsControlCharacters,
    dueLabelContainsControlCharacters,
    ownerAssignmentUnavailable,
};

struct WorkspaceTaskDrafting {
    static constexpr std::size_t maximumTitleLength = 100'000;  // characters
    static constexpr std::size_t maximumDueLabelLength = 512;   // characters

    struct Result {
        std::optional<WorkspaceTaskDraft> draft;
        std::optional<WorkspaceTaskDraftError> error;
    };
    // Trims title and due label (an empty label is none); the first failing check decides.
    static Result validate(std::string_view title, std::optional<IssueTask::Priority> priority,
                           const std::optional<std::string>& dueLabel,
                           const std::optional<Uuid>& ownerID);
    static std::string message(WorkspaceTaskDraftError error);

    // Exactly 32 ASCII hexadecimal digits, kept in lower case; anything else is none.
    static std::optional<WorkspaceTaskIdempotencyKey> key(std::string_view raw);
    static WorkspaceTaskIdempotencyKey makeKey();
    // An edited task is a different create: a fresh key, the same target.
    static WorkspaceTaskCreateAttempt replacingDraft(const WorkspaceTaskCreateAttempt& attempt,
                                                     WorkspaceTaskDraft draft);
};

struct WorkspaceTaskCreateOutcome {
    enum class Kind { created, alreadyCreated, denied, unavailable, offline, failed };
    Kind kind = Kind::unavailable;
    std::string taskID;   // created, alreadyCreated, offline
    DenialReason denial;  // denied
    AvailabilityReason reason = AvailabilityReason::notLaunched;  // unavailable
    std::int64_t pendingChanges = 0;                              // offline
    UserFacingError error;                                        // failed
    std::optional<RetryDescriptor> retry;                         // failed

    static WorkspaceTaskCreateOutcome created(std::string id);
    static WorkspaceTaskCreateOutcome alreadyCreated(std::string id);
    static WorkspaceTaskCreateOutcome deniedFor(DenialReason::Code code);
    static WorkspaceTaskCreateOutcome denied(DenialReason reason);
    static WorkspaceTaskCreateOutcome unavailable(AvailabilityReason reason);
    static WorkspaceTaskCreateOutcome offline(std::string id, std::int64_t pendingChanges);
    static WorkspaceTaskCreateOutcome failed(UserFacingError error,
                                             std::optional<RetryDescriptor> retry);

    std::optional<std::string> createdTaskID() const;
    std::string accessibilitySummary() const;
    bool operator==(const WorkspaceTaskCreateOutcome&) const = default;
};

// Runs on the main thread; `done` is called exactly once, on the main thread.
class WorkspaceTaskCreating {
  public:
    using Completion = std::function<void(WorkspaceTaskCreateOutcome)>;
    virtual ~WorkspaceTaskCreating() = default;
    virtual void create(const WorkspaceTaskCreateAttempt& attempt, Completion done) = 0;
};

class UnavailableWorkspaceTaskService final : public WorkspaceTaskCreating {
  public:
    void create(const WorkspaceTaskCreateAttempt&, Completion done) override {
        done(WorkspaceTaskCreateOutcome::unavailable(AvailabilityReason::notLaunched));
    }
};

}  // namespace velnor
