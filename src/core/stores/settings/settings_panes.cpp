/*
 * Turns roster, presence, sync and adapter state into the words, rows and notices the settings
 * panes show. The functions don't call one another: membersContent picks the case the members pane
 * is in, and the notice builders supply text for the failed, empty and unavailable ones. Times go
 * through a formatter the caller passes in, so no time format is fixed here.
 */
#include "core/stores/settings/settings_panes.h"

#include "core/foundation/enum_names.h"

namespace velnor::settings {

namespace {

constexpr std::string_view kDot = " \u00B7 ";

}  // namespace

// The order of the checks decides. Loading counts only while the roster is empty, so a refresh
// keeps the members on screen, and a retry after a failure with no members shows loading rather
// than the old failure. Otherwise a failure hides even a roster that has members.
MembersContent membersContent(const RosterState& roster, bool allowsFixtureContent) {
    if (!roster.attached)
        return allowsFixtureContent ? MembersContent::local : MembersContent::noRoster;
    if (roster.loading && roster.empty)
        return MembersContent::loading;
    if (roster.failed)
        return MembersContent::failed;
    return roster.empty ? MembersContent::empty : MembersContent::roster;
}

std::string presenceWord(WorkspaceMember::Presence presence) {
    if (presence == WorkspaceMember::Presence::online)
        return "Active";
    // The other words come from the enumerator's own name with its first ASCII letter raised, as
    // "away" would become "Away"; renaming an enumerator therefore changes what the user reads.
    std::string word(enumName(presence));
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

TruthStateNotice rosterFailedNotice(std::string message) {
    TruthStateNotice notice;
    notice.kind = TruthStateKind::failed;
    notice.title = "Member roster unavailable";
    notice.message = std::move(message);
    return notice;
}

TruthStateNotice rosterEmptyNotice() {
    TruthStateNotice notice;
    notice.kind = TruthStateKind::empty;
    notice.title = "No members to show";
    notice.message = "Members appear here after the workspace roster loads.";
    return notice;
}

TruthStateNotice noRosterNotice() {
    TruthStateNotice notice;
    notice.kind = TruthStateKind::unavailable;
    notice.title = "Roster unavailable";
    notice.message =
        "This workspace isn't connected to the Velnor backend on this computer, so there's no "
        "member list to show.";
    return notice;
}

std::string_view userStateFailureText(UserStateSyncFailure failure) {
    switch (failure) {
        case UserStateSyncFailure::localPersistence:
            return "Changes couldn't be saved on this computer";
        case UserStateSyncFailure::remoteRead:
            return "Synced settings couldn't be read";
        case UserStateSyncFailure::authentication:
            return "Sign in again to sync";
        case UserStateSyncFailure::payloadTooLarge:
            return "Settings are too large to sync";
        case UserStateSyncFailure::transport:
            return "Can't reach Velnor";
        case UserStateSyncFailure::conflict:
            return "Another device changed the same settings";
    }
    // Reached only by a value outside the cases above, which reads like a transport failure.
    return "Can't reach Velnor";
}

std::vector<SyncRow> syncRows(const SyncReport& userState, const SyncReport& channels,
                              const std::function<std::string(Timestamp)>& formatTime) {
    std::vector<SyncRow> rows;
    const auto add = [&](std::string id, std::string title, const SyncReport& report) {
        // A loop that has not reported gets no row, so the result holds one or two rows, settings
        // before channels.
        if (!report.hasReported())
            return;
        SyncRow row{std::move(id), std::move(title), {}, report.failure.has_value()};
        if (report.failure) {
            // A failure outranks an earlier success, which is then added in brackets: "Failing:
            // timeout (last synced 10:42)".
            row.value = "Failing: " + *report.failure;
            if (report.lastSucceededAt)
                row.value += " (last synced " + formatTime(*report.lastSucceededAt) + ")";
        } else {
            // Without a failure the success time is read unchecked, so hasReported() must imply
            // that one of the two is set.
            row.value = "Synced " + formatTime(*report.lastSucceededAt);
        }
        rows.push_back(std::move(row));
    };
    add("userState", "Settings sync", userState);
    add("channels", "Channel sync", channels);
    // Before any loop reports (a workspace without a backend never has one) the pane says so,
    // rather than showing an empty card or claiming a connection.
    if (rows.empty())
        rows.push_back({"sync", "Sync", std::string(kNoSyncReported), false});
    return rows;
}

std::string_view killSwitchWord(bool engaged) {
    return engaged ? "closed" : "open";
}

std::string heartbeatText(const std::optional<Timestamp>& heartbeat,
                          const std::function<std::string(Timestamp)>& formatTime) {
    // The formatter is called only when there is a heartbeat.
    return heartbeat ? formatTime(*heartbeat) : std::string("never");
}

const std::vector<AdapterStatus>& uncheckedAdapters() {
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const std::vector<AdapterStatus> adapters{
        {"Codex", std::string(kAdapterNotChecked)},
        {"Claude Code", std::string(kAdapterNotChecked)},
        {"Hermes", std::string(kAdapterNotChecked)},
    };
    return adapters;
}

std::string activityDetail(const LocalCodingActivityItem& item) {
    return item.adapter + std::string(kDot) + item.resourceLabel + std::string(kDot) +
           item.lastPhase;
}

}  // namespace velnor::settings
