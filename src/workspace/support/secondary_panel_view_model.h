#pragma once

// The logic of the main canvas's secondary panel, free of any view toolkit: which page fills the
// content area, the connectors surface's command context, and the handlers of every event that
// surface raises. Each handler re-reads the store when it runs and compares fences before it
// changes anything, so an event that arrives after the workspace, the mount or the route moved on
// is dropped. Results go back into the store's presentation and the panel's keyboard focus.

#include <functional>
#include <memory>
#include <optional>

#include "workspace/support/secondary_surface_host.h"
#include "workspace/support/workspace_secondary_presentation_integration.h"
#include "workspace/support/workspace_tenant_navigation_context.h"

namespace velnor {

class SecondaryPanelViewModel {
  public:
    enum class Page { pluginsAndSkills, connectors, workspaceDetail };

    // What the connector gallery could tell about the selected connector's absence.
    enum class GalleryAnswer { unanswered, retained, authoritative, failed, unavailable };

    struct KeyModifiers {
        bool command = false;  // the platform's shortcut key
        bool shift = false;
        bool option = false;
        bool control = false;
        bool other = false;
    };

    struct Dependencies {
        std::shared_ptr<WorkspaceCanvasStore> store;
        SecondaryPrimaryNavigation& primaryNavigation;
        // The workspace menu's context of the mounted workspace, read when the panel draws.
        std::function<std::optional<WorkspaceTenantNavigationContext>()> tenantContext;
        // The user's reduce-motion preference, from the appearance setting.
        std::function<bool()> reduceMotion;
    };

    inline static const std::string kDefaultOpener = "files:connectors:browse";
    inline static const std::string kSettingsPrefix = "settings:";
    inline static const std::string kBackDestinationName = "workspace";

    explicit SecondaryPanelViewModel(Dependencies dependencies);

    Page page() const;
    // Draws the connectors sub-page: takes the draw-time context and selection the handlers
    // compare against. Nothing when the page is not the connectors sub-page.
    std::optional<SecondarySurfaceHost> drawConnectors();
    // For the workspace detail column: the primary list the user came from, when one qualified.
    std::optional<SecondaryFocusAnchor> primaryFocusAnchor() const;

    const std::optional<SecondaryFocusAnchor>& focusedAnchor() const { return focusedAnchor_; }
    // Told each time the pane's keyboard focus state takes another value, so the views move
    // focus to what is bound to it.
    void setFocusObserver(
        std::function<void(const std::optional<SecondaryFocusAnchor>&)> observer) {
        focusObserver_ = std::move(observer);
    }
    const Uuid& connectorSearchFocusRequest() const { return connectorSearchFocusRequest_; }
    // The canvas comes back from the settings page as it was first made: no focused anchor and a
    // fresh connector-search token.
    void resetViewState();

    // ---- the connectors surface's command context and focus application --------------------
    SecondaryCommandContext connectorCommandContext(const TenantPresentationState& p) const;
    std::optional<SecondaryCommandContext> liveConnectorCommandContext(
        const SecondaryNavigationFence& requiring) const;
    static SecondaryFocusAnchor connectorReturnSurfaceAnchor(const TenantPresentationState& p);
    void applySecondaryReduction(const SecondaryCommandReduction& reduction);
    void applyFocusIntent(const SecondaryCommandReduction& reduction,
                          const std::optional<SecondaryPrimaryDestination>& mountedPrimary);

    // ---- page events ---------------------------------------------------------------------
    void selectExtensionsTab(ExtensionsTab tab);
    void exitExtensions();  // Escape on the plugins and skills page

    // ---- the connectors sub-page's handlers -------------------------------------------------
    void onAction(const SecondaryNavigationAction& action, const SecondaryNavigationFence& fence);
    void onCommand(const SecondaryNavigationCommand& command, const SecondaryNavigationFence& fence,
                   const SecondaryCommandContext& hostContext);
    void onCloseDetail(const SecondaryFocusAnchor& anchor);
    void onDetailContentReady();
    void onSelectionVisibilityChanged(bool isPresent, bool isVisible, GalleryAnswer answer);
    // Handled or ignored (the key then goes on to other handlers).
    bool onFindKey(const KeyModifiers& modifiers);
    void onAppear();
    void onFocusedAnchorChanged(std::optional<SecondaryFocusAnchor> anchor);

  private:
    bool drawTimeFenceHolds() const;
    void setFocusedAnchor(std::optional<SecondaryFocusAnchor> anchor);
    std::optional<SecondaryCommandContext> freshContext() const;

    std::shared_ptr<WorkspaceCanvasStore> store_;
    SecondaryPrimaryNavigation& primaryNavigation_;
    std::function<std::optional<WorkspaceTenantNavigationContext>()> tenantContext_;
    std::function<bool()> reduceMotion_;

    std::optional<SecondaryFocusAnchor> focusedAnchor_;
    std::function<void(const std::optional<SecondaryFocusAnchor>&)> focusObserver_;
    Uuid connectorSearchFocusRequest_ = Uuid::random();
    std::optional<SecondaryNavigationFence> drawTimeFence_;
    std::optional<ConnectorID> drawTimeSelection_;
};

}  // namespace velnor
