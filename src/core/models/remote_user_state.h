#pragma once

// The part of a user's workspace state that follows the user from device to device. Every entry
// carries the time of its last change; two copies merge entry by entry, the later stamp winning.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "core/foundation/shared_vector.h"
#include "core/foundation/timestamp.h"
#include "core/models/agent_usage_ledger.h"
#include "core/models/sidebar_filter.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_event.h"
#include "core/models/workspace_space.h"
#include "core/models/workspace_tab.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// An entry's value and when it last changed. Outside RemoteUserState so that it is complete,
// default member initialisers included, before the state's slots instantiate std::optional of it.
template <typename Value>
struct RemoteUserStateEntry {
    Value value{};
    Timestamp updatedAt{};
    bool operator==(const RemoteUserStateEntry&) const = default;
};

struct RemoteUserState {
    template <typename Value>
    using Entry = RemoteUserStateEntry<Value>;
    template <typename Value>
    using Slot = std::optional<Entry<Value>>;  // absent: the writer had nothing to say

    static constexpr std::int64_t currentVersion = 1;
    // The largest encoded record the backend stores.
    static constexpr std::size_t kMaxEncodedBytes = 1'048'576;

    std::int64_t version = currentVersion;
    // Shared between copies: every queued entry, merge and push holds the whole list.
    Slot<SharedVector<WorkspaceChannel>> customChannels;
    // The one entry whose value may itself be null: a cleared selection, stamped.
    Slot<std::optional<Uuid>> selectedChannelID;
    Slot<WorkspaceTab> selectedTab;
    Slot<SidebarFilter> sidebarFilter;
    Slot<bool> isDriveAuthorized;
    Slot<std::string> driveDisplayPath;
    Slot<std::string> accountUsername;
    Slot<std::string> accountProfileDisplayName;
    Slot<std::string> nickname;
    Slot<std::string> customInstructions;
    Slot<bool> memoryEnabled;
    Slot<std::int64_t> backgroundSwatchIndex;
    Slot<bool> motionEffectsEnabled;
    Slot<std::string> motionEasing;
    Slot<std::vector<WorkspaceEvent>> customCalendarEvents;
    Slot<bool> hasCompletedOnboarding;
    Slot<bool> sidebarCollapsed;
    // Shared too: thousands of IDs in a large workspace, and a pin copied them into each copy.
    Slot<SharedVector<Uuid>> archivedChannelIDs;
    Slot<SharedVector<Uuid>> pinnedChannelIDs;
    Slot<std::vector<WorkspaceSpace>> workspaceSpaces;
    Slot<Uuid> activeSpaceID;
    Slot<AgentUsageLedger> agentUsageLedger;
    Slot<double> purchasedCredits;

    // Entry by entry: an absent side gives way; with both present the later stamp wins and equal
    // stamps keep the local entry. Calendar events are the one list united: an event added on
    // another device must survive this device's push, and nothing deletes events. Pure.
    static RemoteUserState merge(const RemoteUserState& local, const RemoteUserState& remote);

    // Every entry in field order with its JSON key: f(key, slot).
    template <typename Self, typename F>
    static void forEachEntry(Self& state, F&& f);
    // The same as pointers to the members: f(key, &RemoteUserState::slot), for walking two
    // states side by side.
    template <typename F>
    static void forEachEntryMember(F&& f);

    bool operator==(const RemoteUserState&) const = default;
};

// The backend's copy and its revision (0 when it holds nothing).
struct VersionedRemoteUserState {
    std::optional<RemoteUserState> state;
    std::int64_t revision = 0;
    bool operator==(const VersionedRemoteUserState&) const = default;
};

// The answer to a compare-and-swap write.
struct UserStateCASResult {
    struct Applied {
        std::int64_t revision = 0;
        bool operator==(const Applied&) const = default;
    };
    struct Conflict {
        VersionedRemoteUserState snapshot;
        bool operator==(const Conflict&) const = default;
    };
    struct PayloadTooLarge {
        bool operator==(const PayloadTooLarge&) const = default;
    };
    std::variant<Applied, Conflict, PayloadTooLarge> outcome;
    bool operator==(const UserStateCASResult&) const = default;
};

// JSON form: {"version": n, "<field>": {"value": ..., "updatedAt": ms}, ...}. Absent entries are
// omitted; a missing key or a null entry reads as absent; unknown keys are ignored; any integer
// version is read. Dates are milliseconds since 1970, fractions allowed on reading. Decoding
// throws DecodingError.
void to_json(Json& j, const RemoteUserState& state);
void from_json(const Json& j, RemoteUserState& state);
RemoteUserState decodeRemoteUserState(std::string_view text);
std::string encodeRemoteUserState(const RemoteUserState& state);

template <typename F>
void RemoteUserState::forEachEntryMember(F&& f) {
    f("customChannels", &RemoteUserState::customChannels);
    f("selectedChannelID", &RemoteUserState::selectedChannelID);
    f("selectedTab", &RemoteUserState::selectedTab);
    f("sidebarFilter", &RemoteUserState::sidebarFilter);
    f("isDriveAuthorized", &RemoteUserState::isDriveAuthorized);
    f("driveDisplayPath", &RemoteUserState::driveDisplayPath);
    f("accountUsername", &RemoteUserState::accountUsername);
    f("accountProfileDisplayName", &RemoteUserState::accountProfileDisplayName);
    f("nickname", &RemoteUserState::nickname);
    f("customInstructions", &RemoteUserState::customInstructions);
    f("memoryEnabled", &RemoteUserState::memoryEnabled);
    f("backgroundSwatchIndex", &RemoteUserState::backgroundSwatchIndex);
    f("motionEffectsEnabled", &RemoteUserState::motionEffectsEnabled);
    f("motionEasing", &RemoteUserState::motionEasing);
    f("customCalendarEvents", &RemoteUserState::customCalendarEvents);
    f("hasCompletedOnboarding", &RemoteUserState::hasCompletedOnboarding);
    f("sidebarCollapsed", &RemoteUserState::sidebarCollapsed);
    f("archivedChannelIDs", &RemoteUserState::archivedChannelIDs);
    f("pinnedChannelIDs", &RemoteUserState::pinnedChannelIDs);
    f("workspaceSpaces", &RemoteUserState::workspaceSpaces);
    f("activeSpaceID", &RemoteUserState::activeSpaceID);
    f("agentUsageLedger", &RemoteUserState::agentUsageLedger);
    f("purchasedCredits", &RemoteUserState::purchasedCredits);
}

template <typename Self, typename F>
void RemoteUserState::forEachEntry(Self& s, F&& f) {
    forEachEntryMember([&](std::string_view key, auto member) { f(key, s.*member); });
}

}  // namespace velnor
