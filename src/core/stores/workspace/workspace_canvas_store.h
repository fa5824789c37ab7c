#pragma once

// What the main canvas and its secondary panel read of the workspace store and ask of it: which
// page the detail column shows, the layers above it, the tenant's secondary presentation with its
// connector commands, and the moves back to a primary surface. The workspace store implements it.

#include <optional>
#include <string>

#include "core/models/workspace_tab.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/navigation/tenant_presentation_state.h"
#include "core/stores/workspace/workspace_secondary_pane.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceCanvasStore : public virtual WorkspaceStoreReading {
  public:
    // The detail column's page and its header.
    virtual bool isNewMessageActive() const = 0;
    virtual bool isOverlayPresented(WorkspaceOverlay overlay) const = 0;
    virtual const WorkspaceChannel* selectedChannel() const = 0;

    // The layers that may lie over the secondary panel.
    virtual const std::optional<WorkspaceMember>& presentedPassportAgent() const = 0;
    virtual const std::optional<WorkspaceMember>& presentedAgentProfile() const = 0;
    virtual void setPresentedAgentProfile(std::optional<WorkspaceMember> member) = 0;
    virtual void setSearchPresented(bool presented) = 0;
    virtual bool isShipItPresented() const = 0;
    virtual void dismissShipIt() = 0;
    virtual void setOverlayPresented(WorkspaceOverlay overlay, bool presented) = 0;
    virtual void setSettingsRequestedSection(std::optional<std::string> section) = 0;

    // Back to a primary surface.
    virtual void selectTab(WorkspaceTab tab) = 0;
    virtual void showAgentDirectory() = 0;
    virtual void openChannel(const Uuid& channelID) = 0;

    // False once the tenant's work was torn down.
    virtual bool isTenantWorkActive() const = 0;
    // The workspace the backend's team access speaks for; none without one.
    virtual const std::optional<TenantID<WorkspaceScope>>& teamAccessWorkspaceID() const = 0;

    // The tenant's secondary presentation and the commands of its pages.
    virtual const std::optional<TenantPresentationState>& tenantPresentation() const = 0;
    virtual void openExtensionsFromRail(ExtensionsTab tab) = 0;
    virtual std::optional<SecondaryCommandReduction> performSecondaryCommand(
        const SecondaryNavigationCommand& command, const SecondaryCommandContext& context) = 0;
    virtual std::optional<SecondaryCommandReduction> selectConnector(
        const ConnectorID& id, const SecondaryFocusReadinessID& readinessID,
        const SecondaryCommandContext& context, const SecondaryNavigationFence& requiring) = 0;
    virtual std::optional<ConnectorSelectionRefreshRequest> beginConnectorSelectionRefresh(
        const StableSelectionRefreshRequestID& id, const SecondaryNavigationFence& requiring) = 0;
    virtual std::optional<ConnectorSelectionRefreshResolutionResult>
    resolveConnectorSelectionRefresh(const ConnectorSelectionRefreshRequest& request,
                                     const StableSelectionRefreshResolution& resolution,
                                     const SecondaryCommandContext& context) = 0;
};

}  // namespace velnor
