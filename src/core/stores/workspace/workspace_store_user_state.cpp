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
    ++userStateBlockLifts_;
    updateUserStateFailure([](const std::optional<UserStateSyncFailure>& before) {
        return before == UserStateSyncFailure::conflict ? std::nullopt : before;
    });
    if (userStatePushHandler_)
        userStatePushHandler_();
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
