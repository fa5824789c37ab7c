#pragma once

// What mounting a workspace starts and unmounting stops: the tenant's background work, in a fixed
// order, through one seam per service. The composition root's services (backend_tenant_services.h)
// build the backend clients of a signed-in session; a stand-in records what would run. The session
// store calls `activate` after a mount (and after a client-policy suspension is lifted) and
// `deactivate` on teardown (and on suspension); the two always alternate for one store.

#include <functional>
#include <string>
#include <vector>

#include "core/tenancy/tenant_context.h"

namespace velnor {

class WorkspaceStore;

// The tenant's services, started and stopped on the mounted store.
class TenantServices {
  public:
    virtual ~TenantServices() = default;
    // The tenant's workspace and the session's token provider, which the runtime refresh after
    // it builds the agents' provider from.
    virtual void attachBackendAccess(WorkspaceStore& store, const TenantContext& tenant) = 0;
    virtual void refreshAgentRuntimeState(WorkspaceStore& store) = 0;
    virtual void attachPeopleAccess(WorkspaceStore& store, const TenantContext& tenant) = 0;
    virtual void refreshCapabilities(WorkspaceStore& store) = 0;
    virtual void startChannelSync(WorkspaceStore& store, const TenantContext& tenant) = 0;
    virtual void startUserStateSync(WorkspaceStore& store, const TenantContext& tenant) = 0;
    virtual void startBoardSync(WorkspaceStore& store, const TenantContext& tenant) = 0;
    virtual void startChannelMessageSync(WorkspaceStore& store, const TenantContext& tenant) = 0;
    // Only when the store has a tenant presentation.
    virtual void startAgentConversationRuntime(WorkspaceStore& store,
                                               const TenantContext& tenant) = 0;
    virtual void startUsageSync(WorkspaceStore& store, const TenantContext& tenant) = 0;

    // Each harmless when the service is already stopped.
    virtual void stopAgentConversationRuntime(WorkspaceStore& store) = 0;
    virtual void stopChannelMessageSync(WorkspaceStore& store) = 0;
    virtual void stopUsageSync(WorkspaceStore& store) = 0;
    virtual void detachPeopleAccess(WorkspaceStore& store) = 0;
};

// For tests of the order: stops through the store's own stop operations and records each start
// it stands in for, in order.
class StandInTenantServices final : public TenantServices {
  public:
    const std::vector<std::string>& started() const { return started_; }

    void attachBackendAccess(WorkspaceStore&, const TenantContext&) override {}
    void refreshAgentRuntimeState(WorkspaceStore&) override { note("agent runtime state"); }
    void attachPeopleAccess(WorkspaceStore&, const TenantContext&) override {
        note("people access");
    }
    void refreshCapabilities(WorkspaceStore&) override { note("capabilities"); }
    void startChannelSync(WorkspaceStore&, const TenantContext&) override {
        note("channel snapshot sync");
    }
    void startUserStateSync(WorkspaceStore&, const TenantContext&) override {
        note("user-state sync");
    }
    void startBoardSync(WorkspaceStore&, const TenantContext&) override {
        note("board snapshot sync");
    }
    void startChannelMessageSync(WorkspaceStore&, const TenantContext&) override {
        note("channel-message sync");
    }
    void startAgentConversationRuntime(WorkspaceStore&, const TenantContext&) override {
        note("agent conversation runtime");
    }
    void startUsageSync(WorkspaceStore&, const TenantContext&) override { note("usage sync"); }
    void stopAgentConversationRuntime(WorkspaceStore&) override {}
    void stopChannelMessageSync(WorkspaceStore&) override {}
    void stopUsageSync(WorkspaceStore& store) override;
    void detachPeopleAccess(WorkspaceStore&) override {}

  private:
    void note(std::string what);
    std::vector<std::string> started_;
};

class TenantSessionWiring {
  public:
    explicit TenantSessionWiring(TenantServices& services) : services_(services) {}

    void activate(const TenantContext& tenant, WorkspaceStore& store);
    void deactivate(WorkspaceStore& store);

  private:
    TenantServices& services_;
};

}  // namespace velnor
