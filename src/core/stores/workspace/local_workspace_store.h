#pragma once

#include <memory>

#include "core/platform/storage/user_defaults.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

// The process-wide store of the persisted-workspace launch mode (the fixture workspace and the
// local demo): not a mount, no backend. Its record lives in the user-defaults suite under the
// launch state key, after the one-time legacy migration.
struct LocalWorkspaceStore {
    LocalWorkspaceStore() = delete;

    struct Dependencies {
        std::shared_ptr<UserDefaults> userDefaults;        // never null
        std::shared_ptr<UserDefaults> legacyUserDefaults;  // may be absent: nothing to migrate
        MainExecutor& executor;
        const WorkspaceDateProvider& dateProvider;
        EnvironmentPolicy environmentPolicy;
        Required<WorkspaceSurface> initialSurface;  // no default: each launch mode gives its own
        // How agents answer: ProviderAgentReplyRoad::resolve(...) when a model is configured.
        WorkspaceStore::ReplyProviderFactory agentProviderFactory =
            WorkspaceStore::fixedAgentProvider(AgentReplyRoad::none());
        // A build that shows this workspace takes over the record earlier builds kept under the
        // global state key; one that never shows it (production) leaves that to the quarantine.
        bool adoptsGlobalRecord = true;
        // Where the store records how its restore went.
        WorkspaceStoreDiagnostics* diagnostics = &WorkspaceStoreDiagnostics::none();
        // Motion effects stay off whatever the setting says (the reference-scene argument).
        bool suppressesMotion = false;
    };

    static std::shared_ptr<WorkspaceStore> create(Dependencies dependencies);
};

}  // namespace velnor
