#pragma once

// What the members, channels, advanced and local coding panes of the settings page say: which
// state the member list is in and its words, the member count of a channel, one line per sync
// loop that has reported, and the words of the local coding pane. Pure values; no state.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/workspace_member.h"
#include "core/services/sync_health/sync_health.h"
#include "core/stores/workspace/truth_state.h"
#include "core/stores/workspace/workspace_store_state.h"

namespace velnor::settings {

// ---- members -------------------------------------------------------------------------------

// What the members card holds, first match wins: with a roster attached, the loading row while
// an empty roster loads, the failure, the empty roster, the roster rows; without one, "no roster"
// unless fixture content is allowed, when the local people are listed.
enum class MembersContent { loading, failed, empty, roster, noRoster, local };

struct RosterState {
    bool attached = false;
    bool loading = false;
    bool failed = false;
    bool empty = true;
};
MembersContent membersContent(const RosterState& roster, bool allowsFixtureContent);

// "Active" for online; the other presences by their name with a capital first letter.
std::string presenceWord(WorkspaceMember::Presence presence);

TruthStateNotice rosterFailedNotice(std::string message);
TruthStateNotice rosterEmptyNotice();
TruthStateNotice noRosterNotice();

// ---- advanced ------------------------------------------------------------------------------

struct SyncRow {
    std::string id;
    std::string title;
    std::string value;
    bool failing = false;
    bool operator==(const SyncRow&) const = default;
};

// Why the store's user-state sync fails, in the user's words.
std::string_view userStateFailureText(UserStateSyncFailure failure);

// One row per loop that has reported, user state first: "Synced <time>" after a success;
// "Failing: <reason>" (and when it last succeeded) while it fails. A loop that never ran has
// no row; while none has reported there is the one row "Sync", saying so.
inline constexpr std::string_view kNoSyncReported = "No sync has reported yet";
std::vector<SyncRow> syncRows(const SyncReport& userState, const SyncReport& channels,
                              const std::function<std::string(Timestamp)>& formatTime);

// ---- local coding ----------------------------------------------------------------------------

// "closed" while the kill switch is engaged, "open" otherwise.
std::string_view killSwitchWord(bool engaged);
// The last heartbeat as `formatTime` writes it, or "never".
std::string heartbeatText(const std::optional<Timestamp>& heartbeat,
                          const std::function<std::string(Timestamp)>& formatTime);

struct AdapterStatus {
    std::string name;
    std::string status;
    bool operator==(const AdapterStatus&) const = default;
};
// The coding adapters the page lists, each "not checked" until something probes it.
inline constexpr std::string_view kAdapterNotChecked = "not checked";
const std::vector<AdapterStatus>& uncheckedAdapters();

// One coding task as the activity list shows it.
struct LocalCodingActivityItem {
    std::string id;
    std::string state;
    std::string adapter;
    std::string resourceLabel;
    std::string lastPhase;
    Timestamp updatedAt{};  // kept, never shown
    bool needsInput = false;
    bool isTerminal = false;
    bool operator==(const LocalCodingActivityItem&) const = default;
};
// "<adapter> · <resource> · <phase>".
std::string activityDetail(const LocalCodingActivityItem& item);

}  // namespace velnor::settings
