// The synced settings of the store as one record, and a merged record taken back into the store.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ranges>
#include <unordered_set>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/stores/workspace/workspace_user_state_apply_rules.h"

namespace velnor {

namespace {

// 0001-01-01T00:00:00Z as the other clients write an unstamped entry; fixed so that every device
// projects the same stamp.
constexpr Timestamp kUnstampedSyncKey = Timestamp(std::chrono::milliseconds(-62'135'769'600'000));

// Only a real boolean true counts. A missing key, or a value such as the string "true", makes the
// event a custom one; the type is checked first because reading a string as bool would throw.
bool isSeededEvent(const Json& event) {
    const auto it = event.find("isSeeded");
    return it != event.end() && it->is_boolean() && it->get<bool>();
}

// One event that cannot be read is logged and left out, so it does not stop the projection of the
// others.
std::optional<WorkspaceEvent> decodedEvent(const Json& event) {
    try {
        return event.get<WorkspaceEvent>();
    } catch (...) {
        log::warning("workspace", "event skipped: {}", describeCurrentException());
        return std::nullopt;
    }
}

}  // namespace

// Returns the non-seeded channels in store order from a cached list. The generation check answers
// the usual call; when it differs, a walk over the channels decides whether the cached list can
// stay or must be built again.
SharedVector<WorkspaceChannel> WorkspaceStore::customChannelList() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Nothing that could change a channel has run since the list was last compared.
    if (customChannelListGeneration_ == channelsGeneration_) {
        // Checked in debug builds only: a channel changed without channelsMayChange() would leave
        // the generation as it was, and a stale list would be returned here.
        assert(std::ranges::equal(customChannelList_,
                                  state_.channels | std::views::filter([](const auto& channel) {
                                      return !channel.isSeeded;
                                  })) &&
               "every change of the channels goes through channelsMayChange()");
        return customChannelList_;
    }
    // Noted before the comparison, so whichever way it ends, the next call with unchanged channels
    // takes the short way above.
    customChannelListGeneration_ = channelsGeneration_;
    // Compared rather than followed through every change of the channels: a mutable look-up that
    // reads only, or a channel changed back, leaves them as they were, and a comparison allocates
    // nothing.
    auto kept = customChannelList_.begin();
    const auto keptEnd = customChannelList_.end();
    bool same = true;
    for (const auto& channel : state_.channels) {
        if (channel.isSeeded)
            continue;
        // The cursor moves only past custom channels. With A, B cached and seeded S, A, C in the
        // store, S is skipped, A matches, and C against B ends the walk.
        if (kept == keptEnd || !(*kept == channel)) {
            same = false;
            break;
        }
        ++kept;
    }
    // A match so far is not enough, because the cached list may be longer. With A, B cached and
    // only A left in the store, the cursor stops at B and the list is rebuilt.
    if (same && kept == keptEnd)
        return customChannelList_;
    std::vector<WorkspaceChannel> custom;
    for (const auto& channel : state_.channels)
        if (!channel.isSeeded)
            custom.push_back(channel);
    customChannelList_ = std::move(custom);
    return customChannelList_;
}

