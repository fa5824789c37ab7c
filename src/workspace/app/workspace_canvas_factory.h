#pragma once

// Builds the main canvas and the view models it places, each over its own concern of the
// workspace store: the one place besides the composition root that sees the whole store.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "workspace/viewmodels/common/workspace_store_access.h"

#include <QString>

#include "workspace/viewmodels/shell/workspace_canvas_view_model.h"

namespace velnor {

class Clock;
class MainExecutor;
class UpdateServicing;

struct WorkspaceCanvasWiring {
    std::shared_ptr<WorkspaceStore> store;
    const Clock& clock;
    // Where the people page looks at its invitations again when a resend cooldown ends.
    MainExecutor& executor;
    UpdateServicing& updates;
    // The workspace menu's context of the mounted workspace; none while nothing is mounted.
    std::function<std::optional<WorkspaceTenantNavigationContext>()> tenantContext;
    // The user's reduce-motion preference.
    std::function<bool()> reduceMotion;
    // Opens a web page (the pricing page of the account menu).
    std::function<void(const std::string&)> openURL;
    // Opens a file of this computer with its default application (the files tab's Preview).
    std::function<void(const std::string&)> openFile = {};
    // Asks the application to sign out.
    std::function<void()> signOut;
    // The pricing page the account menu opens; empty: the row is unavailable.
    std::string pricingURL;
    // The tab an agent passport opens on, where the launch asked for one.
    QString passportInitialTab;
    // Whether the mounted workspace has a connector for agent tool calls.
    std::function<bool()> connectorMounted;
    // The secondary panel's pages, owned by the caller; the canvas tells them what the
    // pane shows and hears their selections.
    ConnectorsSectionViewModel* connectors = nullptr;
    PluginsSkillsPageViewModel* pluginsSkills = nullptr;
    // "--passport-slow": the directory opens a passport asked for at launch after a delay.
    bool passportSlow = false;
    // How the directory installs the published agents; none: every install is refused as
    // not configured.
    WorkspaceAgentPagesStore::Installer agentInstaller;
};

std::unique_ptr<WorkspaceCanvasViewModel> makeWorkspaceCanvas(WorkspaceCanvasWiring wiring);

}  // namespace velnor
