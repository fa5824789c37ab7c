// Which channels the acting identity may see, the sidebar's list and tree, the home channel of a
// space, and how a channel is marked.

#include <algorithm>
#include <bit>
#include <cassert>
#include <functional>
#include <limits>
#include <ranges>

#include "core/models/channel_identity_projection.h"
#include "core/models/sidebar_filter.h"
#include "core/platform/text/search_fold.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

#include "core/models/stable_identifiers.h"

namespace velnor {

namespace {

constexpr auto kRecentWindow = std::chrono::seconds(1'209'600);  // 14 days

}  // namespace

// Yields nothing for an ordinary channel, and also for a direct message whose evidence names no
// member. canView treats that empty answer as no match.
std::optional<Uuid> WorkspaceStore::directMessageSubject(const WorkspaceChannel& channel) const {
    if (channel.kind != WorkspaceChannel::Kind::directMessage)
        return std::nullopt;
    // Only the direct member is asked for: an emoji or a system kind must not answer first.
    auto evidence = ChannelIdentityProjection::evidence(channel.identity,
                                                        ChannelIdentityFreshnessPolicy::app());
    return ChannelIdentity::resolve({.directMember = std::move(evidence.directMember)})
        .directMemberID();
}

// An ordinary channel is visible to everyone. A direct message is visible if it has an agent
// subject, if the fixture user is acting while fixture content is allowed, or if its member is the
// acting identity. A direct message with no resolvable subject therefore stays hidden from
// everyone but that fixture user.
bool WorkspaceStore::canView(const WorkspaceChannel& channel) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (channel.kind == WorkspaceChannel::Kind::channel)
        return true;
    if (directMessageAgentSubject(channel))
        return true;
    const auto identity = effectiveIdentity();
    if (allowsFixtureContent() && identity.id == WorkspaceSeed::currentUser().id)
        return true;
    // The conversation's member is matched by ID; a name is only what the row shows.
    const auto subject = directMessageSubject(channel);
    return subject && *subject == identity.id;
}

// Starts from the channel's own timestamp, so a channel with no messages in the state still has an
// activity time. All its messages are compared, since no order among them is assumed; the cost
// grows with the history.
Timestamp WorkspaceStore::latestActivity(const WorkspaceChannel& channel) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto latest = channel.lastActivityAt;
    const auto it = state_.messagesByChannel.find(channel.id);
    if (it != state_.messagesByChannel.end()) {
        for (const auto& message : it->second)
            latest = std::max(latest, message.timestamp);
    }
    return latest;
}

const std::string& WorkspaceStore::foldedName(const WorkspaceChannel& channel) const {
    auto& entry = foldedNames_[channel.id];
    // A rename is noticed by comparing the stored name, so nobody has to invalidate the entry. An
    // empty name equals a fresh entry and needs no folding.
    if (entry.name != channel.name || (entry.folded.empty() && !channel.name.empty())) {
        entry.name = channel.name;
        entry.folded = text::searchFolded(channel.name);
    }
    return entry.folded;
}

