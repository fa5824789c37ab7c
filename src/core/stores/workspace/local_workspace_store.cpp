/*
 * Builds a workspace store over a repository kept in user defaults, passing the caller's
 * dependencies through and using the store's own constants for the toast and stub-reply timing.
 */
#include "core/stores/workspace/local_workspace_store.h"

namespace velnor {

std::shared_ptr<WorkspaceStore> LocalWorkspaceStore::create(Dependencies d) {
    auto repository = UserDefaultsWorkspaceStateRepository::applicationDefault(
        std::move(d.userDefaults), std::move(d.legacyUserDefaults), true, d.adoptsGlobalRecord);
    // The diagnostics pointer is dereferenced without a check, so a caller that replaces the
    // default must supply a non-null one.
    return WorkspaceStore::create({
        .stateRepository = std::move(repository),
        .executor = d.executor,
        .dateProvider = d.dateProvider,
        .environmentPolicy = std::move(d.environmentPolicy),
        .initialSurface = d.initialSurface,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .diagnostics = *d.diagnostics,
        .agentProviderFactory = std::move(d.agentProviderFactory),
        .suppressesMotion = d.suppressesMotion,
    });
}

}  // namespace velnor
