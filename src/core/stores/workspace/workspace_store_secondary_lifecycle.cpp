// The secondary pane's per-mount presentation: created when the workspace is mounted, retired as a
// whole at teardown together with the tenant's usage work and the window's transient overlays,
// and the fence pair that keeps asynchronous presentation results from a retired mount out.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
// Shared by the two setters below, so observers hear of tenant presentation and secondary pane
// changes under the same aspect.
const WorkspaceStoreAspect kPresentation =
    WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::presentation);
}  // namespace

// A value here does not by itself mean mounted: invalidation replaces the presentation with an
// invalidated state instead of emptying the optional. Callers that need a live mount also have to
// ask isMounted.
const std::optional<TenantPresentationState>& WorkspaceStore::tenantPresentation() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return tenantPresentation_;
}

const WorkspaceSecondaryPresentation& WorkspaceStore::secondaryPresentation() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return secondary_;
}

const std::unordered_map<AgentInstallationID, WorkspaceMember>& WorkspaceStore::passportDisplaySnapshots()
    const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return passportDisplaySnapshots_;
}

void WorkspaceStore::setTenantPresentation(std::optional<TenantPresentationState> presentation) {
    observable_.set(tenantPresentation_, std::move(presentation), kPresentation);
}

// The gate between a reduction and the stored presentation. A refused admission drops the copy and
// leaves the stored value and its observers alone; the returned bool tells the caller whether
// follow-up work, such as syncing the passport, may go ahead.
bool WorkspaceStore::commitPresentation(TenantPresentationState copy,
                                        const TenantPresentationAdmission& admission) {
    if (!admission.isAccepted())
        return false;
    setTenantPresentation(std::move(copy));
    return true;
}

void WorkspaceStore::setSecondaryPresentation(WorkspaceSecondaryPresentation next) {
    // Every write resolves the presented members anew, so a resolution never outlives its member
    // and observers hear of one only when it changed.
    const auto resolution = [this](const std::optional<WorkspaceMember>& member) {
        return member ? std::optional(resolveAgentPassportSubject(*member)) : std::nullopt;
    };
    // Whatever resolutions the caller left in next are overwritten. They depend on the tenant and
    // the installation snapshot as well as on the member, so the same member can resolve
    // differently at a later write.
    next.presentedPassportResolution = resolution(next.presentedPassportAgent);
    next.presentedAgentProfileResolution = resolution(next.presentedAgentProfile);
    observable_.set(secondary_, std::move(next), kPresentation);
}

// Does nothing while any presentation is held, even an invalidated one, so a repeated mount cannot
// replace state that is in use.
void WorkspaceStore::mountTenantPresentation(const SecondaryNavigationTenant& tenant) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || tenantPresentation_)
        return;
    setTenantPresentation(TenantPresentationState(tenant));
    if (environmentPolicy_.allowsFixtureContent())
        seedChannelMessageProjections(tenant);
    // Requests still listed belong to whatever was there before; they are forgotten before the new
    // tenant is set, so they are not counted as its own.
    agentUsageRequestCoordinator_.outstanding.clear();
    agentUsageRequestCoordinator_.tenant = tenant;
}

// Without a mounted presentation there is no tenant to file the record under, and the call does
// nothing.
void WorkspaceStore::recordLocallyMadeChannelEmpty(const Uuid& channelID, Timestamp madeAt) {
    // Only fixture content is known to be empty: a server may already hold messages for it.
    if (environmentPolicy_.allowsFixtureContent() && tenantPresentation_ &&
        tenantPresentation_->isMounted())
        recordChannelMessageProjection(ChannelMessageProjectionState::verifiedEmpty(madeAt),
                                       channelID, tenantPresentation_->tenant());
}

// Turns local message counts into verified knowledge, which holds only where the fixture is the
// whole truth. The policy is not checked here, so a caller must have made sure that fixture
// content is allowed, as mounting and reset do.
void WorkspaceStore::seedChannelMessageProjections(const SecondaryNavigationTenant& tenant) {
    for (const auto& channel : state_.channels) {
        // A fixture channel the seed gave no messages holds none: it is as known as the rest.
        const auto messages = state_.messagesByChannel.find(channel.id);
        // A channel missing from the map counts as 0 and becomes verified empty as of its last
        // activity; one with three messages becomes verified populated with 3.
        const std::size_t count =
            messages == state_.messagesByChannel.end() ? 0 : messages->second.size();
        recordChannelMessageProjection(
            count == 0 ? ChannelMessageProjectionState::verifiedEmpty(channel.lastActivityAt)
                       : ChannelMessageProjectionState::verifiedPopulated(
                             static_cast<std::int64_t>(count)),
            channel.id, tenant);
    }
}

// Teardown of the tenant's presentation. The result carries the reduction for the caller, or
// nothing if there was no presentation, although the usage work and the overlays are cleared in
// both cases.
std::optional<TenantPresentationInvalidationReduction>
WorkspaceStore::invalidateTenantPresentation() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The usage work of the tenant ends whether or not a presentation was ever mounted.
    for (auto& [id, task] : agentUsageProjectionTasks_)
        task.cancel();
    // The handles are dropped only after each task was told to cancel; clearing first would leave
    // nothing to cancel through.
    agentUsageProjectionTasks_.clear();
    agentUsageRequestCoordinator_.outstanding.clear();
    agentUsageRequestCoordinator_.tenant.reset();
    agentUsageRequestCoordinator_.advance();
    // Entries and their recency describe the same cache and have to go together, or the recency
    // would name entries that are gone.
    agentUsageCache_.entries.clear();
    agentUsageCache_.recency.clear();
    setAgentUsagePendingOverlay(std::nullopt);

    std::optional<TenantPresentationInvalidationReduction> result;
    if (tenantPresentation_) {
        result = TenantPresentationReducer::invalidateTenant(*tenantPresentation_);
        setTenantPresentation(result->state);
    }
    // Comes after the presentation was replaced, because the setters it calls resolve the
    // presented members again and should see the invalidated tenant, not the one being retired.
    clearEphemeralPresentation();
    return result;
}

