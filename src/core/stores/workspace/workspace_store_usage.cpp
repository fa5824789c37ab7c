// Usage accounting of the workspace store: the run ledger, credits and the (optional) backend
// reconciliation.

#include <algorithm>

#include "core/stores/workspace/workspace_store.h"

#include "core/models/stable_identifiers.h"

namespace velnor {

using Kind = WorkspaceStoreAspect::Kind;

// Replaces the whole ledger in one step. reconcileAgentUsage stamps a copy and hands it back here,
// so a half-stamped ledger is never the store's state.
void WorkspaceStore::setAgentUsageLedger(AgentUsageLedger ledger) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::agentUsageLedger, std::move(ledger), Kind::usage);
}

// Stored as given. creditAccount() reads this figure only while no remote balance is held.
void WorkspaceStore::setPurchasedCredits(double credits) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::purchasedCredits, credits, Kind::usage);
}

bool WorkspaceStore::usesServerUsageLedger() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Both halves are needed, since every repository call is made for one workspace ID. While this
    // holds, currentRemoteUserState() leaves the ledger out of the synced record and
    // applyRemoteUserState() merges an incoming ledger instead of taking it whole.
    return usageRepository_ != nullptr && !usageWorkspaceID_.empty();
}

const std::optional<RemoteCreditBalance>& WorkspaceStore::remoteCreditBalance() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return remoteCreditBalance_;
}

void WorkspaceStore::setRemoteCreditBalance(std::optional<RemoteCreditBalance> balance) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The balance is a member of the store and not of WorkspaceStoreState, so it goes through
    // observable_ directly, under the same usage aspect as the ledger.
    observable_.set(remoteCreditBalance_, std::move(balance),
                    WorkspaceStoreAspect::of(Kind::usage));
}

const std::optional<AgentUsageReconciliation>& WorkspaceStore::agentUsagePendingOverlay() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentUsagePendingOverlay_;
}

void WorkspaceStore::setAgentUsagePendingOverlay(std::optional<AgentUsageReconciliation> overlay) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    observable_.set(agentUsagePendingOverlay_, std::move(overlay),
                    WorkspaceStoreAspect::of(Kind::usage));
}

AgentUsageCache& WorkspaceStore::agentUsageCache() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentUsageCache_;
}

AgentUsageRequestCoordinator& WorkspaceStore::agentUsageRequestCoordinator() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentUsageRequestCoordinator_;
}

CreditAccount WorkspaceStore::creditAccount() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // All three figures come from one source and are never mixed. With a remote balance of grant
    // 100, purchased 20 and consumed 30, the account is built from those numbers even if the local
    // ledger totals 45 tokens.
    if (remoteCreditBalance_)
        return CreditAccount(remoteCreditBalance_->freeGrant,
                             remoteCreditBalance_->purchasedCredits,
                             remoteCreditBalance_->consumedTokens);
    return CreditAccount(VelnorCredits::freeGrantPerAccount, state().purchasedCredits,
                         state().agentUsageLedger.totalTokens());
}

std::uint64_t WorkspaceStore::stableSeed(std::string_view text) {
    return velnor::stableSeed(text);
}

// Dropping the repository and the workspace ID turns usesServerUsageLedger() false, and dropping
// the balance sends creditAccount() back to the local ledger and credits. The task goes first, so
// it is stopped before the members it reads are emptied.
void WorkspaceStore::clearAgentUsageSync() {
    agentUsageTask_ = Task<void>();  // stops the running reconciliation
    usageRepository_.reset();
    usageWorkspaceID_.clear();
    setRemoteCreditBalance(std::nullopt);
    setAgentUsagePendingOverlay(std::nullopt);
}

