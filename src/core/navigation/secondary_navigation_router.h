#pragma once

// A read-and-act view over one workspace's mounted presentation: it answers what the secondary
// pane shows and turns the store's intents into one route action, reduced against the route's
// own current fence. It never changes anything: the caller adopts the returned reduction.

#include <optional>

#include "core/navigation/tenant_presentation_state.h"

namespace velnor {

class SecondaryNavigationRouter {
  public:
    // Keeps the presentation only when it is a mounted, consistent composition.
    explicit SecondaryNavigationRouter(const std::optional<TenantPresentationState>& presentation);

    bool isMounted() const { return presentation_.has_value(); }
    std::optional<SecondaryNavigationTenant> tenant() const;
    std::optional<SecondaryDestination> activeDestination() const;
    std::optional<SecondaryNavigationFence> currentFence() const;
    std::optional<SecondaryFocusOriginToken> focusOriginToken() const;
    std::optional<AgentInstallationID> agentPassportInstallationID() const;
    std::optional<AgentPassportPage> agentPassportPage() const;
    bool isPresentingAgentPassport() const { return agentPassportInstallationID().has_value(); }
    bool isPresentingAgentPassport(const AgentInstallationID& id) const {
        return agentPassportInstallationID() == id;
    }
    bool isPresentingAgentUsage() const;
    std::optional<AgentPassportTab> agentUsageReturnTab() const;
    std::optional<AgentUsageRange> agentUsageRange() const;

    // Each: nothing when unmounted, else the route reducer's answer, whatever its outcome.
    std::optional<SecondaryNavigationReduction> openAgentPassport(
        const AgentInstallationID& id, const AgentPassportPage& page,
        const SecondaryPrimaryDestination& from, const SecondaryFocusControlID& opener) const;
    std::optional<SecondaryNavigationReduction> openConnectors(
        const SecondaryPrimaryDestination& from, const SecondaryFocusControlID& opener) const;
    std::optional<SecondaryNavigationReduction> openExtensions(
        ExtensionsTab tab, const SecondaryPrimaryDestination& from,
        const SecondaryFocusControlID& opener) const;
    std::optional<SecondaryNavigationReduction> switchExtensionsTab(ExtensionsTab tab) const;
    std::optional<SecondaryNavigationReduction> showAgentUsage(AgentUsageRange range) const;
    std::optional<SecondaryNavigationReduction> showPassportOverview(AgentPassportTab tab) const;
    std::optional<SecondaryNavigationReduction> back() const;
    std::optional<SecondaryNavigationReduction> escape() const;
    std::optional<SecondaryNavigationReduction> closeRoot() const;

  private:
    std::optional<SecondaryNavigationReduction> reduce(
        const SecondaryNavigationAction& action) const;
    const AgentPassportPage* passportPage() const;

    std::optional<TenantPresentationState> presentation_;
};

}  // namespace velnor
