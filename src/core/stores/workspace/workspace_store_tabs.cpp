// Moving between the workspace's tabs and its full pages (people, marketplace, agent directory,
// avatar gallery). Search and the template gallery are overlays and stay open.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;
}  // namespace

void WorkspaceStore::selectTab(WorkspaceTab tab) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    set(&WorkspaceStoreState::selectedTab, tab, K::selection);
    dismissAuxiliarySurfaces();
    // Stamped even when the tab was already selected: the choice is the user's latest.
    touchSyncKey("selectedTab");
    pushUserStateToSync();
}

void WorkspaceStore::showAgentDirectory() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    dismissAuxiliarySurfaces();
    setOverlayPresented(WorkspaceOverlay::agentDirectory, true);
    seedAgentEmailIfNeeded();
}

void WorkspaceStore::showAvatarGallery() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    dismissAuxiliarySurfaces();
    setOverlayPresented(WorkspaceOverlay::avatarGallery, true);
}

}  // namespace velnor
