#include "core/stores/settings/settings_panes.h"

#include "core/foundation/enum_names.h"

namespace velnor::settings {

namespace {

constexpr std::string_view kDot = " \u00B7 ";

}  // namespace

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

std::string memberCountText(std::int64_t count) {
    return std::to_string(count) + " members";
}

std::string_view killSwitchWord(bool engaged) {
    return engaged ? "closed" : "open";
}

std::string heartbeatText(const std::optional<Timestamp>& heartbeat,
                          const std::function<std::string(Timestamp)>& formatTime) {
    return heartbeat ? formatTime(*heartbeat) : std::string("never");
}

const std::vector<AdapterStatus>& adapterStatuses() {
    static const std::vector<AdapterStatus> adapters{
        {"Codex", "0.144.1", "probe"},
        {"Claude Code", "2.1.223", "disabled"},
        {"Hermes", "unavailable", "disabled_unverified"},
    };
    return adapters;
}

std::string activityDetail(const LocalCodingActivityItem& item) {
    return item.adapter + std::string(kDot) + item.resourceLabel + std::string(kDot) +
           item.lastPhase;
}

}  // namespace velnor::settings
