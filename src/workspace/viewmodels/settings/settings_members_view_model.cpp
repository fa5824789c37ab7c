#include "workspace/viewmodels/settings/settings_members_view_model.h"

#include "core/foundation/enum_names.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;

SettingsMembersViewModel::Content toContent(settings::MembersContent content) {
    using C = SettingsMembersViewModel::Content;
    switch (content) {
        case settings::MembersContent::loading:
            return C::Loading;
        case settings::MembersContent::failed:
            return C::Failed;
        case settings::MembersContent::empty:
            return C::Empty;
        case settings::MembersContent::roster:
            return C::Roster;
        case settings::MembersContent::noRoster:
            return C::NoRoster;
        case settings::MembersContent::local:
            return C::Local;
    }
    return C::NoRoster;
}

}  // namespace

SettingsMembersViewModel::SettingsMembersViewModel(std::shared_ptr<WorkspaceSettingsStore> store,
                                                   QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    bridge_.on(WorkspaceStoreAspect::of(K::people), [this] {
        if (active_) {
            followRoster();
            refresh();
        }
    });
    bridge_.on(WorkspaceStoreAspect::of(K::members), [this] {
        // Only the local list reads the store's members.
        if (active_ && !roster_)
            refresh();
    });
    bridge_.attach(*store_);
}

SettingsMembersViewModel::~SettingsMembersViewModel() = default;

void SettingsMembersViewModel::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    if (active_) {
        followRoster();
        refresh();
    } else {
        rosterToken_ = {};
        roster_.reset();
    }
}

void SettingsMembersViewModel::followRoster() {
    const auto& attached = store_->peopleAccess();
    if (attached == roster_)
        return;
    rosterToken_ = {};
    roster_ = attached;
    if (roster_)
        rosterToken_ = roster_->observe(
            {PeopleAccessAspect::members, PeopleAccessAspect::loading, PeopleAccessAspect::errors},
            [this] { refresh(); });
}

void SettingsMembersViewModel::refresh() {
    settings::RosterState roster;
    if (roster_) {
        roster = {.attached = true,
                  .loading = roster_->isLoadingMembers(),
                  .failed = roster_->loadError().has_value(),
                  .empty = roster_->members().empty()};
    }
    const auto content =
        toContent(settings::membersContent(roster, store_->allowsFixtureContent()));
    std::vector<SettingsMemberRow> rows;
    if (content == Content::Roster) {
        rows.reserve(roster_->members().size());
        for (const auto& member : roster_->members()) {
            SettingsMemberRow row;
            row.id = toQString(member.membershipID.description());
            row.name = toQString(member.displayName);
            row.detail = toQString(member.roleLabel());
            row.pill = toQString(member.accessLabel());
            row.avatarURL = toQString(member.avatarURL.value_or(""));
            row.avatarStyle = QStringLiteral("neutral");
            row.accessibleName =
                row.name + QStringLiteral(", ") + row.detail + QStringLiteral(", ") + row.pill;
            rows.push_back(std::move(row));
        }
    } else if (content == Content::Local) {
        for (const auto& member : store_->members()) {
            if (member.isAgent)
                continue;
            SettingsMemberRow row;
            row.id = toQString(member.id.lowercaseString());
            row.name = toQString(member.name);
            row.detail = toQString(member.role);
            row.pill = toQString(settings::presenceWord(member.presence));
            row.avatarURL = toQString(member.avatarURL.value_or(""));
            row.avatarStyle = toQString(enumName(member.avatarStyle));
            rows.push_back(std::move(row));
        }
    }
    rows_.apply(std::move(rows));
    if (content != content_ || content == Content::Failed) {
        content_ = content;
        emit contentChanged();
    }
}

QVariantMap SettingsMembersViewModel::notice() const {
    switch (content_) {
        case Content::Failed:
            return roster_ && roster_->loadError()
                       ? truthStateNoticeMap(
                             settings::rosterFailedNotice(roster_->loadError()->neutralMessage()))
                       : QVariantMap{};
        case Content::Empty:
            return truthStateNoticeMap(settings::rosterEmptyNotice());
        case Content::NoRoster:
            return truthStateNoticeMap(settings::noRosterNotice());
        default:
            return {};
    }
}

QString SettingsMembersViewModel::loadingText() const {
    return tr("Loading members\u2026");
}

}  // namespace velnor
