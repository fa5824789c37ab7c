// The agent runtime state the views show, the feature reasons they explain, and the refresh by
// hand.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

using K = WorkspaceStoreAspect::Kind;

std::optional<AvailabilityReason> WorkspaceStore::closedReason(FeatureKey feature) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.availability(feature).reasonWhenClosed();
}

std::optional<AvailabilityReason> WorkspaceStore::disabledReason(FeatureKey feature) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (environmentPolicy_.allowsSimulatedAgentOutput())
        return std::nullopt;
    return closedReason(feature);
}

void WorkspaceStore::refreshAgentRuntimeState() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    const auto now = dateProvider_.now();
    if (replyRoad_->hasModelProvider()) {
        observable_.set(
            agentRuntimeState_,
            FeatureState<AgentRuntimeStatus>::ready({"Model provider", false, std::nullopt},
                                                    Freshness::live(now, std::nullopt)),
            WorkspaceStoreAspect::of(K::agentRuntime));
    } else if (state_.stubRepliesEnabled && environmentPolicy_.allowsSimulatedAgentOutput()) {
        observable_.set(agentRuntimeState_,
                        FeatureState<AgentRuntimeStatus>::ready({"Simulated", true, std::nullopt},
                                                                Freshness::fixture(now)),
                        WorkspaceStoreAspect::of(K::agentRuntime));
    } else {
        setAgentRuntimeUnavailable();
    }
}

bool WorkspaceStore::shouldSurfaceAgentRuntimeState() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!hasAttemptedAgentRun_)
        return false;
    const auto& v = agentRuntimeState_.variant();
    return std::holds_alternative<feature_state::Unavailable>(v) ||
           std::holds_alternative<feature_state::Degraded<AgentRuntimeStatus>>(v) ||
           std::holds_alternative<feature_state::Denied>(v) ||
           std::holds_alternative<feature_state::Failed>(v);
}

bool WorkspaceStore::canPresentShipIt() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.isAvailable(FeatureKey::shipIt) ||
           environmentPolicy_.allowsSimulatedAgentOutput();
}

bool WorkspaceStore::isRefreshing() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isRefreshing_;
}

const std::optional<Timestamp>& WorkspaceStore::lastRefreshedAt() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return lastRefreshedAt_;
}

bool WorkspaceStore::refreshWorkspace() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || isRefreshing_)
        return false;
    if (!captureAgentExecutionValidityGate())
        return false;
    const auto epoch = tenantWorkFence_->epoch();
    observable_.set(isRefreshing_, true, WorkspaceStoreAspect::of(K::indicators));
    refreshAgentRuntimeState();
    // The user state first; once it is in, the selected channel, the board when a board is
    // selected, the author directory and the usage, each only while this mount holds.
    pullUserStateFromSync([weak = weak_from_this(), epoch] {
        auto self = weak.lock();
        if (!self || !self->isTenantWorkActive_ || self->tenantWorkFence_->epoch() != epoch)
            return;
        self->pullSelectedChannelFromSync();
        if (const auto* channel = self->selectedChannel(); channel && channel->isBoard == true)
            self->pullBoardFromSync();
        self->refreshAuthorDirectory(true);
        if (!self->usesServerUsageLedger()) {
            self->finishRefresh(epoch);
            return;
        }
        self->refreshTask_ =
            StoreTask::start([weak, &executor = self->executor_, hop = self->hop_.get(),
                              epoch](std::stop_token stop) {
                try {
                    reconcileAgentUsage(weak, executor, stop);
                } catch (const std::exception&) {
                    // A failed reconcile is the usage sync's concern; the refresh goes on.
                }
                hop->post([weak, epoch] {
                    if (auto self = weak.lock())
                        self->finishRefresh(epoch);
                });
            });
    });
    return true;
}

void WorkspaceStore::refreshCapabilities(std::shared_ptr<CapabilityRepository> repository,
                                         std::optional<TenantID<WorkspaceScope>> workspaceID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked())
        return;
    if (!workspaceID || !repository) {
        setCapabilities(CapabilitySnapshot::failClosed(workspaceID));
        return;
    }
    if (!captureAgentExecutionValidityGate())
        return;
    const auto epoch = tenantWorkFence_->epoch();
    capabilityTask_ = StoreTask::start([weak = weak_from_this(), hop = hop_.get(),
                                        repository = std::move(repository),
                                        workspace = *workspaceID, epoch](std::stop_token stop) {
        std::optional<CapabilitySnapshot> snapshot;
        try {
            snapshot = repository->snapshot(workspace, stop);
        } catch (const std::exception&) {
            // Fail closed below, never open.
        }
        if (stop.stop_requested())
            return;
        hop->post([weak, workspace, epoch, snapshot = std::move(snapshot)] {
            auto self = weak.lock();
            // A fetch for another mount never lands in this one.
            if (!self || !self->isTenantWorkActive_ || self->tenantWorkFence_->epoch() != epoch)
                return;
            self->setCapabilities(snapshot ? *snapshot : CapabilitySnapshot::failClosed(workspace));
        });
    });
}

void WorkspaceStore::finishRefresh(std::uint64_t epoch) {
    // Work started for another mount never finishes in this one.
    if (!isTenantWorkActive_ || tenantWorkFence_->epoch() != epoch)
        return;
    if (!isRecoveryBlocked()) {
        observable_.set(lastRefreshedAt_, std::optional(dateProvider_.now()),
                        WorkspaceStoreAspect::of(K::indicators));
        showToast("Workspace refreshed");
    }
    observable_.set(isRefreshing_, false, WorkspaceStoreAspect::of(K::indicators));
}

}  // namespace velnor
