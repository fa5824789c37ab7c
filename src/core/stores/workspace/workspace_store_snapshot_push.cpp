// Handing local changes to the snapshot services after they are saved: a channel's messages after
// a send, a membership event or an agent's answer, and the board after a local change. Each push
// runs on a worker and is skipped when its kind of sync stopped (or tenant work ended) before it
// could begin; a failed push is not retried, the next local change offers the state again.

#include <algorithm>
#include <iterator>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

void WorkspaceStore::pushChannelToSync(const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !snapshotPolling_.channelSync ||
        !captureAgentExecutionValidityGate())
        return;
    // Through the channel's queue: an older snapshot never lands after a newer one, and one
    // without messages (only seeded ones) would empty the remote channel, so it is never sent.
    static const std::vector<WorkspaceMessage> none;
    const auto it = state_.messagesByChannel.find(channelID);
    auto push = snapshotPolling_.channelPushQueue.submit(
        channelID, it == state_.messagesByChannel.end() ? none : it->second);
    if (push)
        startChannelPush(std::move(*push));
}

void WorkspaceStore::startChannelPush(ChannelPushQueue::Push push) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto service = snapshotPolling_.channelSync;
    const auto gate = captureAgentExecutionValidityGate();
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !service || !gate) {
        finishChannelPush(push.channelID);
        return;
    }
    const auto ticket = ++snapshotPolling_.nextRequest;
    // The push begins on the main thread a turn later, after a fresh look: tenant work may have
    // stopped or recovery become blocked since the change was saved. A stop of the channel sync
    // (a restart included) drops the entry, which skips the push or asks its worker to stop;
    // tickets are never reused, so each hop only ever touches its own entry.
    snapshotPolling_.channelPushes[ticket];
    executor_.post(
        [weak = weak_from_this(), service, gate = *gate, push = std::move(push), ticket]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            auto& pushes = self->snapshotPolling_.channelPushes;
            const auto entry = pushes.find(ticket);
            if (entry == pushes.end() || !self->isTenantWorkActive_ || self->isRecoveryBlocked()) {
                if (entry != pushes.end())
                    pushes.erase(entry);
                self->finishChannelPush(push.channelID);
                return;
            }
            entry->second =
                StoreTask::start([service, gate, push = std::move(push), hop = self->hop_.get(),
                                  weak, ticket](std::stop_token stop) {
                    try {
                        if (gate.isValid() && !stop.stop_requested())
                            service->push(push.channelID, push.messages, stop);
                    } catch (...) {
                        // Nothing to tell or keep: the next change offers the channel again.
                    }
                    hop->post([weak, ticket, channelID = push.channelID] {
                        if (auto self = weak.lock()) {
                            self->snapshotPolling_.channelPushes.erase(ticket);
                            self->finishChannelPush(channelID);
                        }
                    });
                });
        });
}

void WorkspaceStore::finishChannelPush(const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (auto next = snapshotPolling_.channelPushQueue.finished(channelID))
        startChannelPush(std::move(*next));
}

void WorkspaceStore::pushBoardToSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto service = snapshotPolling_.boardSync;
    const auto gate = captureAgentExecutionValidityGate();
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !service || !gate)
        return;
    BoardDocument document{state_.issueColumns, state_.boardStamp};
    const auto ticket = ++snapshotPolling_.nextRequest;
    snapshotPolling_.boardPushes[ticket] =
        StoreTask::start([service, gate = *gate, document = std::move(document), hop = hop_.get(),
                          weak = weak_from_this(), ticket](std::stop_token stop) {
            try {
                if (gate.isValid() && !stop.stop_requested())
                    service->push(document, stop);
            } catch (...) {
                // As for a channel: the next change offers the board again.
            }
            hop->post([weak, ticket] {
                if (auto self = weak.lock())
                    self->snapshotPolling_.boardPushes.erase(ticket);
            });
        });
}

void WorkspaceStore::recordHeldMessageProjection(const Uuid& channelID) {
    if (!tenantPresentation_ || !tenantPresentation_->isMounted())
        return;
    const auto it = state_.messagesByChannel.find(channelID);
    const auto count = it == state_.messagesByChannel.end() ? 0 : it->second.size();
    recordChannelMessageProjection(
        ChannelMessageProjectionState::verifiedPopulated(static_cast<std::int64_t>(count)),
        channelID, tenantPresentation_->tenant());
}

}  // namespace velnor
