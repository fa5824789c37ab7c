// Commands that change channels, their messages and the member list outside the road of a sent
// message: opening, archiving, pinning, reading, merging pulled messages, identity records,
// membership events, members, and creating a channel.

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "core/platform/text/text.h"
#include "core/services/channel_sync/storage_snapshot_sync.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;

// At most `limit` code points, never splitting a user-perceived character.
std::string cutToCodePoints(std::string_view text, std::size_t limit) {
    if (text::toCodePoints(text).size() <= limit)
        return std::string(text);
    std::string out;
    std::size_t used = 0;
    for (const auto& grapheme : text::graphemes(text)) {
        const auto size = text::toCodePoints(grapheme).size();
        if (used + size > limit)
            break;
        used += size;
        out += grapheme;
    }
    return out;
}

}  // namespace

void WorkspaceStore::setChannels(std::vector<WorkspaceChannel> channels) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::channels, std::move(channels), K::channels);
}

void WorkspaceStore::modifyChannels(
    const std::function<void(std::vector<WorkspaceChannel>&)>& change) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    channelsMayChange();
    change(state_.channels);
    notifyChannels();
}

void WorkspaceStore::setMembers(std::vector<WorkspaceMember> members) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::members, std::move(members), K::members);
}

void WorkspaceStore::modifyMembers(
    const std::function<void(std::vector<WorkspaceMember>&)>& change) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    change(state_.members);
    observable_.notify(WorkspaceStoreAspect::of(K::members));
}

void WorkspaceStore::setSelectedChannelID(std::optional<Uuid> channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::selectedChannelID, std::move(channelID), K::selection);
}

void WorkspaceStore::modifySelectedChannelID(
    const std::function<void(std::optional<Uuid>&)>& change) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    change(state_.selectedChannelID);
    observable_.notify(WorkspaceStoreAspect::of(K::selection));
}

void WorkspaceStore::openChannel(const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* channel = std::as_const(*this).findChannel(channelID);
    if (!channel || !canView(*channel))
        return;
    const auto space = channel->resolvedSpaceID();
    if (space != state_.activeSpaceID &&
        std::ranges::find(state_.workspaceSpaces, space, &WorkspaceSpace::id) !=
            state_.workspaceSpaces.end()) {
        set(&WorkspaceStoreState::activeSpaceID, space, K::spaces);
        touchSyncKey("activeSpaceID");
    }
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    set(&WorkspaceStoreState::selectedChannelID, std::optional(channelID), K::selection);
    set(&WorkspaceStoreState::selectedTab, WorkspaceTab::channel, K::selection);
    dismissAuxiliarySurfaces();
    markSelectedChannelRead();
    touchSyncKey("selectedChannelID");
    pushUserStateToSync();
}

void WorkspaceStore::showNewMessage() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::newMessage, K::selection);
    set(&WorkspaceStoreState::selectedTab, WorkspaceTab::channel, K::selection);
    (void)persist();
}

void WorkspaceStore::setNewChannelPresented(bool presented) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isNewChannelPresented, presented, K::presentation);
}

void WorkspaceStore::archiveChannel(const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* channel = std::as_const(*this).findChannel(channelID);
    if (!channel || !state_.archivedChannelIDs.insert(channelID).second)
        return;
    const auto name = channel->name;
    const bool wasPinned = state_.pinnedChannelIDs.erase(channelID) > 0;
    notifyChannels();
    if (state_.selectedChannelID == channelID)
        set(&WorkspaceStoreState::selectedChannelID, homeChannelID(state_.activeSpaceID),
            K::selection);
    showToast("Archived #" + name + " \u00b7 restore from the Archived filter");
    touchSyncKey("archivedChannelIDs");
    if (wasPinned)
        touchSyncKey("pinnedChannelIDs");
    pushUserStateToSync();
}

