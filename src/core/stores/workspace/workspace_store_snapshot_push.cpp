// Handing local changes to the snapshot services after they are saved: a channel's messages after
// a send, a membership event or an agent's answer, and the board after a local change. Each push
// runs on a worker and is skipped when its kind of sync stopped (or tenant work ended) before it
// could begin; a failed push is not retried, the next local change offers the state again.

#include <algorithm>
#include <iterator>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

void WorkspaceStore::pushChannelToSync(const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto service = snapshotPolling_.channelSync;
    const auto gate = captureAgentExecutionValidityGate();
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !service || !gate)
        return;
    std::vector<WorkspaceMessage> messages;
    if (const auto it = state_.messagesByChannel.find(channelID);
        it != state_.messagesByChannel.end())
        std::ranges::copy_if(it->second, std::back_inserter(messages),
                             [](const WorkspaceMessage& m) { return !m.isSeeded; });
    const auto ticket = ++snapshotPolling_.nextRequest;
    // The push begins on the main thread a turn later, after a fresh look: tenant work may have
    // stopped or recovery become blocked since the change was saved. A stop of the channel sync
    // (a restart included) drops the entry, which skips the push or asks its worker to stop;
    // tickets are never reused, so each hop only ever touches its own entry.
    snapshotPolling_.channelPushes[ticket];
    executor_.post([weak = weak_from_this(), service, gate = *gate, channelID,
                    messages = std::move(messages), ticket]() mutable {
        auto self = weak.lock();
        if (!self)
            return;
        auto& pushes = self->snapshotPolling_.channelPushes;
        const auto entry = pushes.find(ticket);
        if (entry == pushes.end())
            return;
        if (!self->isTenantWorkActive_ || self->isRecoveryBlocked()) {
            pushes.erase(entry);
            return;
        }
        entry->second = StoreTask::start([service, gate, channelID, messages = std::move(messages),
                                          hop = self->hop_.get(), weak,
                                          ticket](std::stop_token stop) {
            try {
                if (gate.isValid() && !stop.stop_requested())
                    service->push(channelID, messages, stop);
            } catch (...) {
                // The next change offers the channel again.
                log::warning("workspace", "channel push failed: {}", describeCurrentException());
            }
            hop->post([weak, ticket] {
                if (auto self = weak.lock())
                    self->snapshotPolling_.channelPushes.erase(ticket);
            });
        });
    });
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
                log::warning("workspace", "board push failed: {}", describeCurrentException());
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
