// Keeping the selected channel and the board in step with the workspace's synced snapshots: two
// loops that pull at once and then one interval after each pull has ended, until their sync is
// stopped. A result counts only while tenant work runs, recovery is not blocked and its kind of
// sync has not been stopped since the pull began.

#include "core/models/issue_board_operations.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

void WorkspaceStore::startChannelSync(std::shared_ptr<ChannelSyncing> service,
                                      std::chrono::milliseconds interval) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !service)
        return;
    stopChannelSync();
    snapshotPolling_.channelSync = std::move(service);
    pollChannelSnapshots(syncEpochs_.channel, interval);
}

void WorkspaceStore::startBoardSync(std::shared_ptr<BoardSyncing> service,
                                    std::chrono::milliseconds interval) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !service)
        return;
    stopBoardSync();
    snapshotPolling_.boardSync = std::move(service);
    pollBoardSnapshots(syncEpochs_.board, interval);
}

// A tick that finds tenant work down or recovery blocked pulls nothing, and the loop goes on: it
// reads again once the block has lifted.
void WorkspaceStore::pollChannelSnapshots(std::uint64_t epoch,
                                          std::chrono::milliseconds interval) {
    pullSelectedChannelFromSync([weak = weak_from_this(), epoch, interval] {
        auto self = weak.lock();
        if (!self || self->syncEpochs_.channel != epoch)
            return;
        self->executor_.postAfter(interval, [weak, epoch, interval] {
            auto again = weak.lock();
            if (again && again->syncEpochs_.channel == epoch)
                again->pollChannelSnapshots(epoch, interval);
        });
    });
}

void WorkspaceStore::pollBoardSnapshots(std::uint64_t epoch, std::chrono::milliseconds interval) {
    pullBoardFromSync([weak = weak_from_this(), epoch, interval] {
        auto self = weak.lock();
        if (!self || self->syncEpochs_.board != epoch)
            return;
        self->executor_.postAfter(interval, [weak, epoch, interval] {
            auto again = weak.lock();
            if (again && again->syncEpochs_.board == epoch)
                again->pollBoardSnapshots(epoch, interval);
        });
    });
}

void WorkspaceStore::pullSelectedChannelFromSync(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!done)
        done = [] {};
    const auto gate = captureAgentExecutionValidityGate();
    const auto service = snapshotPolling_.channelSync;
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !gate || !service ||
        !state_.selectedChannelID) {
        done();
        return;
    }
    const auto channelID = *state_.selectedChannelID;
    const auto epoch = syncEpochs_.channel;
    const auto request = ++snapshotPolling_.nextRequest;
    snapshotPolling_.channelPulls[request] = StoreTask::start(
        [service, gate = *gate, channelID, hop = hop_.get(), weak = weak_from_this(), epoch,
         request, done = std::move(done)](std::stop_token stop) mutable {
            std::optional<std::vector<WorkspaceMessage>> result;
            try {
                if (gate.isValid() && !stop.stop_requested())
                    result = service->pull(channelID, stop);
            } catch (...) {
                // Nothing to tell or keep: the next tick pulls again.
            }
            hop->post([weak, epoch, request, channelID, done = std::move(done),
                       result = std::move(result)] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->snapshotPolling_.channelPulls.erase(request);
                // Into the channel selected when the pull began, whatever is selected now.
                if (result && self->isTenantWorkActive_ && !self->isRecoveryBlocked() &&
                    self->syncEpochs_.channel == epoch)
                    self->mergeRemoteMessages(*result, channelID);
                done();
            });
        });
    takeTenantChildTaskRegistrationObserver();
}

void WorkspaceStore::pullBoardFromSync(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!done)
        done = [] {};
    const auto gate = captureAgentExecutionValidityGate();
    const auto service = snapshotPolling_.boardSync;
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !gate || !service) {
        done();
        return;
    }
    const auto epoch = syncEpochs_.board;
    const auto request = ++snapshotPolling_.nextRequest;
    snapshotPolling_.boardPulls[request] = StoreTask::start(
        [service, gate = *gate, hop = hop_.get(), weak = weak_from_this(), epoch, request,
         done = std::move(done)](std::stop_token stop) mutable {
            std::optional<BoardDocument> result;
            try {
                if (gate.isValid() && !stop.stop_requested())
                    result = service->pull(stop);
            } catch (...) {
                // As for the channel: the next tick pulls again.
            }
            hop->post([weak, epoch, request, done = std::move(done), result = std::move(result)] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->snapshotPolling_.boardPulls.erase(request);
                if (result && self->isTenantWorkActive_ && !self->isRecoveryBlocked() &&
                    self->syncEpochs_.board == epoch)
                    self->applyRemoteBoard(*result);
                done();
            });
        });
    takeTenantChildTaskRegistrationObserver();
}

void WorkspaceStore::moveIssueTask(std::string_view taskID, std::string_view columnID,
                                   std::int64_t index) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    const auto move = planIssueTaskMove(state_.issueColumns, taskID, columnID, index);
    if (!move)
        return;
    // Taken out, then put in: two changes of the board.
    auto& source = state_.issueColumns[move->fromColumn].tasks;
    auto task = std::move(source[move->fromIndex]);
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(move->fromIndex));
    observable_.notify(WorkspaceStoreAspect::of(K::board));
    // An observer of the first change may have replaced the board: the task goes back in only
    // where its column still has room for it.
    if (move->toColumn < state_.issueColumns.size()) {
        auto& target = state_.issueColumns[move->toColumn].tasks;
        target.insert(
            target.begin() + static_cast<std::ptrdiff_t>(std::min(move->toIndex, target.size())),
            std::move(task));
        observable_.notify(WorkspaceStoreAspect::of(K::board));
    }
    // A move after adopting a remote board stamped ahead of this clock must still be newer than
    // that board, or the next pull would take it back.
    state_.boardStamp = std::max(currentDate(), state_.boardStamp + std::chrono::milliseconds(1));
    persist();
    pushBoardToSync();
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
