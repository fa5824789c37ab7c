#pragma once

// The small value through which the secondary pane's views act on the mounted presentation without
// holding the store: a snapshot of what they may act on, taken only when the presentation, the
// workspace menu's tenant context and the command context agree, and two forwarders back to the
// application, each sent with the fence it was computed under.

#include <functional>
#include <optional>

#include "core/navigation/tenant_presentation_state.h"
#include "workspace/support/workspace_tenant_navigation_context.h"

namespace velnor {

struct SecondarySurfaceHost {
    using ActionForwarder =
        std::function<void(const SecondaryNavigationAction&, const SecondaryNavigationFence&)>;
    using CommandForwarder =
        std::function<void(const SecondaryNavigationCommand&, const SecondaryNavigationFence&,
                           const SecondaryCommandContext&)>;

    std::optional<SecondaryNavigationTenant> tenant;
    std::optional<SecondaryDestination> activeDestination;
    std::optional<SecondaryFocusRequest> currentFocus;
    std::optional<SecondaryNavigationFence> currentFence;
    std::optional<SecondaryCommandContext> commandContext;
    ActionForwarder actionForwarder;
    CommandForwarder commandForwarder;

    SecondarySurfaceHost(const std::optional<TenantPresentationState>& presentation,
                         const std::optional<WorkspaceTenantNavigationContext>& tenantContext,
                         const SecondaryCommandContext& commandContext, ActionForwarder onAction,
                         CommandForwarder onCommand);

    bool isActive() const { return tenant && activeDestination && currentFence; }
    // Sends the escape command through the command forwarder when active.
    void escape() const;
};

}  // namespace velnor
