// Board tasks created on the device: the one-shot hook before an insert, the idempotent commit of
// one task into the local board, and the push of the board to the board synchronisation. Every
// step re-checks the tenant the attempt was started for, so a task started for one mounted
// workspace never lands on another.

#include <algorithm>
#include <numeric>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;
using Commit = LocalWorkspaceTaskCommit;

std::string freshTaskID(const std::vector<IssueColumn>& columns) {
    for (;;) {
        auto id = "task_" + Uuid::random().compactHex(false);
        const bool taken = std::ranges::any_of(columns, [&](const IssueColumn& column) {
            return std::ranges::find(column.tasks, id, &IssueTask::id) != column.tasks.end();
        });
        if (!taken)
            return id;
    }
}
}  // namespace

bool WorkspaceStore::isLiveTenant(const SecondaryNavigationTenant& tenant,
                                  const AgentExecutionValidityGate& validity) const {
    if (!validity.isValid() || !isTenantWorkActive_ || isRecoveryBlocked())
        return false;
    return tenantPresentation_ && tenantPresentation_->isMounted() &&
           tenantPresentation_->tenant() == tenant;
}

void WorkspaceStore::setWorkspaceTaskBeforeInsertObserver(
    std::function<void(std::function<void()> done)> observer) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    workspaceTaskBeforeInsertObserver_ = std::move(observer);
}

void WorkspaceStore::runWorkspaceTaskBeforeInsertObserver(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Taken before it runs: a hook runs at most once, even when it starts another create.
    auto observer = std::exchange(workspaceTaskBeforeInsertObserver_, nullptr);
    if (observer)
        observer(std::move(done));
    else if (done)
        done();
}

LocalWorkspaceTaskCommit WorkspaceStore::commitLocalWorkspaceTask(
    const WorkspaceTaskCreateAttempt& attempt, const SecondaryNavigationTenant& tenant,
    const AgentExecutionValidityGate& tenantValidity,
    const WorkspaceTaskAvailabilityCheck& verifiedAvailability) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isLiveTenant(tenant, tenantValidity))
        return Commit::of(Commit::Kind::staleTenant);
    if (attempt.target.workspaceID != tenant.workspaceID)
        return Commit::of(Commit::Kind::targetUnavailable);

    // A replay is answered from the ledger whatever the board looks like now.
    const WorkspaceTaskLedgerKey key{tenant.workspaceID, tenant.mountGeneration,
                                     attempt.idempotencyKey};
    if (const auto entry = workspaceTaskLedger_.find(key); entry != workspaceTaskLedger_.end()) {
        if (entry->second.attempt == attempt)
            return Commit::withTask(Commit::Kind::replayed, entry->second.taskID);
        return Commit::of(Commit::Kind::attemptReused);
    }

    const auto board = std::ranges::find_if(state_.channels, [&](const WorkspaceChannel& channel) {
        return channel.id == attempt.target.boardChannelID && channel.isBoard.value_or(false);
    });
    if (board == state_.channels.end())
        return Commit::of(Commit::Kind::targetUnavailable);
    const auto column =
        std::ranges::find(state_.issueColumns, attempt.target.columnID, &IssueColumn::id);
    if (column == state_.issueColumns.end())
        return Commit::of(Commit::Kind::targetUnavailable);
    const auto columnIndex = static_cast<std::size_t>(column - state_.issueColumns.begin());
    if (attempt.draft.ownerID)
        return Commit::of(Commit::Kind::ownerUnavailable);

    const auto taskCount =
        std::accumulate(state_.issueColumns.begin(), state_.issueColumns.end(), std::size_t{0},
                        [](std::size_t sum, const IssueColumn& c) { return sum + c.tasks.size(); });
    if (taskCount >= kMaximumBoardTasks)
        return Commit::of(Commit::Kind::boardCapacityReached);

    auto taskID = freshTaskID(state_.issueColumns);
    if (!tenantValidity.isValid())
        return Commit::of(Commit::Kind::staleTenant);
    if (verifiedAvailability) {
        if (const auto verdict = verifiedAvailability(tenant)) {
            if (verdict->kind == FeatureAvailability::Kind::unavailable) {
                auto result = Commit::of(Commit::Kind::unavailable);
                result.reason = verdict->reason;
                return result;
            }
            if (verdict->kind == FeatureAvailability::Kind::denied) {
                auto result = Commit::of(Commit::Kind::denied);
                result.denial = verdict->denial;
                return result;
            }
        }
    }

    auto keptColumns = state_.issueColumns;
    const auto keptStamp = state_.boardStamp;
    state_.issueColumns[columnIndex].tasks.push_back(IssueTask{
        taskID, attempt.draft.title, attempt.draft.priority.value_or(IssueTask::Priority::medium),
        attempt.draft.dueLabel.value_or(""), WorkspaceMember::AvatarStyle::neutral});
    observable_.notify(WorkspaceStoreAspect::of(K::board));
    state_.boardStamp = dateProvider_.now();

    // The answer is the write's: a task the device did not take is taken off the board again.
    const auto saved = persistAndAwaitWrite();
    if (!saved.succeeded()) {
        set(&WorkspaceStoreState::issueColumns, std::move(keptColumns), K::board);
        state_.boardStamp = keptStamp;
        auto result = Commit::of(Commit::Kind::persistenceFailed);
        result.failure = saved.failure.value_or(WorkspacePersistenceFailure::repository);
        return result;
    }
    workspaceTaskLedger_.emplace(key, WorkspaceTaskLedgerEntry{attempt, taskID});
    return Commit::withTask(Commit::Kind::committed, std::move(taskID));
}

void WorkspaceStore::pushLocalWorkspaceTaskBoard(
    const SecondaryNavigationTenant& tenant, const AgentExecutionValidityGate& tenantValidity,
    std::function<void(LocalWorkspaceTaskPush)> completion) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isLiveTenant(tenant, tenantValidity)) {
        completion(LocalWorkspaceTaskPush::stale);
        return;
    }
    // The board synchronisation the tenant wiring started; without one the board stays local.
    const auto boardSync = snapshotPolling_.boardSync;
    if (!boardSync) {
        completion(LocalWorkspaceTaskPush::noBoardSync);
        return;
    }
    const auto epoch = syncEpochs_.board;
    const auto ticket = ++workTicket_;
    // Held here, not by the worker, so that a store let go of during the push still answers it.
    boardPushCompletions_[ticket] = std::move(completion);
    boardPushTasks_[ticket] = StoreTask::start(
        [boardSync, document = BoardDocument{state_.issueColumns, state_.boardStamp},
         hop = hop_.get(), weak = weak_from_this(), tenantValidity, epoch,
         ticket](std::stop_token stop) mutable {
            bool pushed = false;
            try {
                boardSync->push(document, stop);
                pushed = true;
            } catch (...) {
                // The board stays local and the task service says the update could not be sent.
                log::warning("workspace", "board update not sent: {}", describeCurrentException());
            }
            hop->post([weak, tenantValidity, epoch, ticket, pushed] {
                const auto self = weak.lock();
                if (!self)
                    return;
                const auto waiting = self->boardPushCompletions_.extract(ticket);
                self->boardPushTasks_.erase(ticket);
                if (waiting.empty())
                    return;
                const bool current = tenantValidity.isValid() && self->isTenantWorkActive_ &&
                                     self->syncEpochs_.board == epoch;
                waiting.mapped()(!current ? LocalWorkspaceTaskPush::stale
                                 : pushed ? LocalWorkspaceTaskPush::pushed
                                          : LocalWorkspaceTaskPush::pushFailed);
            });
        });
}

}  // namespace velnor
