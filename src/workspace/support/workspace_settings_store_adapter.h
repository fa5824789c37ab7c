/*
 * Answers the settings page's questions and carries out its changes by passing each one to a
 * single shared workspace store. The adapter keeps no state or cache of its own, so every read
 * reflects the store at that moment and every change goes straight to it. The one method with
 * logic is the opening of connectors: it first works out which primary surface the user came from,
 * mounts files if none qualified, and then opens connectors with that origin.
 */
#pragma once

// The settings page's concern of the workspace store, as the store answers it. A thin forwarder,
// so the store's own header (which nearly every part of the core includes) stays as it is.

#include <memory>

#include "core/stores/workspace/workspace_settings_store.h"
#include "core/stores/workspace/workspace_store.h"
#include "workspace/support/workspace_secondary_presentation_integration.h"

namespace velnor {

// Final and free of own data: a new rule belongs in the store, or it would hold for the settings
// page alone.
class WorkspaceSettingsStoreAdapter final : public WorkspaceSettingsStore {
  public:
    // The store must not be null, since the methods dereference it without a check. Shared
    // ownership keeps it alive at least as long as the adapter.
    explicit WorkspaceSettingsStoreAdapter(std::shared_ptr<WorkspaceStore> store)
        : store_(std::move(store)) {}

    // The token comes from the store itself, so the adapter takes no part in the subscription and
    // need not outlive it. The callback is moved on, not kept here.
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    // A reference into the store, not a copy: it shows later changes and must not be used after
    // the store is gone.
    const WorkspaceStoreState& state() const override { return store_->state(); }

    // The workspace store is itself the people store, so no second object is involved and both
    // views share the same data.
    const WorkspacePeopleStore& people() const override { return *store_; }
    std::string resolvedAccountUsername() const override {
        return store_->resolvedAccountUsername();
    }
    // An empty result means that the store reported no validation error; the error is handed to
    // the page unchanged.
    std::optional<AccountProfileValidationError> saveAccountProfile(
        std::string_view username, std::string_view displayName) override {
        return store_->saveAccountProfile(username, displayName);
    }
    // Both texts are taken by value and moved on, so a caller passing temporaries pays for no
    // extra copy.
    void savePersonalization(std::string nickname, std::string instructions) override {
        store_->savePersonalization(std::move(nickname), std::move(instructions));
    }
    void setMemoryEnabled(bool enabled) override { store_->setMemoryEnabled(enabled); }
    void setBackgroundSwatch(std::int64_t index) override { store_->setBackgroundSwatch(index); }
    void setMotionEffectsEnabled(bool enabled) override {
        store_->setMotionEffectsEnabled(enabled);
    }
    void setMotionEasing(MotionEasing easing) override { store_->setMotionEasing(easing); }

    FeatureAvailability availability(FeatureKey key) const override {
        return store_->availability(key);
    }
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const override {
        return store_->closedReason(feature);
    }
    std::optional<AvailabilityReason> disabledReason(FeatureKey feature) const override {
        return store_->disabledReason(feature);
    }
    bool allowsFixtureContent() const override { return store_->allowsFixtureContent(); }

    const AgentUsageLedger& agentUsageLedger() const override { return store_->agentUsageLedger(); }
    CreditAccount creditAccount() const override { return store_->creditAccount(); }
    // Returned by value, so the caller can walk the list while the store changes.
    std::vector<WorkspaceAttachment> workspaceAttachments() const override {
        return store_->workspaceAttachments();
    }

    const std::vector<WorkspaceMember>& members() const override { return store_->members(); }
    // The reference is to the shared pointer itself; copy the pointer to keep the people access
    // store beyond the life of the workspace store.
    const std::shared_ptr<PeopleAccessStore>& peopleAccess() const override {
        return store_->peopleAccess();
    }
    const std::vector<WorkspaceChannel>& channels() const override { return store_->channels(); }
    const std::vector<WorkspaceMessage>& messages(const Uuid& channelID) const override {
        return store_->messages(channelID);
    }
    bool isArchived(const Uuid& channelID) const override { return store_->isArchived(channelID); }
    void unarchiveChannel(const Uuid& channelID) override { store_->unarchiveChannel(channelID); }
    std::optional<Uuid> homeChannelID(const Uuid& spaceID) const override {
        return store_->homeChannelID(spaceID);
    }

    bool isOverlayPresented(WorkspaceOverlay overlay) const override {
        return store_->isOverlayPresented(overlay);
    }
    void setOverlayPresented(WorkspaceOverlay overlay, bool presented) override {
        store_->setOverlayPresented(overlay, presented);
    }
    // An empty optional is passed on like a name, so the caller can hand over "no section" too.
    void setSettingsRequestedSection(std::optional<std::string> section) override {
        store_->setSettingsRequestedSection(std::move(section));
    }
    const WorkspaceSecondaryPresentation& secondaryPresentation() const override {
        return store_->secondaryPresentation();
    }
    const std::optional<TenantPresentationState>& tenantPresentation() const override {
        return store_->tenantPresentation();
    }
    bool isTenantWorkActive() const override { return store_->isTenantWorkActive(); }
    void openChannel(const Uuid& channelID) override { store_->openChannel(channelID); }
    void setOnboardingPresented(bool presented) override {
        store_->setOnboardingPresented(presented);
    }
    void setPresentedAgentProfile(std::optional<WorkspaceMember> member) override {
        store_->setPresentedAgentProfile(std::move(member));
    }
    void setSearchPresented(bool presented) override { store_->setSearchPresented(presented); }
    void setSearchText(std::string text) override { store_->setSearchText(std::move(text)); }
    void setGlobalSearchText(std::string text) override {
        store_->setGlobalSearchText(std::move(text));
    }
    void setSidebarFilter(SidebarFilter filter) override { store_->setSidebarFilter(filter); }

    std::optional<SecondaryNavigationReduction> openConnectorsFromPrimary(
        const SecondaryFocusControlID& opener, const SecondaryNavigationFence& requiring) override {
        namespace integration = WorkspaceSecondaryPresentationIntegration;
        // Must be read before anything is moved, because the move to files below changes what the
        // store presents.
        const auto origin = integration::primaryOrigin(*store_);
        SecondaryPrimaryDestination from = origin.destination;
        // With no qualifying primary surface, files is only an assumption, so it is mounted first
        // to make it true. The origin then becomes what the store really shows afterwards, which
        // need not be files.
        if (origin.usedFilesFallback) {
            // Lives for this one call only; it borrows the store, which store_ keeps alive
            // meanwhile.
            Navigation navigation(*store_);
            from = integration::applyPrimary(SecondaryPrimaryDestination::files(), *store_,
                                             navigation);
        }
        // The opener and the fence are passed on unchecked: the store judges them, and its empty
        // or filled result is the answer. A move to files made above is not undone here.
        return store_->openConnectors(from, opener, requiring);
    }

  private:
    // Tabs and the agent directory, as moving to the files destination asks for them.
    class Navigation final : public SecondaryPrimaryNavigation {
      public:
        // Explicit, so that a store is not silently turned into a navigation object.
        explicit Navigation(WorkspaceStore& store) : store_(store) {}
        void selectTab(WorkspaceTab tab) override { store_.selectTab(tab); }
        void showAgentDirectory() override { store_.showAgentDirectory(); }

      private:
        // A plain reference without ownership, so an instance must not outlive the adapter's hold
        // on the store.
        WorkspaceStore& store_;
    };

    // Shared with the other users of the store; changes made through the adapter are seen by them
    // as well.
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace velnor