// Projects the settings into a record in which each value carries the time its key was last
// changed. The sync merges such records and compares them for equality, so the same state has to
// give the same projection.
RemoteUserState WorkspaceStore::currentRemoteUserState() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto& s = state_;
    const auto stamp = [&](std::string_view key) {
        const auto it = syncKeyStamps_.find(key);
        return it == syncKeyStamps_.end() ? kUnstampedSyncKey : it->second;
    };
    const auto entry = [&]<typename Value>(Value value, std::string_view key) {
        return std::optional(RemoteUserState::Entry<Value>{std::move(value), stamp(key)});
    };

    RemoteUserState r;
    r.customChannels = entry(customChannelList(), "customChannels");
    r.selectedChannelID = entry(s.selectedChannelID, "selectedChannelID");
    r.selectedTab = entry(s.selectedTab, "selectedTab");
    r.sidebarFilter = entry(s.sidebarFilter, "sidebarFilter");
    // Authorization and path share the one key "drive", so a stamp on it dates both entries.
    r.isDriveAuthorized = entry(s.isDriveAuthorized, "drive");
    r.driveDisplayPath = entry(s.driveDisplayPath, "drive");
    r.accountUsername = entry(s.accountUsername, "accountUsername");
    r.accountProfileDisplayName = entry(s.accountProfileDisplayName, "accountProfileDisplayName");
    r.nickname = entry(s.personalizationNickname, "nickname");
    r.customInstructions = entry(s.personalizationInstructions, "customInstructions");
    r.memoryEnabled = entry(s.memoryEnabled, "memoryEnabled");
    r.backgroundSwatchIndex = entry(s.backgroundSwatchIndex, "backgroundSwatchIndex");
    r.motionEffectsEnabled = entry(s.motionEffectsEnabled, "motionEffectsEnabled");
    // Sent by name; applyRemoteUserState() turns the name back into the enum.
    r.motionEasing = entry(std::string(enumName(s.motionEasing)), "motionEasing");
    // Seeded events stay out of the record: each store keeps its own when it applies one.
    std::vector<WorkspaceEvent> events;
    for (const auto& json : s.calendarEvents)
        if (!isSeededEvent(json))
            if (auto event = decodedEvent(json))
                events.push_back(std::move(*event));
    r.customCalendarEvents = entry(std::move(events), "customCalendarEvents");
    r.hasCompletedOnboarding = entry(s.hasCompletedOnboarding, "hasCompletedOnboarding");
    r.sidebarCollapsed = entry(s.isSidebarCollapsed, "sidebarCollapsed");
    // In order, so two projections of an unchanged store are equal.
    r.archivedChannelIDs =
        entry(SharedVector<Uuid>(s.archivedChannelIDs.vector()), "archivedChannelIDs");
    r.pinnedChannelIDs = entry(SharedVector<Uuid>(s.pinnedChannelIDs.vector()), "pinnedChannelIDs");
    // The default space is left out, as applying a record puts it back at the front.
    std::vector<WorkspaceSpace> spaces;
    for (const auto& space : s.workspaceSpaces)
        if (space.id != WorkspaceSpace::defaultID())
            spaces.push_back(space);
    r.workspaceSpaces = entry(std::move(spaces), "workspaceSpaces");
    r.activeSpaceID = entry(s.activeSpaceID, "activeSpaceID");
    // With a backend ledger the entry stays absent, which a receiver reads as "leave yours alone",
    // not as an empty ledger. Purchased credits are sent in both cases.
    if (!usesServerUsageLedger())
        r.agentUsageLedger = entry(s.agentUsageLedger, "agentUsageLedger");
    r.purchasedCredits = entry(s.purchasedCredits, "purchasedCredits");
    return r;
}

std::vector<WorkspaceEvent> WorkspaceStore::sanitizedCustomCalendarEvents(
    const std::vector<WorkspaceEvent>& events) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The IDs of this store's seeded events go to the shared rules along with the incoming events.
    // A seeded event whose ID is missing, not a string or not a UUID adds nothing to the set.
    std::set<Uuid> seeded;
    for (const auto& json : state_.calendarEvents)
        if (isSeededEvent(json))
            if (const auto id = json.find("id"); id != json.end() && id->is_string())
                if (const auto parsed = Uuid::parse(id->get<std::string>()))
                    seeded.insert(*parsed);
    return workspace_user_state::sanitizedCalendarEvents(events, seeded);
}

RemoteUserState WorkspaceStore::sanitizingCalendarEvents(RemoteUserState state) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // An absent entry must stay absent. Turned into an empty list, it would make
    // applyRemoteUserState() remove every custom event.
    if (state.customCalendarEvents)
        state.customCalendarEvents->value =
            sanitizedCustomCalendarEvents(state.customCalendarEvents->value);
    return state;
}

