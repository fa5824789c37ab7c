// Starting a fixture workspace over without relaunching.

#include "core/stores/workspace/demo_fixtures.h"
#include "core/stores/workspace/workspace_calendar_seed.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

void WorkspaceStore::reset() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!allowsFixtureContent())
        return;
    isRestoringPersistedState_ = true;
    // After any write already handed over, so no older record lands after the removal.
    writer_->remove(++persistGeneration_);
    // Records already handed over hold the old queue: their reports say nothing of the new one,
    // whose generations start again.
    pendingEnvelopeGenerations_.clear();

    auto next = state_;
    next.hasUnsavedChanges = false;
    next.persistenceFailure.reset();
    next.didRestorePersistedState = false;
    next.recoveryCondition.reset();
    next.pendingUserStateSync.reset();
    next.durablePendingUserStateSyncGeneration.reset();
    next.lastUserStateSyncGeneration.reset();
    next.hasUnqueuedUserStateProjection = false;
    next.isUserStateQueueBlockedByInvalidMetadata = false;
    next.hasUnsyncedUserState = false;
    next.userStateSyncFailure.reset();

    const auto reference = dateProvider_.now();
    auto seed = WorkspaceSeed::make(reference, environmentPolicy_);
    next.channels = std::move(seed.channels);
    next.activeSurface = WorkspaceSurface::workspace;
    next.selectedChannelID = WorkspaceChannel::productDeliveryPodID();
    next.selectedTab = WorkspaceTab::channel;
    next.sidebarFilter = SidebarFilter::all;
    next.searchText.clear();
    next.isSearchPresented = false;
    next.isNewChannelPresented = false;
    next.isDriveAuthorized = true;
    next.driveDisplayPath = "Google Drive / Product";
    next.attachments.clear();
    next.members = std::move(seed.members);
    next.milestones = std::move(seed.milestones);
    next.signals = std::move(seed.signals);
    next.connectedFolderURL.reset();
    next.messagesByChannel = std::move(seed.messagesByChannel);
    next.calendarEvents = WorkspaceCalendarSeed::events(reference, next.members);
    next.issueColumns = IssueBoardDemo::columns(environmentPolicy_);
    next.isSidebarCollapsed = false;
    next.archivedChannelIDs.clear();
    next.pinnedChannelIDs.clear();
    next.workspaceSpaces = {defaultWorkspaceSpace()};
    next.activeSpaceID = WorkspaceSpace::defaultID();
    apply(std::move(next));

    // What was known of the old channels' messages says nothing of the seed's.
    if (!channelMessageProjections_.empty()) {
        channelMessageProjections_.clear();
        observable_.notify(
            WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channelProjections));
    }
    // Under a mounted tenant the seed's channels are known in full.
    if (tenantPresentation_ && tenantPresentation_->isMounted())
        seedChannelMessageProjections(tenantPresentation_->tenant());

    showToast(kResetToast);
    isRestoringPersistedState_ = false;
}

}  // namespace velnor
