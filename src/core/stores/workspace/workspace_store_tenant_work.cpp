// The switch that lets tenant work run, the gates captured from it, and the one-way tear-down.

#include <set>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

bool WorkspaceStore::isTenantWorkActive() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isTenantWorkActive_;
}

std::optional<AgentExecutionValidityGate> WorkspaceStore::captureAgentExecutionValidityGate()
    const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return WorkspaceTenantWorkFence::captureGate(tenantWorkFence_);
}

std::uint64_t WorkspaceStore::tenantWorkEpoch() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return tenantWorkFence_->epoch();
}

const WorkspaceStore::SyncEpochs& WorkspaceStore::syncEpochs() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return syncEpochs_;
}

void WorkspaceStore::markAgentReplyInFlight(const Uuid& messageID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isTenantWorkActive_)
        activeAgentReplyMessageIDs_.insert(messageID);
}

void WorkspaceStore::takeTenantChildTaskRegistrationObserver() {
    // Taken before the call: the hook is told about one registration only.
    if (auto observer = std::exchange(tenantChildTaskRegistrationObserver_, nullptr))
        observer();
}

void WorkspaceStore::tearDownTenantWork() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    // The fence first: from here every captured gate answers false, even mid tear-down.
    if (!tenantWorkFence_->deactivate())
        return;
    observable_.set(isTenantWorkActive_, false, WorkspaceStoreAspect::of(K::tenantWork));
    tenantChildTaskRegistrationObserver_ = nullptr;
    endSendAndReplyWork();
    observable_.set(pendingSkillID_, std::optional<std::string>(),
                    WorkspaceStoreAspect::of(K::presentation));

    // Placeholders of replies still streaming go; everything else keeps its order.
    for (auto& [channelID, list] : state_.messagesByChannel) {
        const auto removed = std::erase_if(list, [&](const WorkspaceMessage& message) {
            return activeAgentReplyMessageIDs_.contains(message.id);
        });
        if (removed > 0)
            observable_.notify(WorkspaceStoreAspect::messages(channelID));
    }
    activeAgentReplyMessageIDs_.clear();
    std::set<Uuid> runChannels;
    for (const auto& [id, run] : activeAgentRuns_)
        runChannels.insert(run.channelID);
    activeAgentRuns_.clear();
    for (const auto& channelID : runChannels)
        observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));

    bool membersChanged = false;
    for (auto& member : state_.members) {
        if (member.isAgent && member.presence == WorkspaceMember::Presence::working) {
            member.presence = WorkspaceMember::Presence::online;
            membersChanged = true;
        }
    }
    if (membersChanged)
        observable_.notify(WorkspaceStoreAspect::of(K::members));

    replyRoad_ = AgentReplyRoad::none();
    observable_.set(agentRunDiagnostic_, std::optional<std::string>(),
                    WorkspaceStoreAspect::of(K::agentRuntime));
    observable_.set(agentRuntimeState_,
                    FeatureState<AgentRuntimeStatus>::unavailable(AvailabilityReason::notLaunched),
                    WorkspaceStoreAspect::of(K::agentRuntime));
    capabilityRefreshTasks_.clear();  // each asks its worker to stop
    invitationRequestTasks_.clear();  // a late answer finds itself unlisted
    ++toastTicket_;                   // the pending dismissal, if any, finds itself superseded
    observable_.set(toastMessage_, std::optional<std::string>(),
                    WorkspaceStoreAspect::of(K::toasts));
    // A refresh cut short here never reaches its own finish.
    observable_.set(isRefreshing_, false, WorkspaceStoreAspect::of(K::indicators));
    recoveryBlockHandler_ = nullptr;
    userStatePushHandler_ = nullptr;

    stopChannelSync();
    stopChannelMessageSync();
    stopBoardSync();
    stopUserStateSync();
    stopAgentUsageSync();
    stopAgentConversationRuntime();
    endPeopleAccessWork();
}

void WorkspaceStore::stopChannelSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++syncEpochs_.channel;  // wraps
    snapshotPolling_.channelSync.reset();
    snapshotPolling_.channelPulls.clear();  // each asks its worker to stop
    snapshotPolling_.channelPushes.clear();
    // What waited was for the stopped sync; a push still running reports its end as it stops.
    snapshotPolling_.channelPushQueue.clearWaiting();
}

void WorkspaceStore::stopBoardSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++syncEpochs_.board;
    snapshotPolling_.boardSync.reset();
    snapshotPolling_.boardPulls.clear();
    snapshotPolling_.boardPushes.clear();
}

void WorkspaceStore::stopUserStateSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++syncEpochs_.userStateConnection;
    isUserStateDrainBlockedByConflict_ = false;
    stopUserStateConnection();
}

void WorkspaceStore::stopAgentUsageSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++syncEpochs_.agentUsage;
    clearAgentUsageSync();
    agentUsageProjectionTasks_.clear();  // each asks its worker to stop
    agentUsageRequestCoordinator_.outstanding.clear();
    agentUsageRequestCoordinator_.tenant.reset();
    // The generation saturates: a stale answer must never match a new request.
    agentUsageRequestCoordinator_.advance();
    agentUsageCache_.entries.clear();
    agentUsageCache_.recency.clear();
}

}  // namespace velnor