void WorkspaceStore::unarchiveChannel(const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (state_.archivedChannelIDs.erase(channelID) == 0)
        return;
    notifyChannels();
    const auto* channel = std::as_const(*this).findChannel(channelID);
    showToast("Restored #" + (channel ? channel->name : std::string("channel")));
    touchSyncKey("archivedChannelIDs");
    pushUserStateToSync();
}

void WorkspaceStore::togglePin(const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* channel = std::as_const(*this).findChannel(channelID);
    if (!channel)
        return;
    const auto name = channel->name;
    if (state_.pinnedChannelIDs.erase(channelID) > 0) {
        notifyChannels();
        showToast("Unpinned #" + name);
    } else {
        state_.pinnedChannelIDs.insert(channelID);
        const bool wasArchived = state_.archivedChannelIDs.erase(channelID) > 0;
        notifyChannels();
        if (wasArchived)
            touchSyncKey("archivedChannelIDs");
        showToast("Pinned #" + name);
    }
    touchSyncKey("pinnedChannelIDs");
    pushUserStateToSync();
}

void WorkspaceStore::markSelectedChannelRead() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!state_.selectedChannelID)
        return;
    // Written only when unread: an opened channel that was read leaves the channels as they were.
    if (const auto* read = std::as_const(*this).findChannel(*state_.selectedChannelID);
        read && read->unreadCount != 0)
        findChannel(*state_.selectedChannelID)->unreadCount = 0;
    notifyChannels();
}

void WorkspaceStore::mergeRemoteMessages(std::vector<WorkspaceMessage> incoming,
                                         const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    std::erase_if(incoming, [](const WorkspaceMessage& m) { return m.isSeeded; });
    const auto found = state_.messagesByChannel.find(channelID);
    if (found != state_.messagesByChannel.end()) {
        std::unordered_set<Uuid> ids;
        ids.reserve(found->second.size());
        for (const auto& message : found->second)
            ids.insert(message.id);
        std::erase_if(incoming, [&](const WorkspaceMessage& m) { return ids.contains(m.id); });
    }
    if (incoming.empty()) {
        // Nothing new: the held list changes only when its live messages are out of time order.
        if (found == state_.messagesByChannel.end())
            return;
        const WorkspaceMessage* previous = nullptr;
        bool inOrder = true;
        for (const auto& message : found->second) {
            if (message.isSeeded)
                continue;
            if (previous && ChannelSyncMerge::comesBefore(message, *previous)) {
                inOrder = false;
                break;
            }
            previous = &message;
        }
        if (inOrder)
            return;
    }
    // Seeded messages stay first; the others merge with the incoming ones, one per ID, oldest
    // first. Nothing is copied: a page of news for a long channel costs about its own size.
    auto& held = state_.messagesByChannel[channelID];
    std::vector<WorkspaceMessage> seeded;
    std::vector<WorkspaceMessage> live;
    const bool hasSeeded = std::ranges::any_of(held, &WorkspaceMessage::isSeeded);
    if (hasSeeded) {
        for (auto& message : held)
            (message.isSeeded ? seeded : live).push_back(std::move(message));
    } else {
        live = std::move(held);
    }
    const bool changed = ChannelSyncMerge::mergeInto(live, std::move(incoming));
    // A plain value and a flag rather than an optional: GCC 12 at -O3 cannot see the optional's
    // value is set wherever it is read.
    const bool hasNewest = !live.empty();
    const Timestamp newest = hasNewest ? live.back().timestamp : Timestamp{};
    if (hasSeeded) {
        seeded.insert(seeded.end(), std::make_move_iterator(live.begin()),
                      std::make_move_iterator(live.end()));
        held = std::move(seeded);
    } else {
        held = std::move(live);
    }
    if (!changed)
        return;
    observable_.notify(WorkspaceStoreAspect::messages(channelID));
    if (auto* channel = findChannel(channelID);
        channel && hasNewest && channel->lastActivityAt < newest) {
        channel->lastActivityAt = newest;
        notifyChannels();
    }
}

void WorkspaceStore::setChannelIdentity(WorkspaceChannel::IdentityRecord record,
                                        const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto* channel = findChannel(channelID);
    if (!channel || channel->identity == record)
        return;
    channel->identity = std::move(record);
    notifyChannels();
}

