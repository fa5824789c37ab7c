// Creating a task on the board from a channel's start view: which service the view gets, where a
// task goes by default, whether creation is offered, and how one attempt becomes an outcome. The
// service is bound to one tenant mount; after a switch every step answers membershipRevoked.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

using Outcome = WorkspaceTaskCreateOutcome;
using Code = DenialReason::Code;

UserFacingError taskError(std::string code, std::string message, bool retryable) {
    return {std::move(code), std::move(message), UserFacingError::makeCorrelationID(), retryable};
}

Outcome failure(std::string code, std::string message) {
    return Outcome::failed(taskError(std::move(code), std::move(message), false), std::nullopt);
}

class DeniedWorkspaceTaskService final : public WorkspaceTaskCreating {
  public:
    void create(const WorkspaceTaskCreateAttempt&, Completion done) override {
        done(Outcome::deniedFor(Code::membershipRevoked));
    }
};

class LocalWorkspaceTaskService final
    : public WorkspaceTaskCreating,
      public std::enable_shared_from_this<LocalWorkspaceTaskService> {
  public:
    LocalWorkspaceTaskService(std::weak_ptr<WorkspaceStore> store, SecondaryNavigationTenant tenant,
                              AgentExecutionValidityGate tenantValidity)
        : store_(std::move(store)), tenant_(tenant), tenantValidity_(std::move(tenantValidity)) {}

    void create(const WorkspaceTaskCreateAttempt& attempt, Completion done) override {
        auto store = store_.lock();
        if (!store || !tenantValidity_.isValid()) {
            done(Outcome::deniedFor(Code::membershipRevoked));
            return;
        }
        if (!(attempt.target.workspaceID == tenant_.workspaceID)) {
            done(Outcome::deniedFor(Code::notAMember));
            return;
        }
        const auto verdict = store->verifiedWorkspaceTaskAvailability(tenant_);
        if (verdict.kind == FeatureAvailability::Kind::unavailable) {
            done(Outcome::unavailable(verdict.reason));
            return;
        }
        if (verdict.kind == FeatureAvailability::Kind::denied) {
            done(Outcome::denied(verdict.denial));
            return;
        }
        store->runWorkspaceTaskBeforeInsertObserver(
            [self = shared_from_this(), attempt, done = std::move(done)] {
                self->commit(attempt, done);
            });
    }

  private:
    void commit(const WorkspaceTaskCreateAttempt& attempt, const Completion& done) {
        auto store = store_.lock();
        if (!store || !tenantValidity_.isValid()) {
            done(Outcome::deniedFor(Code::membershipRevoked));
            return;
        }
        using K = LocalWorkspaceTaskCommit::Kind;
        const auto commit = store->commitLocalWorkspaceTask(
            attempt, tenant_, tenantValidity_,
            [weak = store_](
                const SecondaryNavigationTenant& tenant) -> std::optional<FeatureAvailability> {
                auto live = weak.lock();
                if (!live)
                    return FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
                return live->verifiedWorkspaceTaskAvailability(tenant);
            });
        switch (commit.kind) {
            case K::committed:
                break;
            case K::replayed:
                done(Outcome::alreadyCreated(commit.taskID));
                return;
            case K::denied:
                done(Outcome::denied(commit.denial));
                return;
            case K::unavailable:
                done(Outcome::unavailable(commit.reason));
                return;
            case K::targetUnavailable:
                done(Outcome::unavailable(AvailabilityReason::workspacePolicy));
                return;
            case K::staleTenant:
                done(Outcome::deniedFor(Code::membershipRevoked));
                return;
            case K::persistenceFailed:
                done(Outcome::failed(
                    taskError("task_local_persistence_failed",
                              "The task could not be added to this workspace's board.", true),
                    RetryDescriptor{1, std::nullopt}));
                return;
            case K::attemptReused:
                done(failure("task_attempt_reused",
                             "This task attempt changed. Submit the edited task again."));
                return;
            case K::ownerUnavailable:
                done(failure("task_owner_unavailable",
                             "The selected owner is no longer available."));
                return;
            case K::boardCapacityReached:
                done(failure("task_board_capacity_reached",
                             "This workspace's board has reached its task limit."));
                return;
        }
        store->pushLocalWorkspaceTaskBoard(
            tenant_, tenantValidity_, [taskID = commit.taskID, done](LocalWorkspaceTaskPush push) {
                switch (push) {
                    case LocalWorkspaceTaskPush::noBoardSync:
                    case LocalWorkspaceTaskPush::pushed:
                        done(Outcome::created(taskID));
                        return;
                    case LocalWorkspaceTaskPush::pushFailed:
                        done(failure("task_board_sync_failed",
                                     "The task is on this workspace's board, but Velnor could "
                                     "not send the board update."));
                        return;
                    case LocalWorkspaceTaskPush::stale:
                        break;
                }
                done(Outcome::deniedFor(Code::membershipRevoked));
            });
    }

    std::weak_ptr<WorkspaceStore> store_;
    SecondaryNavigationTenant tenant_;
    AgentExecutionValidityGate tenantValidity_;
};

}  // namespace

std::shared_ptr<WorkspaceTaskCreating> WorkspaceStore::makeWorkspaceTaskService() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (tenantPresentation_ && tenantPresentation_->isMounted()) {
        if (auto gate = WorkspaceTenantWorkFence::captureGate(tenantWorkFence_))
            return std::make_shared<LocalWorkspaceTaskService>(
                weak_from_this(), tenantPresentation_->tenant(), std::move(*gate));
    }
    return std::make_shared<DeniedWorkspaceTaskService>();
}

std::optional<WorkspaceTaskTarget> WorkspaceStore::defaultWorkspaceTaskTarget() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!tenantPresentation_ || !tenantPresentation_->isMounted())
        return std::nullopt;
    const auto board = std::ranges::find_if(state_.channels, [&](const WorkspaceChannel& channel) {
        return channel.isBoard.value_or(false) &&
               channel.spaceID.value_or(WorkspaceSpace::defaultID()) == state_.activeSpaceID;
    });
    if (board == state_.channels.end() || state_.issueColumns.empty())
        return std::nullopt;
    return WorkspaceTaskTarget{tenantPresentation_->tenant().workspaceID, board->id,
                               state_.issueColumns.front().id};
}

FeatureAvailability WorkspaceStore::verifiedWorkspaceTaskAvailability(
    const SecondaryNavigationTenant& tenant) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Fail closed: a snapshot that was never verified, or was verified for another workspace,
    // does not open the feature.
    if (!capabilities_.verifiedAt || !capabilities_.workspaceID ||
        !(*capabilities_.workspaceID == tenant.workspaceID))
        return FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
    const auto entry = capabilities_.entries.find(FeatureKey::boardTasks);
    return entry != capabilities_.entries.end() ? entry->second : capabilities_.defaultAvailability;
}

FeatureAvailability WorkspaceStore::workspaceTaskCreationAvailability() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!tenantPresentation_ || !tenantPresentation_->isMounted() || !defaultWorkspaceTaskTarget())
        return FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
    return verifiedWorkspaceTaskAvailability(tenantPresentation_->tenant());
}

}  // namespace velnor
