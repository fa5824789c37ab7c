// Keeping the selected channel and the board in step with the workspace's synced snapshots: two
// loops that pull at once and then one interval after each pull has been applied. A result counts
// only while tenant work runs, recovery is not blocked and its kind of sync has not been stopped
// since the pull began.

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

void WorkspaceStore::startChannelSync(std::shared_ptr<ChannelSyncing> service,
                                      std::chrono::milliseconds interval) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !service)
        return;
    stopChannelSync();
    snapshotPolling_.channelSync = std::move(service);
    pullChannelSnapshot(interval);
}

void WorkspaceStore::startBoardSync(std::shared_ptr<BoardSyncing> service,
                                    std::chrono::milliseconds interval) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !service)
        return;
    stopBoardSync();
    snapshotPolling_.boardSync = std::move(service);
    pullBoardSnapshot(interval);
}

void WorkspaceStore::pullSelectedChannelFromSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    pullChannelSnapshot(std::nullopt);
}

void WorkspaceStore::pullBoardFromSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    pullBoardSnapshot(std::nullopt);
}

void WorkspaceStore::pullChannelSnapshot(std::optional<std::chrono::milliseconds> loopInterval) {
    const auto gate = captureAgentExecutionValidityGate();
    const auto service = snapshotPolling_.channelSync;
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !gate || !service)
        return;
    const auto epoch = syncEpochs_.channel;
    // Ticks go on with no channel selected; they just read nothing.
    const auto next = [weak = weak_from_this(), epoch, loopInterval] {
        auto self = weak.lock();
        if (!self || !loopInterval || self->syncEpochs_.channel != epoch)
            return;
        self->executor_.postAfter(*loopInterval, [weak, epoch, loopInterval] {
            auto again = weak.lock();
            if (again && again->syncEpochs_.channel == epoch)
                again->pullChannelSnapshot(loopInterval);
        });
    };
    if (!state_.selectedChannelID) {
        next();
        return;
    }
    const auto channelID = *state_.selectedChannelID;
    const auto request = ++snapshotPolling_.nextRequest;
    snapshotPolling_.channelPulls[request] =
        StoreTask::start([service, gate = *gate, channelID, hop = hop_.get(),
                          weak = weak_from_this(), epoch, request, next](std::stop_token stop) {
            std::optional<std::vector<WorkspaceMessage>> result;
            try {
                if (gate.isValid() && !stop.stop_requested())
                    result = service->pull(channelID, stop);
            } catch (...) {
                // A failed pull is followed by the next tick.
                log::warning("workspace", "channel pull failed: {}", describeCurrentException());
            }
            hop->post([weak, epoch, request, channelID, next, result = std::move(result)] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->snapshotPolling_.channelPulls.erase(request);
                // Into the channel selected when the pull began, whatever is selected now.
                if (result && self->isTenantWorkActive_ && !self->isRecoveryBlocked() &&
                    self->syncEpochs_.channel == epoch)
                    self->mergeRemoteMessages(*result, channelID);
                next();
            });
        });
}

void WorkspaceStore::pullBoardSnapshot(std::optional<std::chrono::milliseconds> loopInterval) {
    const auto gate = captureAgentExecutionValidityGate();
    const auto service = snapshotPolling_.boardSync;
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !gate || !service)
        return;
    const auto epoch = syncEpochs_.board;
    const auto request = ++snapshotPolling_.nextRequest;
    snapshotPolling_.boardPulls[request] =
        StoreTask::start([service, gate = *gate, hop = hop_.get(), weak = weak_from_this(), epoch,
                          request, loopInterval](std::stop_token stop) {
            std::optional<BoardDocument> result;
            try {
                if (gate.isValid() && !stop.stop_requested())
                    result = service->pull(stop);
            } catch (...) {
                log::warning("workspace", "board pull failed: {}", describeCurrentException());
            }
            hop->post([weak, epoch, request, loopInterval, result = std::move(result)] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->snapshotPolling_.boardPulls.erase(request);
                if (self->syncEpochs_.board != epoch)
                    return;
                if (result && self->isTenantWorkActive_ && !self->isRecoveryBlocked())
                    self->applyRemoteBoard(*result);
                if (!loopInterval)
                    return;
                self->executor_.postAfter(*loopInterval, [weak, epoch, loopInterval] {
                    auto again = weak.lock();
                    if (again && again->syncEpochs_.board == epoch)
                        again->pullBoardSnapshot(loopInterval);
                });
            });
        });
}

void WorkspaceStore::applyRemoteBoard(const BoardDocument& document) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The stamp is saved with the board, so after a relaunch an older remote board still loses
    // to the local one.
    if (!isTenantWorkActive_ || document.updatedAt <= state_.boardStamp)
        return;
    set(&WorkspaceStoreState::issueColumns, document.columns, WorkspaceStoreAspect::Kind::board);
    state_.boardStamp = document.updatedAt;
    persist();
}

}  // namespace velnor