std::optional<WorkspaceMessage> WorkspaceStore::recordChannelMembershipEvent(
    ChannelMembershipEvent::Action action, const WorkspaceMember& actor,
    const std::vector<WorkspaceMember>& agents, const Uuid& channelID,
    std::optional<Timestamp> timestamp) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return std::nullopt;
    auto* channel = findChannel(channelID);
    if (!channel)
        return std::nullopt;
    std::vector<WorkspaceMember> kept;
    std::set<Uuid> seen;
    for (const auto& member : agents) {
        if (member.isAgent && seen.insert(member.id).second)
            kept.push_back(member);
    }
    if (kept.empty())
        return std::nullopt;
    ChannelMembershipEvent event{action, actor, std::move(kept)};
    WorkspaceMessage message;
    message.id = Uuid::random();
    message.channelID = channelID;
    message.author = actor;
    message.text = event.text();
    message.timestamp = timestamp.value_or(currentDate());
    message.kind = WorkspaceMessage::Kind::system;
    message.channelMembershipEvent = std::move(event);
    state_.messagesByChannel[channelID].push_back(message);
    observable_.notify(WorkspaceStoreAspect::messages(channelID));
    recordHeldMessageProjection(channelID);
    // A late event (an older explicit time) never moves the channel back in the recent order.
    if (channel->lastActivityAt < message.timestamp) {
        channel->lastActivityAt = message.timestamp;
        notifyChannels();
    }
    (void)persist();
    pushChannelToSync(channelID);
    publishMessageToServer(message, channelID);
    return message;
}

void WorkspaceStore::addMembers(const std::vector<WorkspaceMember>& members) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::set<Uuid> known;
    for (const auto& member : state_.members)
        known.insert(member.id);
    bool appended = false;
    for (const auto& member : members) {
        if (known.insert(member.id).second) {
            state_.members.push_back(member);
            appended = true;
        }
    }
    if (!appended)
        return;
    observable_.notify(WorkspaceStoreAspect::of(K::members));
    touchSyncKey("members");
}

WorkspaceChannel WorkspaceStore::addChannel(std::string_view name, std::optional<Uuid> parentID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto trimmed = cutToCodePoints(text::trimmed(name), kChannelNameLimit);
    if (trimmed.empty())
        trimmed = "Untitled channel";
    std::optional<Uuid> parent;
    if (parentID) {
        const auto* candidate = findChannel(*parentID);
        if (candidate && !candidate->parentID)
            parent = candidate->id;
    }
    std::optional<Uuid> space;
    if (state_.activeSpaceID != WorkspaceSpace::defaultID())
        space = state_.activeSpaceID;
    const auto createdAt = clock_.now();
    WorkspaceChannel::IdentityRecord identity;
    identity.systemKindRawValue = "channel";
    identity.sourceRawValue = "channelCreation";
    identity.verifiedAt = createdAt;
    WorkspaceChannel channel(Uuid::random(), std::move(trimmed), WorkspaceChannel::Kind::channel,
                             createdAt, clock_.now(), 0, 1, false, std::nullopt, std::nullopt,
                             parent, space, identity);
    channelsMayChange();
    state_.channels.push_back(channel);
    state_.messagesByChannel[channel.id];
    notifyChannels();
    recordLocallyMadeChannelEmpty(channel.id, createdAt);
    set(&WorkspaceStoreState::activeSurface, WorkspaceSurface::workspace, K::selection);
    set(&WorkspaceStoreState::selectedChannelID, std::optional(channel.id), K::selection);
    set(&WorkspaceStoreState::selectedTab, WorkspaceTab::channel, K::selection);
    set(&WorkspaceStoreState::isNewChannelPresented, false, K::presentation);
    showToast("Created #" + channel.name);
    touchSyncKey("customChannels");
    touchSyncKey("selectedChannelID");
    pushUserStateToSync();
    return channel;
}

}  // namespace velnor