// Taken before asynchronous work starts and given to acceptTenantPresentationResult when the
// result comes back. No fence means that there is no tenant work to start.
std::optional<TenantPresentationRequestFence>
WorkspaceStore::captureTenantPresentationRequestFence() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || !tenantPresentation_)
        return std::nullopt;
    return tenantPresentation_->currentRequestFence();
}

// A pure check that stores nothing: the caller must ask on return, before it applies the result,
// since the mount may have been retired while the work ran.
bool WorkspaceStore::acceptTenantPresentationResult(
    const TenantPresentationRequestFence& fence) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || !tenantPresentation_)
        return false;
    return TenantPresentationReducer::accept(fence, *tenantPresentation_).isAccepted();
}

// Keeps the handle so that invalidateTenantPresentation can cancel the work. A task under an id
// already present takes the place of the earlier handle.
void WorkspaceStore::trackAgentUsageProjection(const Uuid& id, StoreTask task) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    agentUsageProjectionTasks_[id] = std::move(task);
}

std::size_t WorkspaceStore::agentUsageProjectionCount() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentUsageProjectionTasks_.size();
}

bool WorkspaceStore::isOverlayPresented(WorkspaceOverlay overlay) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    switch (overlay) {
        case WorkspaceOverlay::people:
            return secondary_.isPeoplePresented;
        case WorkspaceOverlay::invite:
            return secondary_.isInvitePresented;
        case WorkspaceOverlay::marketplace:
            return secondary_.isMarketplacePresented;
        case WorkspaceOverlay::agentDirectory:
            return secondary_.isAgentDirectoryPresented;
        case WorkspaceOverlay::avatarGallery:
            return secondary_.isAvatarGalleryPresented;
        case WorkspaceOverlay::settings:
            return secondary_.isSettingsPresented;
        case WorkspaceOverlay::shipIt:
            return isShipItPresented_;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enum switches can point out an overlay added later.
    return false;
}

void WorkspaceStore::setOverlayPresented(WorkspaceOverlay overlay, bool presented) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // This overlay lives in its own field with its own aspect, so it is written and announced
    // without touching the secondary pane, whose setter would resolve the presented members again.
    if (overlay == WorkspaceOverlay::shipIt) {
        observable_.set(isShipItPresented_, presented,
                        WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::shipIt));
        return;
    }
    auto next = secondary_;
    switch (overlay) {
        case WorkspaceOverlay::people:
            next.isPeoplePresented = presented;
            break;
        case WorkspaceOverlay::invite:
            next.isInvitePresented = presented;
            break;
        case WorkspaceOverlay::marketplace:
            next.isMarketplacePresented = presented;
            break;
        case WorkspaceOverlay::agentDirectory:
            next.isAgentDirectoryPresented = presented;
            break;
        case WorkspaceOverlay::avatarGallery:
            next.isAvatarGalleryPresented = presented;
            break;
        case WorkspaceOverlay::settings:
            next.isSettingsPresented = presented;
            break;
        case WorkspaceOverlay::shipIt:
            break;
    }
    setSecondaryPresentation(std::move(next));
}

void WorkspaceStore::setSettingsRequestedSection(std::optional<std::string> section) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto next = secondary_;
    next.settingsRequestedSection = std::move(section);
    setSecondaryPresentation(std::move(next));
}

void WorkspaceStore::setSearchPresented(bool presented) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isSearchPresented, presented,
        WorkspaceStoreAspect::Kind::presentation);
}

// Makes room for a destination opened from the rail. Invite, settings and the ship-it overlay are
// left as they are, in contrast to clearEphemeralPresentation.
void WorkspaceStore::dismissAuxiliarySurfaces() {
    for (auto overlay : {WorkspaceOverlay::people, WorkspaceOverlay::marketplace,
                         WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery})
        setOverlayPresented(overlay, false);
}

void WorkspaceStore::clearEphemeralPresentation() {
    for (auto overlay :
         {WorkspaceOverlay::people, WorkspaceOverlay::invite, WorkspaceOverlay::marketplace,
          WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery})
        setOverlayPresented(overlay, false);
    // Copied after the loop, not before: each overlay call writes secondary_, and storing an older
    // copy here would bring the closed overlays back.
    auto next = secondary_;
    next.directoryPassportAgentName.reset();
    setSecondaryPresentation(std::move(next));
    setOverlayPresented(WorkspaceOverlay::settings, false);
    set(&WorkspaceStoreState::isOnboardingPresented, false,
        WorkspaceStoreAspect::Kind::presentation);
    setOverlayPresented(WorkspaceOverlay::shipIt, false);
    setPresentedAgentProfile(std::nullopt);
    setPresentedPassportAgent(std::nullopt);
    // The snapshots were taken for passports of the mount being retired. Once they are gone,
    // syncing to a route cannot present a member remembered from it.
    passportDisplaySnapshots_.clear();
    set(&WorkspaceStoreState::isSearchPresented, false, WorkspaceStoreAspect::Kind::presentation);
    set(&WorkspaceStoreState::isNewChannelPresented, false,
        WorkspaceStoreAspect::Kind::presentation);
    set(&WorkspaceStoreState::searchText, std::string(), WorkspaceStoreAspect::Kind::selection);
    set(&WorkspaceStoreState::globalSearchText, std::string(),
        WorkspaceStoreAspect::Kind::selection);
}

}  // namespace velnor
