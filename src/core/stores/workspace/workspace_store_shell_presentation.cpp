// The presentation flag the application shell sets on its own: onboarding. It is navigation, so
// it shows no toast.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

using K = WorkspaceStoreAspect::Kind;

void WorkspaceStore::setOnboardingPresented(bool presented) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isOnboardingPresented, presented, K::presentation);
}

}  // namespace velnor
