// Spaces: the active one, the ordered list, unique names, creating, switching and installing a
// ready-made space, and the end of onboarding.

#include <algorithm>
#include <set>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_ordering.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;
}  // namespace

void WorkspaceStore::setActiveSpaceID(Uuid spaceID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::activeSpaceID, std::move(spaceID), K::spaces);
}

void WorkspaceStore::setWorkspaceSpaces(std::vector<WorkspaceSpace> spaces) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::workspaceSpaces, std::move(spaces), K::spaces);
}

// Falls back to the default space when activeSpaceID matches nothing in the list, so callers get a
// usable value even from an empty list. The result is a copy: changing it does not change the
// store.
WorkspaceSpace WorkspaceStore::activeSpace() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto it =
        std::ranges::find(state_.workspaceSpaces, state_.activeSpaceID, &WorkspaceSpace::id);
    return it != state_.workspaceSpaces.end() ? *it : defaultWorkspaceSpace();
}

// Sorts a copy, so the stored order stays as it was.
std::vector<WorkspaceSpace> WorkspaceStore::orderedSpaces() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto spaces = state_.workspaceSpaces;
    workspace_ordering::sortSpaces(spaces);
    return spaces;
}

// Names are compared lowercased, but the returned one keeps the case it was proposed in. With
// "Design" and "design 2" in the list, " design " is trimmed to "design", finds both it and
// "design 2" taken, and comes back as "design 3".
std::string WorkspaceStore::uniqueSpaceName(std::string_view proposed) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto base = text::trimmed(proposed);
    if (base.empty())
        base = "New space";
    std::set<std::string> taken;
    for (const auto& space : state_.workspaceSpaces)
        taken.insert(text::lowercased(space.name));
    if (!taken.contains(text::lowercased(base)))
        return base;
    // Ends because the set of taken names is finite; the plain name counts as the first, so
    // numbering starts at 2.
    for (int n = 2;; ++n) {
        auto candidate = base + " " + std::to_string(n);
        if (!taken.contains(text::lowercased(candidate)))
            return candidate;
    }
}

// The returned space may carry another name than the one asked for, since uniqueSpaceName trims,
// fills in or numbers it.
WorkspaceSpace WorkspaceStore::createSpace(std::string_view name) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    WorkspaceSpace space{Uuid::random(), uniqueSpaceName(name), std::nullopt, currentDate()};
    state_.workspaceSpaces.push_back(space);
    observable_.notify(WorkspaceStoreAspect::of(K::spaces));
    WorkspaceChannel general(Uuid::random(), "general", WorkspaceChannel::Kind::channel,
                             currentDate(), currentDate(), 0, 1, false, std::nullopt, std::nullopt,
                             std::nullopt, space.id);
    state_.messagesByChannel[general.id];
    // Copied out now because general is moved into the channel list before these two are needed.
    const auto generalID = general.id;
    const auto madeAt = general.createdAt;
    // Must come before the list is touched, with notifyChannels after it; installSpace keeps the
    // same order.
    channelsMayChange();
    state_.channels.push_back(std::move(general));
    notifyChannels();
    recordLocallyMadeChannelEmpty(generalID, madeAt);
    // Has to follow the insertion above, as switchToSpace ignores an id that is not in the list.
    // Passing false leaves the creation toast as the only one.
    switchToSpace(space.id, false);
    showToast("Created space " + space.name);
    return space;
}

// An unknown id returns before anything is set, stamped or pushed, so the current selection
// survives.
void WorkspaceStore::switchToSpace(const Uuid& spaceID, bool announce) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (std::ranges::find(state_.workspaceSpaces, spaceID, &WorkspaceSpace::id) ==
        state_.workspaceSpaces.end())
        return;
    set(&WorkspaceStoreState::activeSpaceID, spaceID, K::spaces);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    set(&WorkspaceStoreState::selectedTab, WorkspaceTab::channel, K::selection);
    // A page opened over the old space would cover the new one.
    dismissAuxiliarySurfaces();
    set(&WorkspaceStoreState::selectedChannelID, homeChannelID(spaceID), K::selection);
    // Acts on the selection, so it has to run after selectedChannelID has moved to the new space.
    markSelectedChannelRead();
    if (announce)
        showToast("Switched to space " + (spaceID == WorkspaceSpace::defaultID()
                                              ? std::string("Main space")
                                              : activeSpace().name));
    touchSyncKey("workspaceSpaces");
    touchSyncKey("activeSpaceID");
    touchSyncKey("selectedChannelID");
    pushUserStateToSync();
}

// Takes the space's name as given, so the caller makes it unique first. A channel with no entry in
// messages starts with an empty list.
void WorkspaceStore::installSpace(WorkspaceSpace space, std::vector<WorkspaceChannel> channels,
                                  const std::map<Uuid, std::vector<WorkspaceMessage>>& messages) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto spaceID = space.id;
    state_.workspaceSpaces.push_back(std::move(space));
    observable_.notify(WorkspaceStoreAspect::of(K::spaces));
    // Ids and dates are noted here because each channel is moved away in the loop, while recording
    // them waits until the whole list has been announced.
    std::vector<std::pair<Uuid, Timestamp>> empty;
    for (auto& channel : channels) {
        const auto it = messages.find(channel.id);
        state_.messagesByChannel[channel.id] =
            it == messages.end() ? std::vector<WorkspaceMessage>{} : it->second;
        if (state_.messagesByChannel[channel.id].empty())
            empty.emplace_back(channel.id, channel.createdAt);
        observable_.notify(WorkspaceStoreAspect::messages(channel.id));
        channelsMayChange();
        state_.channels.push_back(std::move(channel));
    }
    notifyChannels();
    for (const auto& [id, madeAt] : empty)
        recordLocallyMadeChannelEmpty(id, madeAt);
    switchToSpace(spaceID, false);
    // switchToSpace has already pushed, but before this key was stamped, hence the second push.
    touchSyncKey("customChannels");
    pushUserStateToSync();
}

// Can be called again: it hides onboarding every time, but stamps and pushes the completion only
// the first time.
void WorkspaceStore::completeOnboarding() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isOnboardingPresented, false, K::presentation);
    if (state_.hasCompletedOnboarding)
        return;
    set(&WorkspaceStoreState::hasCompletedOnboarding, true, K::settings);
    touchSyncKey("hasCompletedOnboarding");
    pushUserStateToSync();
}

}  // namespace velnor
