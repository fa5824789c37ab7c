// The few presentation flags the application shell sets on its own: the selected tab, the search
// overlay and its query, and onboarding. They are navigation, so none of them shows a toast.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

using K = WorkspaceStoreAspect::Kind;

void WorkspaceStore::selectTab(WorkspaceTab tab) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::selectedTab, tab, K::selection);
}

void WorkspaceStore::setSearchPresented(bool presented) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isSearchPresented, presented, K::presentation);
}

void WorkspaceStore::setGlobalSearchText(std::string text) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::globalSearchText, std::move(text), K::selection);
}

void WorkspaceStore::setOnboardingPresented(bool presented) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isOnboardingPresented, presented, K::presentation);
}

}  // namespace velnor
