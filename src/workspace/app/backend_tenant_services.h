#pragma once

// The tenant's services as a signed-in session runs them: every client built against the hosted
// backend with the session's tokens, anew for each mount. Within one mount the channel snapshot
// reader also reads the user's legacy settings file, and the channel-message repository also
// lists the agent installations for the conversation runtime.
//
// A launch without a backend session (the fixture workspace, the local demo) starts nothing: its
// services only stop what a store may still run.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/http/http_transport.h"
#include "core/services/auth/access_token_provider.h"
#include "core/services/auth/supabase_config.h"
#include "core/services/channel_sync/channel_sync_backend.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/sync_health/sync_health.h"
#include "workspace/app/tenant_session_wiring.h"

namespace velnor {

class TeamAccessRepository;

// The stopping half every session shares: through the store's own stops, which do nothing when
// the service is already stopped, then the team-access fields cleared.
class StoppingTenantServices : public TenantServices {
  public:
    void stopAgentConversationRuntime(WorkspaceStore& store) override;
    void stopChannelMessageSync(WorkspaceStore& store) override;
    void stopUsageSync(WorkspaceStore& store) override;
    void detachPeopleAccess(WorkspaceStore& store) override;
};

// No backend: nothing starts, so the fixture workspace opens with no network.
class NoBackendTenantServices final : public StoppingTenantServices {
  public:
    void attachBackendAccess(WorkspaceStore&, const TenantContext&) override {}
    void refreshAgentRuntimeState(WorkspaceStore&) override {}
    void attachPeopleAccess(WorkspaceStore&, const TenantContext&) override {}
    void refreshCapabilities(WorkspaceStore&) override {}
    void startChannelSync(WorkspaceStore&, const TenantContext&) override {}
    void startUserStateSync(WorkspaceStore&, const TenantContext&) override {}
    void startBoardSync(WorkspaceStore&, const TenantContext&) override {}
    void startChannelMessageSync(WorkspaceStore&, const TenantContext&) override {}
    void startAgentConversationRuntime(WorkspaceStore&, const TenantContext&) override {}
    void startUsageSync(WorkspaceStore&, const TenantContext&) override {}
};

class BackendTenantServices final : public StoppingTenantServices {
  public:
    struct Dependencies {
        SupabaseConfig config;
        std::shared_ptr<AccessTokenProviding> tokens;
        std::shared_ptr<HttpTransport> http;
        std::shared_ptr<TeamAccessRepository> teamAccess;
        MainExecutor& executor;
        const Clock& clock;
        // The operator's switched-off features, read each time the capabilities are refreshed.
        std::function<OperatorKillSwitch()> killSwitch = [] { return OperatorKillSwitch{}; };
        std::chrono::milliseconds pollInterval{5000};
        std::chrono::milliseconds peopleSearchDebounce{280};
        // Told how each channel pull and user-state call went; none: nobody listens.
        std::shared_ptr<SyncHealth> syncHealth;
        // Makes the transport of one PostgREST client; each client of a mount has its own.
        // None: over `http` and `config`.
        std::function<std::shared_ptr<PostgRESTTransport>()> newTransport;
    };

    explicit BackendTenantServices(Dependencies dependencies);

    void attachBackendAccess(WorkspaceStore& store, const TenantContext& tenant) override;
    void refreshAgentRuntimeState(WorkspaceStore& store) override;
    void attachPeopleAccess(WorkspaceStore& store, const TenantContext& tenant) override;
    void refreshCapabilities(WorkspaceStore& store) override;
    void startChannelSync(WorkspaceStore& store, const TenantContext& tenant) override;
    void startUserStateSync(WorkspaceStore& store, const TenantContext& tenant) override;
    void startBoardSync(WorkspaceStore& store, const TenantContext& tenant) override;
    void startChannelMessageSync(WorkspaceStore& store, const TenantContext& tenant) override;
    void startAgentConversationRuntime(WorkspaceStore& store, const TenantContext& tenant) override;
    void startUsageSync(WorkspaceStore& store, const TenantContext& tenant) override;
    void detachPeopleAccess(WorkspaceStore& store) override;

  private:
    // The clients of the mount being activated: made at its first start, reused by the later
    // starts of the same store and workspace.
    const ChannelSyncBackend& backendFor(const WorkspaceStore& store, const TenantContext& tenant);
    std::shared_ptr<PostgRESTTransport> newTransport() const;

    Dependencies deps_;
    const WorkspaceStore* mountedStore_ = nullptr;
    std::optional<TenantID<WorkspaceScope>> mountedWorkspace_;
    ChannelSyncBackend backend_;
};

}  // namespace velnor
