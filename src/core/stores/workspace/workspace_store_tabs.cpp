// Moving between the workspace's tabs and its full pages (people, marketplace, agent directory,
// avatar gallery). Search and the template gallery are overlays and stay open.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;
}  // namespace

void WorkspaceStore::presentOnly(WorkspaceOverlay page) {
    // The other full pages close first; the page itself is never closed on the way, so opening
    // one that is already open tells nobody anything.
    for (auto other : {WorkspaceOverlay::people, WorkspaceOverlay::marketplace,
                       WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery})
        if (other != page)
            setOverlayPresented(other, false);
    setOverlayPresented(page, true);
}

WorkspaceRailSelection WorkspaceStore::railSelection() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const SecondaryNavigationRouter router(tenantPresentation_);
    return WorkspaceRailSelection::resolve({
        .isNewMessageSurface = state_.activeSurface == WorkspaceSurface::newMessage,
        .tab = state_.selectedTab,
        .isAgentDirectoryPresented = secondary_.isAgentDirectoryPresented,
        .isSearchPresented = state_.isSearchPresented,
        .isOnboardingPresented = state_.isOnboardingPresented,
        .isMarketplacePresented = secondary_.isMarketplacePresented,
        .isPeoplePresented = secondary_.isPeoplePresented,
        .secondaryDestination = router.activeDestination(),
    });
}

void WorkspaceStore::dismissSecondarySurface() {
    // Only a live, mounted pane of this tenant closes, and only all the way: a route opened over
    // another returns to that one first, so it takes a second close. A pane left half closed
    // stores nothing.
    if (!isTenantWorkActive_ || !tenantPresentation_)
        return;
    auto copy = *tenantPresentation_;
    const auto isClosed = [&copy] {
        return !copy.navigation().activeDestination && !copy.navigation().pendingRequest;
    };
    for (int pass = 0; pass < 2 && !isClosed(); ++pass) {
        const SecondaryNavigationRouter router(copy);
        const auto reduction = router.closeRoot();
        if (!reduction || !reduction->outcome.isApplied())
            return;
        SecondaryNavigationFocusState focus(reduction->state, std::nullopt);
        if (!copy.adopt(reduction->state, focus).isAccepted())
            return;
    }
    if (!isClosed())
        return;
    setTenantPresentation(std::move(copy));
    syncPresentedPassportToRoute();
}

void WorkspaceStore::selectTab(WorkspaceTab tab) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    dismissSecondarySurface();
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    set(&WorkspaceStoreState::selectedTab, tab, K::selection);
    dismissAuxiliarySurfaces();
    // Stamped even when the tab was already selected: the choice is the user's latest.
    touchSyncKey("selectedTab");
    pushUserStateToSync();
}

void WorkspaceStore::showAgentDirectory() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    dismissSecondarySurface();
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    presentOnly(WorkspaceOverlay::agentDirectory);
    seedAgentEmailIfNeeded();
}

void WorkspaceStore::showAvatarGallery() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    presentOnly(WorkspaceOverlay::avatarGallery);
}

void WorkspaceStore::showPeople() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    // The detail column shows the directory and the gallery before the people page.
    presentOnly(WorkspaceOverlay::people);
}

}  // namespace velnor
