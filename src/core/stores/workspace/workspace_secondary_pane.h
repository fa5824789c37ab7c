#pragma once

// What the workspace store keeps beside its secondary-pane presentation: the window's overlay
// flags the pane's operations open and close, the presented passport and profile members, the
// passport display snapshots, the channel-message projections seeded at mount, and the running
// usage-projection work that a teardown cancels.

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "core/foundation/timestamp.h"
#include "core/models/workspace_member.h"
#include "core/navigation/tenant_presentation_state.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/agents/agent_installation_resolution.h"
#include "core/stores/workspace/channel_message_projection.h"
#include "core/stores/workspace/workspace_store_background.h"

namespace velnor {

// The full pages and sheets the secondary pane's operations open and close.
enum class WorkspaceOverlay {
    people,
    invite,
    marketplace,
    agentDirectory,
    avatarGallery,
    settings,
    shipIt
};

// The observed part: compared whole, announced under the store's presentation aspect.
struct WorkspaceSecondaryPresentation {
    bool isPeoplePresented = false;
    bool isInvitePresented = false;
    bool isMarketplacePresented = false;
    bool isAgentDirectoryPresented = false;
    bool isAvatarGalleryPresented = false;
    bool isSettingsPresented = false;
    std::optional<std::string> settingsRequestedSection;
    std::optional<std::string> directoryPassportAgentName;
    std::optional<WorkspaceMember> presentedPassportAgent;
    std::optional<WorkspaceMember> presentedAgentProfile;
    // What each presented member resolves to in the installation snapshot; none without one.
    std::optional<AgentInstallationResolution> presentedPassportResolution;
    std::optional<AgentInstallationResolution> presentedAgentProfileResolution;

    bool operator==(const WorkspaceSecondaryPresentation&) const = default;
};

// The connector-selection refresh resolved: the selection's answer and, when the change reached
// the focus layer, the focus reducer's.
struct ConnectorSelectionRefreshResolutionResult {
    ConnectorSelectionReduction selection;
    std::optional<SecondaryCommandReduction> focus;
    bool operator==(const ConnectorSelectionRefreshResolutionResult&) const = default;
};

using ConnectorSelectionRefreshRequest =
    StableSelectionRefreshRequest<TenantPresentationScope, ConnectorID>;

}  // namespace velnor