namespace {

// Whether a name may fold otherwise under other case rules than the default: only an "I", or a
// character outside ASCII (which may be, or hold, one), does.
bool mayFoldByRules(std::string_view name) {
    // The cast matters where char is signed: byte 0xC4 would read as -60 there and fail a plain
    // comparison with 0x80.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return c == 'I' || static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

// Groups the channels of all spaces in one pass and keeps the result until channelsGeneration_
// moves on. Positions ascend, so they keep list order: channels in spaces A, B, A give A {0, 2}
// and B {1}. The returned reference and its positions hold only until the channels change.
const std::vector<std::size_t>& WorkspaceStore::channelPositionsInSpace(const Uuid& spaceID) const {
    const auto& channels = state_.channels;
    if (!spaceChannelPositions_ || spaceChannelPositions_->generation != channelsGeneration_) {
        SpaceChannelPositions made{channelsGeneration_, {}};
        for (std::size_t i = 0; i < channels.size(); ++i)
            made.bySpace[channels[i].resolvedSpaceID()].push_back(i);
        spaceChannelPositions_ = std::move(made);
    }
    // Static, so that a space without channels can also be answered by reference.
    static const std::vector<std::size_t> none;
    const auto found = spaceChannelPositions_->bySpace.find(spaceID);
    const auto& positions = found == spaceChannelPositions_->bySpace.end() ? none : found->second;
    // With assertions enabled, each call compares the cached positions with a full scan, so a
    // change of the channels that left the generation alone stops here.
    assert(std::ranges::equal(positions, std::views::iota(std::size_t{0}, channels.size()) |
                                             std::views::filter([&](std::size_t i) {
                                                 return channels[i].resolvedSpaceID() == spaceID;
                                             })) &&
           "every change of the channels goes through channelsMayChange()");
    return positions;
}

bool WorkspaceStore::isListedUnread(const WorkspaceChannel& channel) const {
    return channel.unreadCount > 0 && channel.resolvedSpaceID() == state_.activeSpaceID &&
           !state_.archivedChannelIDs.contains(channel.id) && canView(channel);
}

std::vector<WorkspaceChannel> WorkspaceStore::visibleChannels() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::vector<WorkspaceChannel> out;
    for (const auto* channel : listedChannels(true))
        out.push_back(*channel);
    return out;
}

// The pointers lead into state_.channels and must be used before that list changes;
// visibleChannels and channelTree copy the channels out. The recent filter's message scan comes
// last, so it runs only for channels that passed every other test.
std::vector<const WorkspaceChannel*> WorkspaceStore::listedChannels(bool searched) const {
    const bool archivedOnly = showsArchivedChannels(state_.sidebarFilter);
    const auto query = searched ? text::trimmed(state_.searchText) : std::string();
    // Case- and diacritic-insensitive, under the case rules of the user's locale (in Turkish the
    // dotless i finds "IRMAK").
    const auto rules = text::userCaseRules();
    const auto foldedQuery = query.empty() ? std::string() : text::searchFolded(query, rules);
    // The names folded once are folded by the default rules; under other rules a name they would
    // fold otherwise is folded for each search.
    const auto nameContains = [&](const WorkspaceChannel& channel) {
        if (rules != text::CaseRules::standard && mayFoldByRules(channel.name))
            return text::foldedContains(text::searchFolded(channel.name, rules), foldedQuery);
        return text::foldedContains(foldedName(channel), foldedQuery);
    };
    const auto cutoff = clock_.now() - kRecentWindow;
    // Names of removed channels are dropped now and then, so the cache stays the list's size.
    if (foldedNames_.size() > 2 * state_.channels.size() + 64)
        foldedNames_.clear();

    // Carries the activity time along, so that sorting does not scan the messages again at each
    // comparison.
    struct Entry {
        const WorkspaceChannel* channel;
        Timestamp latest;
    };
    std::vector<Entry> kept;
    for (const auto position : channelPositionsInSpace(state_.activeSpaceID)) {
        const auto& channel = state_.channels[position];
        if (!canView(channel))
            continue;
        // One comparison serves both modes: the archived filter keeps only archived channels,
        // every other filter only the rest.
        if (state_.archivedChannelIDs.contains(channel.id) != archivedOnly)
            continue;
        // Tests the folded query, not the typed one, so a query that folds to nothing hides no
        // channel.
        if (!foldedQuery.empty() && !nameContains(channel))
            continue;
        Entry entry{&channel, {}};
        // Inside this switch, continue drops the channel and goes on with the loop, while break
        // leaves the switch and lets the channel be kept.
        switch (state_.sidebarFilter) {
            case SidebarFilter::unread:
                if (!isListedUnread(channel))
                    continue;
                break;
            case SidebarFilter::recent:
                entry.latest = latestActivity(channel);
                // A channel last active exactly at the cutoff is still listed.
                if (entry.latest < cutoff)
                    continue;
                break;
            case SidebarFilter::all:
            case SidebarFilter::archived:
                break;
        }
        kept.push_back(entry);
    }
    // Newest first. The sort is stable, so channels with equal times stay in list order; the other
    // filters keep list order throughout.
    if (state_.sidebarFilter == SidebarFilter::recent)
        std::ranges::stable_sort(kept, std::greater<>{}, &Entry::latest);
    std::vector<const WorkspaceChannel*> out;
    out.reserve(kept.size());
    for (const auto& entry : kept)
        out.push_back(entry.channel);
    return out;
}

std::vector<WorkspaceChannel> WorkspaceStore::sidebarChannelTree() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return channelTree(listedChannels(true));
}

