#pragma once

// What the settings page and its panes read of the workspace store and ask of it: the account and
// personalization saves, the appearance and motion settings, the features the capability snapshot
// opens or closes, the usage figures, the members and channels panes, and the overlays and pages
// the page opens on its way out. The composition root hands it over the workspace store.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/motion_easing.h"
#include "core/models/agent_usage_ledger.h"
#include "core/models/credit_account.h"
#include "core/models/workspace_attachment.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/navigation/secondary_navigation_reducer.h"
#include "core/navigation/tenant_presentation_state.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/release/feature_state.h"
#include "core/services/user_state/account_profile_rules.h"
#include "core/stores/workspace/workspace_secondary_pane.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class PeopleAccessStore;
class WorkspacePeopleStore;

class WorkspaceSettingsStore : public virtual WorkspaceStoreReading {
  public:
    // Who is signed in, as the account's name and avatar are worked out from it.
    virtual const WorkspacePeopleStore& people() const = 0;
    virtual std::string resolvedAccountUsername() const = 0;
    virtual std::optional<AccountProfileValidationError> saveAccountProfile(
        std::string_view username, std::string_view displayName) = 0;
    virtual void savePersonalization(std::string nickname, std::string instructions) = 0;
    virtual void setMemoryEnabled(bool enabled) = 0;
    virtual void setBackgroundSwatch(std::int64_t index) = 0;
    virtual void setMotionEffectsEnabled(bool enabled) = 0;
    virtual void setMotionEasing(MotionEasing easing) = 0;

    // What the capability snapshot opens, and why a feature is closed or disabled.
    virtual FeatureAvailability availability(FeatureKey key) const = 0;
    virtual std::optional<AvailabilityReason> closedReason(FeatureKey feature) const = 0;
    virtual std::optional<AvailabilityReason> disabledReason(FeatureKey feature) const = 0;
    virtual bool allowsFixtureContent() const = 0;

    // The usage and billing panes.
    virtual const AgentUsageLedger& agentUsageLedger() const = 0;
    virtual CreditAccount creditAccount() const = 0;
    virtual std::vector<WorkspaceAttachment> workspaceAttachments() const = 0;

    // The members and channels panes.
    virtual const std::vector<WorkspaceMember>& members() const = 0;
    virtual const std::shared_ptr<PeopleAccessStore>& peopleAccess() const = 0;
    virtual const std::vector<WorkspaceChannel>& channels() const = 0;
    virtual const std::vector<WorkspaceMessage>& messages(const Uuid& channelID) const = 0;
    virtual bool isArchived(const Uuid& channelID) const = 0;
    virtual void unarchiveChannel(const Uuid& channelID) = 0;
    virtual std::optional<Uuid> homeChannelID(const Uuid& spaceID) const = 0;

    // The page's own presentation and where it leads.
    virtual bool isOverlayPresented(WorkspaceOverlay overlay) const = 0;
    virtual void setOverlayPresented(WorkspaceOverlay overlay, bool presented) = 0;
    virtual void setSettingsRequestedSection(std::optional<std::string> section) = 0;
    virtual const WorkspaceSecondaryPresentation& secondaryPresentation() const = 0;
    virtual const std::optional<TenantPresentationState>& tenantPresentation() const = 0;
    virtual bool isTenantWorkActive() const = 0;
    virtual void openChannel(const Uuid& channelID) = 0;
    virtual void setOnboardingPresented(bool presented) = 0;
    virtual void setPresentedAgentProfile(std::optional<WorkspaceMember> member) = 0;
    virtual void setSearchPresented(bool presented) = 0;
    virtual void setSearchText(std::string text) = 0;
    virtual void setGlobalSearchText(std::string text) = 0;
    virtual void setSidebarFilter(SidebarFilter filter) = 0;
    // The connectors page, opened by `opener` from the primary surface shown (the files tab where
    // none qualifies), while `requiring` still holds.
    virtual std::optional<SecondaryNavigationReduction> openConnectorsFromPrimary(
        const SecondaryFocusControlID& opener, const SecondaryNavigationFence& requiring) = 0;
};

}  // namespace velnor
