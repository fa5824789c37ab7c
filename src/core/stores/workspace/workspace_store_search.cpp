/*
 * Opens, fills and closes the global search; closing also empties its text so that an old query
 * does not return at the next opening, while opening by itself leaves the text alone.
 */
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

using K = WorkspaceStoreAspect::Kind;

void WorkspaceStore::setGlobalSearchText(std::string text) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::globalSearchText, std::move(text), K::selection);
}

void WorkspaceStore::presentSearch() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isSearchPresented, true, K::presentation);
}

void WorkspaceStore::dismissSearch() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isSearchPresented, false, K::presentation);
    set(&WorkspaceStoreState::globalSearchText, std::string(), K::selection);
}


}  // namespace velnor
