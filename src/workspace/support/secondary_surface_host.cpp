#include "workspace/support/secondary_surface_host.h"

namespace velnor {

SecondarySurfaceHost::SecondarySurfaceHost(
    const std::optional<TenantPresentationState>& presentation,
    const std::optional<WorkspaceTenantNavigationContext>& tenantContext,
    const SecondaryCommandContext& context, ActionForwarder onAction, CommandForwarder onCommand)
    : actionForwarder(std::move(onAction)), commandForwarder(std::move(onCommand)) {
    if (!presentation || !tenantContext)
        return;
    const auto& route = presentation->navigation();
    const auto& focus = presentation->focus();
    if (!presentation->isMounted() || !route.isMounted || !focus.isMounted)
        return;
    if (presentation->tenant() != tenantContext->tenant)
        return;
    if (presentation->tenant() != route.tenant || route.tenant != focus.tenant)
        return;
    const auto fence = route.currentFence();
    if (context.focus.fence != fence || !route.activeDestination)
        return;
    tenant = presentation->tenant();
    activeDestination = route.activeDestination;
    currentFocus = focus.currentFocus;
    currentFence = fence;
    commandContext = context;
}

void SecondarySurfaceHost::escape() const {
    if (!isActive() || !currentFence || !commandContext || !commandForwarder)
        return;
    commandForwarder(SecondaryNavigationCommand{SecondaryNavigationCommand::Escape{}},
                     *currentFence, *commandContext);
}

}  // namespace velnor
