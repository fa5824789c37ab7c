// Per-user settings that travel with the synced user state, and the indicators computed from
// the store's state.

#include <algorithm>

#include "core/models/channel_identity.h"
#include "core/models/channel_identity_projection.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

// Both parts are needed: a person whose presence is working does not count.
bool isWorkingAgent(const WorkspaceMember& m) {
    return m.isAgent && m.presence == WorkspaceMember::Presence::working;
}

}  // namespace

void WorkspaceStore::setMemoryEnabled(bool enabled) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Only turning memory on needs the feature; turning it off works without it. A refusal leaves
    // before the state, the sync key or the push is reached.
    if (enabled && !capabilities_.isAvailable(FeatureKey::memory)) {
        showToast("Memory isn't available yet");
        return;
    }
    set(&WorkspaceStoreState::memoryEnabled, enabled, WorkspaceStoreAspect::Kind::settings);
    touchSyncKey("memoryEnabled");
    pushUserStateToSync();
}

// The stored flag is reported only while the feature is available. Otherwise the caller gets the
// reason or the denial, even if memoryEnabled is still true from earlier, since losing the feature
// does not clear it here.
FeatureState<bool> WorkspaceStore::memoryState() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto availability = capabilities_.availability(FeatureKey::memory);
    switch (availability.kind) {
        case FeatureAvailability::Kind::unavailable:
            return FeatureState<bool>::unavailable(availability.reason);
        case FeatureAvailability::Kind::denied:
            return FeatureState<bool>::denied(availability.denial);
        case FeatureAvailability::Kind::available:
            break;
    }
    return FeatureState<bool>::ready(state_.memoryEnabled,
                                     Freshness::live(dateProvider_.now(), std::nullopt));
}

// No value means the count is not known, which differs from 0, meaning nothing is unread.
std::optional<std::int64_t> WorkspaceStore::inboxUnreadCount() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!capabilities_.isAvailable(FeatureKey::unreadCounts)) {
        if (!allowsFixtureContent())
            return std::nullopt;
        return NewMessageSidebarReference::inboxUnreadCount;  // the demonstration badge
    }
    // Adds up each channel in the state, whatever its kind and whether or not it is selected:
    // unread counts of 2, 0 and 3 give 5.
    std::int64_t sum = 0;
    for (const auto& channel : state_.channels)
        sum += channel.unreadCount;
    return sum;
}

void WorkspaceStore::setMotionEffectsEnabled(bool enabled) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::motionEffectsEnabled, enabled, WorkspaceStoreAspect::Kind::settings);
    touchSyncKey("motionEffectsEnabled");
    pushUserStateToSync();
}

void WorkspaceStore::setMotionEasing(MotionEasing easing) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::motionEasing, easing, WorkspaceStoreAspect::Kind::settings);
    touchSyncKey("motionEasing");
    pushUserStateToSync();
}

// Suppression overrides the setting without changing it, so the user's choice applies again once
// suppression ends.
bool WorkspaceStore::motionEffectsActive() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_.motionEffectsEnabled && !suppressesMotion_;
}

void WorkspaceStore::setBackgroundSwatch(std::int64_t index) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Valid indexes run from 0 to kBackgroundThemeCount - 1. Anything else, the count itself
    // included, becomes the default theme and not the nearest valid one, and that default is what
    // gets stored and pushed.
    if (index < 0 || index >= kBackgroundThemeCount)
        index = WorkspaceBackgroundTheme::defaultThemeIndex();
    set(&WorkspaceStoreState::backgroundSwatchIndex, index, WorkspaceStoreAspect::Kind::settings);
    touchSyncKey("backgroundSwatchIndex");
    pushUserStateToSync();
}

void WorkspaceStore::setSidebarCollapsed(bool collapsed) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The toggle below flips whatever is stored, so without this check a request for the present
    // state would reverse it.
    if (collapsed == state_.isSidebarCollapsed)
        return;
    toggleSidebar();
}

void WorkspaceStore::toggleSidebar() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isSidebarCollapsed, !state_.isSidebarCollapsed,
        WorkspaceStoreAspect::Kind::presentation);
    // The sync key is spelled differently from the field isSidebarCollapsed, so renaming one must
    // not be assumed to rename the other.
    touchSyncKey("sidebarCollapsed");
    pushUserStateToSync();
}

// An agent works in the channels where it answers: a reply scheduled or streaming there. The
// fixture workspace adds its demonstration values: seeded agents shown at work among a channel's
// first members, and the agent a direct conversation is with.
bool WorkspaceStore::channelHasWorkingAgent(const WorkspaceChannel& channel) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // A pending reply counts in either kind of workspace, so it is tested before the fixture
    // rules.
    if (pendingReplies_.contains(channel.id))
        return true;
    if (!allowsFixtureContent())
        return false;
    if (channel.kind == WorkspaceChannel::Kind::channel) {
        if (channel.memberCount <= 0)
            return false;
        const auto& user = WorkspaceSeed::currentUser();
        auto remaining = channel.memberCount - 1;  // the fixture user comes first
        // Looks at the same people selectedChannelMembers would list in the fixture workspace: the
        // user takes one place and the others fill the rest in stored order. With a memberCount of
        // 4, three others are examined, and a working agent stored fourth among them does not
        // count.
        for (const auto& member : state_.members) {
            if (remaining <= 0)
                break;
            // Skipped without lowering remaining, because the user's place was already taken off
            // before the loop.
            if (member.id == user.id)
                continue;
            if (isWorkingAgent(member))
                return true;
            --remaining;
        }
        return false;
    }
    const auto subject = directMessageSubject(channel);
    // Matches by subject ID, or by name when there is no subject, as selectedChannelMembers does.
    // Where several members share the name, one working agent among them is enough.
    return std::ranges::any_of(state_.members, [&](const WorkspaceMember& m) {
        return isWorkingAgent(m) && (subject ? m.id == *subject : m.name == channel.name);
    });
}

// The agent installation a direct conversation is with: only its stable-agent fact decides, so an
// emoji or a system kind of the same record never answers first.
std::optional<Uuid> WorkspaceStore::directMessageAgentSubject(
    const WorkspaceChannel& channel) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Group channels, and direct conversations that carry no identity record, have no agent
    // subject.
    if (channel.kind != WorkspaceChannel::Kind::directMessage || !channel.identity)
        return std::nullopt;
    auto evidence = ChannelIdentityProjection::evidence(channel.identity,
                                                        ChannelIdentityFreshnessPolicy::app());
    // Only stableAgent is handed on and the other fields keep their defaults, which is what keeps
    // other evidence out of the decision. Any further field filled in here would take part in
    // resolving.
    return ChannelIdentity::resolve({.stableAgent = std::move(evidence.stableAgent)})
        .agentInstallationID();
}

}  // namespace velnor
