/*
 * Adds a task to the top of a board column, once per idempotency key, and offers the first column
 * as the default target. An attempt must find tenant work active, its key unused and its column
 * present, in that order; the first check that fails decides the outcome and leaves the board
 * untouched.
 */
#include <algorithm>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

std::optional<std::string> WorkspaceStore::defaultBoardTaskColumn() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (state_.issueColumns.empty())
        return std::nullopt;
    return state_.issueColumns.front().id;
}

BoardTaskOutcome WorkspaceStore::createBoardTask(
    const BoardTaskAttempt& attempt) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = BoardTaskOutcome::Kind;
    if (!isTenantWorkActive_) {
        BoardTaskOutcome outcome{K::denied};
        outcome.denial = DenialReason{DenialReason::Code::membershipRevoked, std::nullopt};
        return outcome;
    }
    // Checked before the column lookup, so a repeated attempt gets the first task's id even if
    // that column has since gone.
    if (const auto known = createdTaskIDs_.find(attempt.idempotencyKey);
        known != createdTaskIDs_.end())
        return {K::alreadyCreated, known->second};
    auto columns = state_.issueColumns;
    const auto column = std::ranges::find(columns, attempt.target, &IssueColumn::id);
    if (column == columns.end()) {
        BoardTaskOutcome outcome{K::unavailable};
        outcome.reason = kNoBoardTargetReason;
        return outcome;
    }
    IssueTask task;
    task.id = Uuid::random().uuidString();
    task.title = attempt.draft.title;
    column->tasks.insert(column->tasks.begin(), task);
    set(&WorkspaceStoreState::issueColumns, std::move(columns), WorkspaceStoreAspect::Kind::board);
    // Remembered only once the task is on the board: a denied or unavailable attempt can be
    // repeated with the same key.
    createdTaskIDs_.emplace(attempt.idempotencyKey, task.id);
    persist();
    return {K::created, task.id};
}

}  // namespace velnor