std::vector<WorkspaceChannel> WorkspaceStore::unsearchedSidebarChannelTree() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return channelTree(listedChannels(false));
}

// Nests one level only. Take the list A1 (child of A), B (pinned), A, A1a (child of A1): the roots
// become B, A, and the result is B, A, A1, A1a. Each listed channel appears exactly once.
std::vector<WorkspaceChannel> WorkspaceStore::channelTree(
    const std::vector<const WorkspaceChannel*>& visible) const {
    // Positions into `visible` throughout; nothing is copied before the result. At 50,000
    // channels a map of child lists per parent, a copy of every listed channel and a second
    // vector to move them into were most of a select's time.
    constexpr auto none = std::numeric_limits<std::size_t>::max();
    const auto count = visible.size();
    // Roots in list order, the pinned ones first.
    std::vector<std::size_t> roots;
    std::vector<std::size_t> unpinned;
    for (std::size_t i = 0; i < count; ++i) {
        // Only roots are moved by a pin; a pinned sub-channel stays in its parent's chain.
        if (visible[i]->parentID)
            continue;
        (state_.pinnedChannelIDs.contains(visible[i]->id) ? roots : unpinned).push_back(i);
    }
    roots.insert(roots.end(), unpinned.begin(), unpinned.end());
    // Each root by its ID, in an open-addressed table at most half full.
    const auto capacity = std::bit_ceil(2 * roots.size() + 1);
    // The capacity is a power of two, so the mask in slotOf works as a modulo: 3 roots give 7,
    // rounded up to 8. The added 1 gives one empty slot even without roots, and a free slot always
    // remains to end the probing.
    std::vector<std::size_t> slots(capacity, none);
    // Returns the slot holding the ID or, failing that, the empty slot where it belongs, so it
    // serves both filling and lookup.
    const auto slotOf = [&](const Uuid& id) {
        auto at = std::hash<Uuid>{}(id) & (capacity - 1);
        while (slots[at] != none && visible[slots[at]]->id != id)
            at = (at + 1) & (capacity - 1);
        return at;
    };
    for (const auto root : roots) {
        // If two roots share an ID, the first keeps the slot and receives the children; the second
        // is still placed as a root.
        if (const auto at = slotOf(visible[root]->id); slots[at] == none)
            slots[at] = root;
    }
    // Each root's children in list order, as a chain: its first, and each child's next.
    std::vector<std::size_t> first(count, none);
    // Remembering each chain's end lets a child be appended without walking the chain.
    std::vector<std::size_t> last(count, none);
    std::vector<std::size_t> next(count, none);
    for (std::size_t i = 0; i < count; ++i) {
        if (!visible[i]->parentID)
            continue;
        // The table holds roots only, so a child of a sub-channel finds nothing here and is left
        // for the final loop.
        const auto parent = slots[slotOf(*visible[i]->parentID)];
        if (parent == none)
            continue;
        (first[parent] == none ? first[parent] : next[last[parent]]) = i;
        last[parent] = i;
    }
    std::vector<bool> placed(count, false);
    std::vector<WorkspaceChannel> out;
    out.reserve(count);
    const auto place = [&](std::size_t i) {
        placed[i] = true;
        out.push_back(*visible[i]);
    };
    for (const auto root : roots) {
        place(root);
        for (auto child = first[root]; child != none; child = next[child])
            place(child);
    }
    // Deeper descendants and sub-channels whose parent is not listed come last, in list order.
    for (std::size_t i = 0; i < count; ++i) {
        if (!placed[i])
            out.push_back(*visible[i]);
    }
    return out;
}

