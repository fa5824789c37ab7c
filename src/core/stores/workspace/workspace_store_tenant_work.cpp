// The switch that lets tenant work run, the gates captured from it, and the one-way tear-down.

#include <limits>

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

void WorkspaceStore::setAgentUsageRequestGeneration(std::uint64_t generation) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    syncEpochs_.agentUsageRequestGeneration = generation;
}

void WorkspaceStore::tearDownTenantWork() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    // The fence first: from here every captured gate answers false, even mid tear-down.
    if (!tenantWorkFence_->deactivate())
        return;
    observable_.set(isTenantWorkActive_, false, WorkspaceStoreAspect::of(K::tenantWork));

    // Placeholders of replies still streaming go; everything else keeps its order.
    for (auto& [channelID, list] : state_.messagesByChannel) {
        const auto removed = std::erase_if(list, [&](const WorkspaceMessage& message) {
            return activeAgentReplyMessageIDs_.contains(message.id);
        });
        if (removed > 0)
            observable_.notify(WorkspaceStoreAspect::messages(channelID));
    }
    activeAgentReplyMessageIDs_.clear();
    endSendAndReplyWork();
    endPeopleAccessWork();

    bool membersChanged = false;
    for (auto& member : state_.members) {
        if (member.isAgent && member.presence == WorkspaceMember::Presence::working) {
            member.presence = WorkspaceMember::Presence::online;
            membersChanged = true;
        }
    }
    if (membersChanged)
        observable_.notify(WorkspaceStoreAspect::of(K::members));

    observable_.set(agentRuntimeState_,
                    FeatureState<AgentRuntimeStatus>::unavailable(AvailabilityReason::notLaunched),
                    WorkspaceStoreAspect::of(K::agentRuntime));
    ++toastTicket_;  // the pending dismissal, if any, finds itself superseded
    observable_.set(toastMessage_, std::optional<std::string>(),
                    WorkspaceStoreAspect::of(K::toasts));
    recoveryBlockHandler_ = nullptr;
    userStatePushHandler_ = nullptr;

    stopChannelMessageSync();
    stopAgentConversationRuntime();
    stopChannelSync();
    stopBoardSync();
    stopUserStateSync();
    stopAgentUsageSync();
}

void WorkspaceStore::stopChannelSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++syncEpochs_.channel;  // wraps
    snapshotPolling_.channelSync.reset();
    snapshotPolling_.channelPulls.clear();  // each asks its worker to stop
    snapshotPolling_.channelPushes.clear();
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
    // The request generation saturates: a stale answer must never match a new request.
    if (syncEpochs_.agentUsageRequestGeneration != std::numeric_limits<std::uint64_t>::max())
        ++syncEpochs_.agentUsageRequestGeneration;
}

}  // namespace velnor
