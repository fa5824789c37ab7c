// Whether the connectors page's list selection still agrees with the route the secondary pane
// shows: a connector selection refresh begins only when it does. Pure: it reads its arguments.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

bool WorkspaceStore::connectorSelectionMatchesRoute(const TenantPresentationState& presentation) {
    const auto& token = presentation.focus().filteredRouteToken;
    return connectorSelectionMatchesRoute(presentation.navigation().activeDestination,
                                          presentation.connectorSelection().selection,
                                          token ? std::optional(token->row) : std::nullopt);
}

bool WorkspaceStore::connectorSelectionMatchesRoute(
    const std::optional<SecondaryDestination>& activeDestination,
    const StableSelection<TenantPresentationScope, ConnectorID>& selection,
    const std::optional<SecondaryRowIdentity>& filteredRouteRow) {
    // Only the connectors destination has a connector to agree with.
    if (!activeDestination || !activeDestination->asConnectors())
        return false;
    const auto& routeConnector = activeDestination->asConnectors()->selectedConnectorID;
    if (const auto selected = selection.selectedIdentity())
        return routeConnector && *routeConnector == *selected;
    if (selection.isNone())
        return !routeConnector;
    // A filter hides the selected row: the route shows no connector, and the focus state holds
    // the route of that very row.
    const auto* hidden = selection.filteredToken();
    return !routeConnector && hidden && filteredRouteRow &&
           *filteredRouteRow == SecondaryRowIdentity::connector(hidden->identity());
}

}  // namespace velnor
