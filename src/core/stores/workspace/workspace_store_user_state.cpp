// The road of local changes into the user-state sync: stamps of changed keys and push requests.

#include <utility>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

void WorkspaceStore::touchSyncKey(std::string key) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Changes that arrive from the server or from the stored record are not local edits.
    if (!isTenantWorkActive_ || isApplyingRemoteState_ || isRestoringPersistedState_)
        return;
    syncKeyStamps_[std::move(key)] = clock_.now();
}

void WorkspaceStore::pushUserStateToSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || isApplyingRemoteState_ ||
        isRestoringPersistedState_)
        return;
    // A new local change lifts the hold a compare-and-swap conflict put on the queue.
    isUserStateDrainBlockedByConflict_ = false;
    if (state_.userStateSyncFailure == UserStateSyncFailure::conflict)
        set(&WorkspaceStoreState::userStateSyncFailure, std::optional<UserStateSyncFailure>(),
            WorkspaceStoreAspect::Kind::indicators);
    if (userStatePushHandler_)
        userStatePushHandler_();
    // Queued once for every change of this turn of the main thread (a bulk pin, a multi-select
    // archive): each entry is the whole user state, and its save the whole record.
    if (std::exchange(isLocalUserStateChangeQueued_, true))
        return;
    set(&WorkspaceStoreState::hasUnsavedChanges, true, WorkspaceStoreAspect::Kind::indicators);
    executor_.post([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->queueCoalescedUserStateChange();
    });
}

void WorkspaceStore::queueCoalescedUserStateChange() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!std::exchange(isLocalUserStateChangeQueued_, false))
        return;
    // The store may have been torn down or blocked since the change.
    if (!isTenantWorkActive_ || isRecoveryBlocked())
        return;
    queueLocalUserStateChange();
}

void WorkspaceStore::setUserStatePushHandler(std::function<void()> handler) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    userStatePushHandler_ = std::move(handler);
}

void WorkspaceStore::setApplyingRemoteState(bool applying) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    isApplyingRemoteState_ = applying;
}

}  // namespace velnor
