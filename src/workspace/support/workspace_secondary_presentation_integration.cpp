#include "workspace/support/workspace_secondary_presentation_integration.h"

namespace velnor::WorkspaceSecondaryPresentationIntegration {

namespace {

PrimaryOriginResolution filesFallback() {
    return {SecondaryPrimaryDestination::files(), true};
}

void dismiss(SecondaryDismissibleLayer layer, WorkspaceCanvasStore& store) {
    switch (layer) {
        case SecondaryDismissibleLayer::menu:
            return;
        case SecondaryDismissibleLayer::popover:
            if (store.presentedAgentProfile())
                store.setPresentedAgentProfile(std::nullopt);
            else if (store.state().isSearchPresented)
                store.setSearchPresented(false);
            return;
        case SecondaryDismissibleLayer::cancellableConfirmation:
            if (store.isShipItPresented())
                store.dismissShipIt();
            return;
    }
}

}  // namespace

PrimaryOriginResolution primaryOrigin(const WorkspaceCanvasStore& store) {
    const auto& state = store.state();
    if (state.activeSurface != WorkspaceSurface::workspace || store.isNewMessageActive() ||
        store.isOverlayPresented(WorkspaceOverlay::avatarGallery))
        return filesFallback();
    if (store.isOverlayPresented(WorkspaceOverlay::agentDirectory))
        return {SecondaryPrimaryDestination::agents(), false};
    if (store.isOverlayPresented(WorkspaceOverlay::people) ||
        store.isOverlayPresented(WorkspaceOverlay::marketplace))
        return filesFallback();
    switch (state.selectedTab) {
        case WorkspaceTab::calendar:
        case WorkspaceTab::signals:
            return filesFallback();
        case WorkspaceTab::files:
            return {SecondaryPrimaryDestination::files(), false};
        case WorkspaceTab::channel:
            break;
    }
    // A selected identifier whose channel is gone is no selected channel.
    const WorkspaceChannel* channel = store.selectedChannel();
    if (!channel)
        return filesFallback();
    return {SecondaryPrimaryDestination::channel(TenantID<ChannelScope>(channel->id)), false};
}

SecondaryTopLayer topLayer(const WorkspaceCanvasStore& store) {
    using K = SecondaryTopLayer::Kind;
    const auto& state = store.state();
    if (store.isOverlayPresented(WorkspaceOverlay::settings))
        return SecondaryTopLayer::of(K::settings);
    if (state.isNewChannelPresented || store.isOverlayPresented(WorkspaceOverlay::invite) ||
        state.isOnboardingPresented || store.presentedPassportAgent())
        return SecondaryTopLayer::of(K::modalWorkflow);
    if (store.isShipItPresented())
        return SecondaryTopLayer::of(K::irreversibleConfirmation);
    if (store.presentedAgentProfile() || state.isSearchPresented)
        return SecondaryTopLayer::of(K::modalWorkflow);
    return SecondaryTopLayer::none();
}

std::optional<SecondaryPrimaryDestination> returnedPrimary(const SecondaryCommandReduction& r) {
    if (!r.navigation)
        return std::nullopt;
    const auto* effect = r.navigation->outcome.effect();
    if (!effect || effect->kind != SecondaryNavigationEffect::Kind::returned)
        return std::nullopt;
    if (const auto* fallback = effect->resolution->asFallback())
        return *fallback;
    if (const auto* primary = effect->resolution->asToken()->origin.asPrimary())
        return *primary;
    return std::nullopt;  // back on another secondary destination
}

std::optional<SecondaryPrimaryDestination> apply(const SecondaryPresentationIntent& intent,
                                                 WorkspaceCanvasStore& store,
                                                 SecondaryPrimaryNavigation& navigation) {
    using K = SecondaryPresentationIntent::Kind;
    switch (intent.kind) {
        case K::dismissTransient:
            dismiss(*intent.layer, store);
            return std::nullopt;
        case K::restoreSecondary:
            store.setOverlayPresented(WorkspaceOverlay::settings, false);
            return std::nullopt;
        case K::returnToPrimary:
            store.setOverlayPresented(WorkspaceOverlay::settings, false);
            return applyPrimary(*intent.primary, store, navigation);
        case K::presentSettings:
            store.setSettingsRequestedSection(kConnectorsSettingsSection);
            store.setOverlayPresented(WorkspaceOverlay::settings, true);
            return std::nullopt;
        case K::none:
        case K::invokeDominantAction:
        case K::closeDetail:
        case K::purgeTenant:
            return std::nullopt;
    }
    return std::nullopt;
}

SecondaryPrimaryDestination applyPrimary(const SecondaryPrimaryDestination& destination,
                                         WorkspaceCanvasStore& store,
                                         SecondaryPrimaryNavigation& navigation) {
    if (destination.isAgents()) {
        navigation.showAgentDirectory();
        return destination;
    }
    if (destination.isFiles()) {
        navigation.selectTab(WorkspaceTab::files);
        return destination;
    }
    const auto id = destination.asChannel()->id;
    store.openChannel(id.rawValue);
    // The selected channel itself: a selected identifier whose channel is gone shows nothing.
    const WorkspaceChannel* shown = store.selectedChannel();
    if (store.state().selectedTab == WorkspaceTab::channel && shown && shown->id == id.rawValue)
        return destination;
    // The channel is gone or may not be viewed: show what is really there.
    navigation.selectTab(WorkspaceTab::files);
    return SecondaryPrimaryDestination::files();
}

}  // namespace velnor::WorkspaceSecondaryPresentationIntegration