// Takes over the entries the record holds and leaves the settings of absent ones, apart from the
// repairs at the end. The order matters: channels come before the selection and the archived and
// pinned sets, and spaces before the active space, because the later steps look up IDs in what the
// earlier ones wrote. Values are written straight into state_, then repaired, announced and saved
// together.
void WorkspaceStore::applyRemoteUserState(const RemoteUserState& r) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    // While this is set, touchSyncKey() and pushUserStateToSync() return at once. Otherwise
    // received values would be stamped as local edits and queued to be sent back.
    isApplyingRemoteState_ = true;
    // Kept for notifyDifferences(): the writes below bypass set(), so the changes can only be
    // found by comparing.
    const WorkspaceStoreState before = state_;
    // Moves the channels on to a new generation, so customChannelList() compares again instead of
    // returning its cached list.
    channelsMayChange();
    auto& s = state_;
    // Records the time the entry came with, not the time it is applied, so a later projection does
    // not pass the value off as a newer change.
    const auto stamp = [&](std::string_view key, Timestamp at) {
        syncKeyStamps_.insert_or_assign(std::string(key), at);
    };

    if (r.customChannels) {
        // Seeded channels stay first. A local channel that holds messages stays too: dropping it
        // would leave messages the stored record refuses, and every later save would fail.
        std::set<Uuid> remoteIDs;
        for (const auto& channel : r.customChannels->value)
            remoteIDs.insert(channel.id);
        // Filled from three passes that share `kept`, so the first channel with an ID wins. With
        // seeded S, local A holding messages, local B holding none and remote C and D, the result
        // is S, C, D, A; B is dropped.
        std::vector<WorkspaceChannel> channels;
        std::set<Uuid> kept;
        for (const auto& channel : s.channels)
            if (channel.isSeeded && kept.insert(channel.id).second)
                channels.push_back(channel);
        std::vector<WorkspaceChannel> custom;
        for (const auto& channel : r.customChannels->value)
            if (workspace_user_state::isStorableCustomChannel(channel) &&
                kept.insert(channel.id).second)
                custom.push_back(channel);
        for (const auto& channel : s.channels) {
            if (channel.isSeeded || kept.contains(channel.id))
                continue;
            const auto messages = s.messagesByChannel.find(channel.id);
            if (messages != s.messagesByChannel.end() && !messages->second.empty()) {
                kept.insert(channel.id);
                custom.push_back(channel);
            }
        }
        if (custom.size() > workspace_user_state::kMaxCustomChannels)
            custom.resize(workspace_user_state::kMaxCustomChannels);
        for (auto& channel : custom) {
            // Gives a newly arrived channel an empty message list and leaves the messages of a
            // known one untouched.
            s.messagesByChannel.try_emplace(channel.id);
            channels.push_back(std::move(channel));
        }
        s.channels = std::move(channels);
        stamp("customChannels", r.customChannels->updatedAt);
    }
    // Searches the list as it is at the time of the call, so from here on it sees the merged
    // channels. The pointer holds only until s.channels is next changed.
    const auto findChannel = [&](const Uuid& id) -> const WorkspaceChannel* {
        const auto it = std::ranges::find(s.channels, id, &WorkspaceChannel::id);
        return it == s.channels.end() ? nullptr : &*it;
    };

    if (r.selectedChannelID) {
        // A null selection, an unknown channel or one that may not be viewed leaves the current
        // selection in place.
        if (const auto& id = r.selectedChannelID->value)
            if (const auto* channel = findChannel(*id); channel && canView(*channel))
                s.selectedChannelID = *id;
        stamp("selectedChannelID", r.selectedChannelID->updatedAt);
    }
    if (r.selectedTab) {
        s.selectedTab = r.selectedTab->value;
        stamp("selectedTab", r.selectedTab->updatedAt);
    }
    if (r.sidebarFilter) {
        // Leaving the archived view with an archived channel selected would keep a channel open
        // that the new filter does not list, so the selection goes to the active space's home. An
        // unchanged filter moves nothing.
        const bool changed = s.sidebarFilter != r.sidebarFilter->value;
        s.sidebarFilter = r.sidebarFilter->value;
        if (changed && s.sidebarFilter != SidebarFilter::archived && s.selectedChannelID &&
            s.archivedChannelIDs.contains(*s.selectedChannelID))
            s.selectedChannelID = homeChannelID(s.activeSpaceID);
        stamp("sidebarFilter", r.sidebarFilter->updatedAt);
    }
    const bool fixtures = environmentPolicy_.allowsFixtureContent();
    if (r.isDriveAuthorized) {
        // Where the environment does not allow fixture content, the drive stays unauthorized
        // whatever the record says.
        s.isDriveAuthorized = r.isDriveAuthorized->value && fixtures;
        stamp("drive", r.isDriveAuthorized->updatedAt);
    }
    // A blank or overlong path is one the stored record refuses.
    if (r.driveDisplayPath && fixtures && !text::trimmed(r.driveDisplayPath->value).empty() &&
        text::graphemeCount(r.driveDisplayPath->value) <= 1024)
        s.driveDisplayPath = r.driveDisplayPath->value;
    if (r.accountUsername) {
        // The rules judge username and display name as a pair, so an empty profile name is
        // replaced by the identity's name for the check. A refused username changes neither value
        // nor stamp.
        const auto displayName = s.accountProfileDisplayName.empty() ? effectiveIdentity().name
                                                                     : s.accountProfileDisplayName;
        if (!AccountProfileRules::validate(r.accountUsername->value, displayName)) {
            s.accountUsername = r.accountUsername->value;
            stamp("accountUsername", r.accountUsername->updatedAt);
        }
    }
    // Comes after the username, so that the name is checked beside the one just accepted.
    if (r.accountProfileDisplayName &&
        !AccountProfileRules::validate(resolvedAccountUsername(),
                                       r.accountProfileDisplayName->value)) {
        s.accountProfileDisplayName = r.accountProfileDisplayName->value;
        stamp("accountProfileDisplayName", r.accountProfileDisplayName->updatedAt);
    }
    if (r.nickname) {
        s.personalizationNickname = r.nickname->value;
        stamp("nickname", r.nickname->updatedAt);
    }
    if (r.customInstructions) {
        s.personalizationInstructions = r.customInstructions->value;
        stamp("customInstructions", r.customInstructions->updatedAt);
    }
    if (r.memoryEnabled) {
        // Kept as received: the capability snapshot decides at run time whether memory acts
        // (isMemoryActive). Storing the gated value would push "off" to every device while the
        // snapshot is still closed.
        s.memoryEnabled = r.memoryEnabled->value;
        stamp("memoryEnabled", r.memoryEnabled->updatedAt);
    }
    if (r.backgroundSwatchIndex) {
        s.backgroundSwatchIndex = r.backgroundSwatchIndex->value;
        stamp("backgroundSwatchIndex", r.backgroundSwatchIndex->updatedAt);
    }
    if (r.motionEffectsEnabled) {
        s.motionEffectsEnabled = r.motionEffectsEnabled->value;
        stamp("motionEffectsEnabled", r.motionEffectsEnabled->updatedAt);
    }
    if (r.motionEasing) {
        // A name this build does not know falls back to smooth instead of failing the whole
        // record.
        s.motionEasing =
            enumFromName<MotionEasing>(r.motionEasing->value).value_or(MotionEasing::smooth);
        stamp("motionEasing", r.motionEasing->updatedAt);
    }
    if (r.customCalendarEvents) {
        // Done while s.calendarEvents still holds the seeded events, whose IDs the check reads.
        // The list is then rebuilt from the local seeded JSON, unchanged, followed by the incoming
        // events; local custom events not in the record go.
        const auto custom = sanitizedCustomCalendarEvents(r.customCalendarEvents->value);
        std::vector<Json> events;
        for (const auto& json : s.calendarEvents)
            if (isSeededEvent(json))
                events.push_back(json);
        for (const auto& event : custom)
            events.push_back(Json(event));
        s.calendarEvents = std::move(events);
        stamp("customCalendarEvents", r.customCalendarEvents->updatedAt);
    }
    if (r.hasCompletedOnboarding) {
        s.hasCompletedOnboarding = r.hasCompletedOnboarding->value;
        stamp("hasCompletedOnboarding", r.hasCompletedOnboarding->updatedAt);
    }
    if (r.sidebarCollapsed) {
        s.isSidebarCollapsed = r.sidebarCollapsed->value;
        stamp("sidebarCollapsed", r.sidebarCollapsed->updatedAt);
    }
    // Drops IDs that no channel has, and the set removes repeats: B, B, X with X unknown gives
    // just B. It relies on the channels having been merged above.
    const auto existing = [&](const std::vector<Uuid>& ids) {
        std::set<Uuid> kept;
        for (const auto& id : ids)
            if (findChannel(id))
                kept.insert(id);
        return kept;
    };
    if (r.archivedChannelIDs) {
        s.archivedChannelIDs = existing(r.archivedChannelIDs->value);
        stamp("archivedChannelIDs", r.archivedChannelIDs->updatedAt);
    }
    if (r.pinnedChannelIDs) {
        s.pinnedChannelIDs = existing(r.pinnedChannelIDs->value);
        stamp("pinnedChannelIDs", r.pinnedChannelIDs->updatedAt);
    }
    if (r.workspaceSpaces) {
        // The default space leads the list and its ID is already taken, so an incoming space with
        // the same ID can neither replace nor double it.
        std::vector<WorkspaceSpace> spaces{defaultWorkspaceSpace()};
        std::set<Uuid> named{WorkspaceSpace::defaultID()};
        for (const auto& space : r.workspaceSpaces->value)
            if (workspace_user_state::isStorableSpace(space) && named.insert(space.id).second)
                spaces.push_back(space);
        // Local spaces the record does not name are kept after the incoming ones. A space missing
        // from the record is therefore not deleted here, and for an ID in both the incoming
        // version wins.
        for (const auto& space : s.workspaceSpaces)
            if (named.insert(space.id).second)
                spaces.push_back(space);
        // The default space does not count against the record's limit.
        if (spaces.size() > workspace_user_state::kMaxSpaces + 1)
            spaces.resize(workspace_user_state::kMaxSpaces + 1);
        s.workspaceSpaces = std::move(spaces);
        stamp("workspaceSpaces", r.workspaceSpaces->updatedAt);
    }
    const auto isKnownSpace = [&](const Uuid& id) {
        return std::ranges::find(s.workspaceSpaces, id, &WorkspaceSpace::id) !=
               s.workspaceSpaces.end();
    };
    if (r.activeSpaceID) {
        // An unknown space leaves the active one as it is.
        if (isKnownSpace(r.activeSpaceID->value))
            s.activeSpaceID = r.activeSpaceID->value;
        stamp("activeSpaceID", r.activeSpaceID->updatedAt);
    }
    if (r.agentUsageLedger) {
        if (!usesServerUsageLedger()) {
            s.agentUsageLedger = r.agentUsageLedger->value;
        } else {
            // The backend keeps the ledger: only finished runs this device has not seen, as
            // pending runs for the usage sync.
            for (auto record : r.agentUsageLedger->value.records) {
                // A run still under way could change again, and a run already here keeps its local
                // record, with its own sync stamp, instead of being overwritten.
                if (!isTerminal(record.status) ||
                    std::ranges::find(s.agentUsageLedger.records, record.id, &AgentRunRecord::id) !=
                        s.agentUsageLedger.records.end())
                    continue;
                // A stamp that came with the record would keep the run out of the pending ones, so
                // it is cleared before the run is added.
                record.syncedAt.reset();
                s.agentUsageLedger.upsert(std::move(record));
            }
        }
        stamp("agentUsageLedger", r.agentUsageLedger->updatedAt);
    }
    if (r.purchasedCredits) {
        const double credits = r.purchasedCredits->value;
        // Negative, NaN and infinite amounts become 0: -5 gives 0, 12.5 stays 12.5.
        s.purchasedCredits = std::isfinite(credits) && credits >= 0 ? credits : 0;
        stamp("purchasedCredits", r.purchasedCredits->updatedAt);
    }

    // Keep what the stored record can hold: a channel in a space nobody has moves to the default
    // space, and a selection of a channel that is gone moves to the active space's home.
    if (!isKnownSpace(s.activeSpaceID))
        s.activeSpaceID = WorkspaceSpace::defaultID();
    // From here on the repairs run whichever entries were present, because a change to the spaces
    // or channels alone can break a reference. The active space is settled first, as the selection
    // check below compares against it.
    for (auto& channel : s.channels)
        if (channel.spaceID && !isKnownSpace(*channel.spaceID))
            channel.spaceID.reset();
    if (s.selectedChannelID) {
        const auto* selected = findChannel(*s.selectedChannelID);
        // An existing channel is not enough: if the record switched the active space from P to Q
        // while the selection is still a channel of P, the selection moves to Q's home.
        if (!selected || selected->resolvedSpaceID() != s.activeSpaceID)
            s.selectedChannelID = homeChannelID(s.activeSpaceID);
    }

    // Announced only after the repairs, so observers are never told of a selection or space that
    // is about to be corrected.
    notifyDifferences(before);
    // applyDeferringPersistence() sets this flag when the sync will save or queue the result
    // itself, which avoids a save of the half-finished step.
    if (!isDeferringRemoteApplyPersistence_)
        persist();
    // Cleared last, so that anything the notifications or the save set off is still not taken for
    // a local edit.
    isApplyingRemoteState_ = false;
}

}  // namespace velnor
