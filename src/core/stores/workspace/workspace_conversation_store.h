#pragma once

// What a channel's conversation reads of the workspace store and asks of it: the selected
// channel's messages, the overlays it opens, the drive card and the ship-it sheet, beside the
// composer, the agents' answers and the deliveries it shows. The workspace store implements it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/release/capability_snapshot.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/workspace_composer_store.h"
#include "core/stores/workspace/workspace_delivery_store.h"
#include "core/stores/workspace/workspace_replies_store.h"
#include "core/stores/workspace/workspace_secondary_pane.h"

namespace velnor {

class WorkspaceConversationStore : public virtual WorkspaceComposerStore,
                                   public virtual WorkspaceRepliesStore,
                                   public virtual WorkspaceDeliveryStore {
  public:
    virtual const WorkspaceChannel* selectedChannel() const = 0;
    virtual const std::vector<WorkspaceMessage>& messages(const Uuid& channelID) const = 0;
    virtual bool allowsFixtureContent() const = 0;
    virtual FeatureAvailability availability(FeatureKey key) const = 0;
    virtual std::optional<AvailabilityReason> disabledReason(FeatureKey feature) const = 0;

    virtual bool isOverlayPresented(WorkspaceOverlay overlay) const = 0;
    // The drive's authorization card.
    virtual void authorizeDrive(std::string_view path) = 0;
    virtual void disconnectFolder() = 0;
    // The ship-it sheet.
    // An agent's name or avatar in the conversation opens its profile card.
    virtual void setPresentedAgentProfile(std::optional<WorkspaceMember> member) = 0;

    virtual bool isShipItPresented() const = 0;
    virtual void dismissShipIt() = 0;
};

}  // namespace velnor