void WorkspaceStore::startAgentUsageSync(std::shared_ptr<AgentUsageRepositing> repository,
                                         std::string workspaceID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Returning here comes before the stop below, so a refused start leaves a sync that is already
    // running as it was.
    if (!isTenantWorkActive() || isRecoveryBlocked() || !captureAgentExecutionValidityGate())
        return;
    // Stopped before the new repository is looked at: an unavailable one or an empty workspace ID
    // ends the earlier sync too.
    stopAgentUsageSync();
    // No backend procedure answers yet: the ledger then syncs whole through the user state.
    if (!repository || !repository->isAvailable() || workspaceID.empty())
        return;
    usageRepository_ = std::move(repository);
    usageWorkspaceID_ = std::move(workspaceID);
    // The stop above let go of the coordinator's tenant: it starts over for the mounted one.
    agentUsageRequestCoordinator_.reset(
        tenantPresentation_ && tenantPresentation_->isMounted()
            ? std::optional<SecondaryNavigationTenant>(tenantPresentation_->tenant())
            : std::nullopt);
    // Started last, because the task's first hop reads the repository and workspace ID set above.
    // It holds the store weakly and so does not keep it alive.
    agentUsageTask_ =
        Task<void>([weak = weak_from_this(), &executor = executor_](std::stop_token stop) {
            try {
                reconcileAgentUsage(weak, executor, stop);
            } catch (const std::exception&) {
                // A failed reconciliation leaves the runs pending for the next one.
            }
        });
}

// Works on the calling thread and lets a repository's exception reach the caller, unlike the two
// task-based ways in, which catch it.
void WorkspaceStore::reconcileAgentUsage(std::stop_token stop) {
    reconcileAgentUsage(weak_from_this(), executor_, std::move(stop));
}

void WorkspaceStore::reconcileAgentUsage(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!done)
        done = [] {};
    // Without a repository the ledger syncs whole through the user state: nothing to send.
    if (!usesServerUsageLedger()) {
        // Called before this method returns, whereas the path below posts it later; a caller must
        // be ready for both.
        done();
        return;
    }
    usageReconcileTask_ =
        StoreTask::start([weak = weak_from_this(), &executor = executor_, hop = hop_.get(),
                          done = std::move(done)](std::stop_token stop) mutable {
            try {
                reconcileAgentUsage(weak, executor, stop);
            } catch (...) {
                // A failed reconciliation leaves the runs pending for the next one.
            }
            // Posted after success and failure alike, so `done` says that the attempt ended, not
            // that the runs were recorded.
            hop->post(std::move(done));
        });
}

// Three steps: a snapshot taken through the executor, the repository calls on the calling thread,
// and a second hop that writes the result. The store is locked only inside the hops, so it may go
// away during the calls.
void WorkspaceStore::reconcileAgentUsage(std::weak_ptr<WorkspaceStore> weak, MainExecutor& executor,
                                         std::stop_token stop) {
    struct Snapshot {
        std::shared_ptr<AgentUsageRepositing> repository;
        std::string workspaceID;
        std::vector<AgentRunRecord> pending;
        std::uint64_t epoch = 0;
    };
    // One hop reads all four values, so the runs, the workspace and the epoch belong together. A
    // default Snapshot, with its null repository, means there is nothing to do.
    const Snapshot snapshot = executor.run(stop, [&] {
        auto self = weak.lock();
        if (!self || !self->usageRepository_ || !self->isTenantWorkActive() ||
            !self->captureAgentExecutionValidityGate())
            return Snapshot{};
        return Snapshot{self->usageRepository_, self->usageWorkspaceID_,
                        self->state().agentUsageLedger.pendingRuns(), self->syncEpochs_.agentUsage};
    });
    if (!snapshot.repository)
        return;
    std::vector<Uuid> recorded;
    if (!snapshot.pending.empty())
        recorded = snapshot.repository->recordRuns(snapshot.workspaceID, snapshot.pending, stop);
    // Fetched even when no run was pending, and after the runs are sent, so the backend can
    // already count them.
    const RemoteCreditBalance balance =
        snapshot.repository->fetchCreditBalance(snapshot.workspaceID, stop);
    executor.run(stop, [&] {
        auto self = weak.lock();
        // A stopped or restarted sync, or an ended tenant, drops the stale answer.
        if (!self || self->syncEpochs_.agentUsage != snapshot.epoch || !self->isTenantWorkActive())
            return;
        // The ledger is read again, not taken from the snapshot, so that runs added during the
        // calls survive. If A and B were sent, only A was confirmed and C arrived meanwhile, A
        // gets its stamp and B and C stay as they are.
        AgentUsageLedger ledger = self->state().agentUsageLedger;
        const Timestamp now = self->clock_.now();
        for (auto& record : ledger.records)
            if (std::find(recorded.begin(), recorded.end(), record.id) != recorded.end() &&
                !record.syncedAt)
                record.syncedAt = now;
        self->setAgentUsageLedger(std::move(ledger));
        self->setRemoteCreditBalance(balance);
    });
}

}  // namespace velnor