// Covers every space, in list order, not just the active one.
std::vector<WorkspaceChannel> WorkspaceStore::archivedChannels() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::vector<WorkspaceChannel> out;
    for (const auto& channel : state_.channels) {
        if (state_.archivedChannelIDs.contains(channel.id))
            out.push_back(channel);
    }
    return out;
}

bool WorkspaceStore::hasSubchannels(const Uuid& channelID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // An empty parentID never equals an ID, so roots do not count. Archived sub-channels do.
    return std::ranges::any_of(state_.channels,
                               [&](const auto& channel) { return channel.parentID == channelID; });
}

bool WorkspaceStore::isArchived(const Uuid& channelID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_.archivedChannelIDs.contains(channelID);
}

bool WorkspaceStore::isPinned(const Uuid& channelID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_.pinnedChannelIDs.contains(channelID);
}

std::optional<Uuid> WorkspaceStore::homeChannelID(const Uuid& spaceID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const WorkspaceChannel* first = nullptr;
    const WorkspaceChannel* firstRoot = nullptr;
    for (const auto position : channelPositionsInSpace(spaceID)) {
        const auto& channel = state_.channels[position];
        if (!canView(channel) || state_.archivedChannelIDs.contains(channel.id))
            continue;
        // This channel wins wherever it stands in the default space, so the loop cannot stop at
        // the first root it meets.
        if (spaceID == WorkspaceSpace::defaultID() &&
            channel.id == WorkspaceChannel::productDeliveryPodID())
            return channel.id;
        if (!first)
            first = &channel;
        if (!firstRoot && !channel.parentID)
            firstRoot = &channel;
    }
    // A sub-channel is chosen only when no root is visible and unarchived.
    if (firstRoot)
        return firstRoot->id;
    if (first)
        return first->id;
    return std::nullopt;
}

void WorkspaceStore::setSidebarFilter(SidebarFilter filter) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (state_.sidebarFilter == filter)
        return;
    set(&WorkspaceStoreState::sidebarFilter, filter, WorkspaceStoreAspect::Kind::selection);
    // Leaving the archived view would otherwise keep an archived channel selected. homeChannelID
    // skips archived channels, and the selection becomes empty if it finds none.
    if (filter != SidebarFilter::archived && state_.selectedChannelID &&
        state_.archivedChannelIDs.contains(*state_.selectedChannelID)) {
        set(&WorkspaceStoreState::selectedChannelID, homeChannelID(state_.activeSpaceID),
            WorkspaceStoreAspect::Kind::selection);
        touchSyncKey("selectedChannelID");
    }
    touchSyncKey("sidebarFilter");
    pushUserStateToSync();
}

void WorkspaceStore::setSearchText(std::string text) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::searchText, std::move(text), WorkspaceStoreAspect::Kind::selection);
}

// Resolves from all the evidence, unlike directMessageSubject, so the mark shown may be something
// other than the direct member.
ChannelIdentity WorkspaceStore::channelIdentity(const WorkspaceChannel& channel) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return ChannelIdentity::resolve(ChannelIdentityProjection::evidence(
        channel.identity, ChannelIdentityFreshnessPolicy::app()));
}

std::optional<WorkspaceMember> WorkspaceStore::identityMember(
    const ChannelIdentity& identity) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto subject = identity.subjectID();
    if (!subject)
        return std::nullopt;
    const auto it = std::ranges::find(state_.members, subject->id, &WorkspaceMember::id);
    if (it == state_.members.end())
        return std::nullopt;
    return *it;
}

Uuid WorkspaceStore::stableMemberID(std::string_view key) {
    // The qualifier is needed: the bare name would find this method itself and recurse without
    // end.
    return velnor::stableMemberID(key);
}

}  // namespace velnor
