/*
 * Turns the people store's roster and pending invitations into one flat list of page rows and
 * passes the page's actions back to that store. Changes arrive through two bridges: the outer one
 * swaps the people store, the inner one rebuilds the member part, the invitation part or both,
 * after which applyRows joins them into the row model that both cards filter. Actions on a row
 * find their member or invitation again by the row's key. Suspending, removing, resending and
 * revoking first store a confirmation; a role change goes straight to the store.
 */
#include "workspace/viewmodels/people/people_access_view_model.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <tuple>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using K = PeopleAccessViewModel::RowKind;
using Tone = PeopleAccessViewModel::BadgeTone;
using C = PeopleAccessViewModel::Confirmation;
using A = PeopleAccessAspect;

// The role filter's words are plurals; "All roles" is no filter (and the unknown role).
constexpr std::array kFilterRoles{WorkspaceRole::owner, WorkspaceRole::admin, WorkspaceRole::member,
                                  WorkspaceRole::guest};

QString filterWord(std::optional<WorkspaceRole> role) {
    // An absent filter is folded into unknown, so one switch serves both cases.
    switch (role.value_or(WorkspaceRole::unknown)) {
        case WorkspaceRole::owner:
            return QObject::tr("Owners");
        case WorkspaceRole::admin:
            return QObject::tr("Admins");
        case WorkspaceRole::member:
            return QObject::tr("Members");
        case WorkspaceRole::guest:
            return QObject::tr("Guests");
        case WorkspaceRole::unknown:
            break;
    }
    return QObject::tr("All roles");
}

// The roster's role titles and pill symbols, shown as they stand.
struct RosterRole {
    // Both pointers refer to string literals, which live as long as the program, so the struct can
    // be returned and copied freely.
    const char* title;
    const char* symbol;
};
RosterRole rosterRole(WorkspaceRole role) {
    switch (role) {
        case WorkspaceRole::owner:
            return {"Owner", "crown"};
        case WorkspaceRole::admin:
            return {"Admin", "checkmark.shield"};
        case WorkspaceRole::member:
            return {"Member", "person"};
        case WorkspaceRole::guest:
            return {"Guest", "person.badge.clock"};
        case WorkspaceRole::unknown:
            break;
    }
    return {"Unknown", "person"};
}

// The invitation summary's role words.
QString invitationRoleWord(WorkspaceRole role) {
    // In the summary the word stands among other phrases, so unknown is spelled out instead of
    // taking the roster's bare "Unknown".
    if (role == WorkspaceRole::unknown)
        return QStringLiteral("Unknown role");
    return QString::fromLatin1(rosterRole(role).title);
}

struct Badge {
    const char* symbol;
    const char* label;
    Tone tone;
};
Badge badge(DeliveryStatus status) {
    switch (status) {
        case DeliveryStatus::queued:
            return {"clock", "Queued", Tone::Neutral};
        case DeliveryStatus::processing:
            return {"clock", "Sending", Tone::Neutral};
        case DeliveryStatus::submitted:
            return {"paperplane", "Sent", Tone::Neutral};
        case DeliveryStatus::delivered:
            return {"checkmark.circle", "Delivered", Tone::Success};
        // Bounced, complained and permanently failed deliveries share one badge. A retryable
        // failure stays neutral below, because the delivery is still being tried.
        case DeliveryStatus::bounced:
        case DeliveryStatus::complained:
        case DeliveryStatus::failedPermanent:
            return {"exclamationmark.circle", "Delivery unavailable", Tone::Failure};
        case DeliveryStatus::failedRetryable:
            return {"arrow.clockwise", "Retrying", Tone::Neutral};
        case DeliveryStatus::unknown:
            break;
    }
    return {"exclamationmark.circle", "Status unavailable", Tone::Neutral};
}

// The prefix keeps member and invitation ids apart in the shared list: an id of 7 gives "member:7"
// here and "invitation:7" below. memberFor and invitationFor build keys the same way to find a
// row's source.
QString keyOf(const WorkspaceRosterMember& member) {
    return QStringLiteral("member:") + toQString(member.userID.description());
}
QString keyOf(const WorkspaceInvitation& invitation) {
    return QStringLiteral("invitation:") + toQString(invitation.id.description());
}

// Section rows have fixed keys, so a header or an empty line keeps its identity across rebuilds
// while its count or text changes.
PeoplePageRow sectionRow(const char* id, K kind, PeopleSectionRow section = {}) {
    return {QString::fromLatin1(id), static_cast<int>(kind), std::move(section)};
}

template <typename Part, typename T>
RoleTable<PeoplePageRow>::Role partRole(const char* name, T Part::*field) {
    // The getter looks for its own part in the row's variant. Asking a member row for "recipient"
    // finds no PeopleInvitationRow and gives an invalid QVariant, so one table can serve rows of
    // different kinds.
    return {name, [field](const PeoplePageRow& row) {
                const auto* part = std::get_if<Part>(&row.part);
                return part ? QVariant::fromValue(part->*field) : QVariant();
            }};
}

// One section's card: the page rows of the given kinds, in the page's order.
class CardRows final : public QSortFilterProxyModel {
  public:
    // The kinds are copied into a vector because the array behind an initializer list does not
    // outlive the call. The source rows are not owned by the proxy and have to outlive it.
    CardRows(QAbstractItemModel& rows, std::initializer_list<K> kinds) : kinds_(kinds) {
        setSourceModel(&rows);
        // Rows are tested again when the source reports a change, so a card follows applyRows
        // without any call of its own.
        setDynamicSortFilter(true);
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const int kind =
            sourceModel()->data(sourceModel()->index(row, 0, parent), kindRole()).toInt();
        return std::find(kinds_.begin(), kinds_.end(), static_cast<K>(kind)) != kinds_.end();
    }

  private:
    // The role's number comes from the model's own table, so it is looked up by name. The name has
    // to match the "kind" entry of kPeoplePageRoles, or the filter would read another role.
    int kindRole() const { return sourceModel()->roleNames().key("kind"); }

    std::vector<K> kinds_;
};

}  // namespace

// One table covers the three row parts, so names must be unique across them; that is why the two
// fields called last appear as memberLast and invitationLast.
const RoleTable<PeoplePageRow> kPeoplePageRoles{
    {"rowKey", &PeoplePageRow::id},
    {"kind", &PeoplePageRow::kind},
    partRole("sectionTitle", &PeopleSectionRow::title),
    partRole("sectionSubtitle", &PeopleSectionRow::subtitle),
    partRole("sectionCount", &PeopleSectionRow::count),
    partRole("sectionText", &PeopleSectionRow::text),
    partRole("sectionLoading", &PeopleSectionRow::loading),
    partRole("name", &PeopleMemberRow::name),
    partRole("emailLine", &PeopleMemberRow::emailLine),
    partRole("roleTitle", &PeopleMemberRow::roleTitle),
    partRole("roleSymbol", &PeopleMemberRow::roleSymbol),
    partRole("accessLabel", &PeopleMemberRow::accessLabel),
    partRole("memberAccessibleName", &PeopleMemberRow::accessibleName),
    partRole("roleMenu", &PeopleMemberRow::roleMenu),
    partRole("roleAccessibleName", &PeopleMemberRow::roleAccessibleName),
    partRole("roleHelp", &PeopleMemberRow::roleHelp),
    partRole("roleChoices", &PeopleMemberRow::roleChoices),
    partRole("checkedRole", &PeopleMemberRow::checkedRole),
    partRole("hasMenu", &PeopleMemberRow::hasMenu),
    partRole("canSuspend", &PeopleMemberRow::canSuspend),
    partRole("canRemove", &PeopleMemberRow::canRemove),
    partRole("menuAccessibleName", &PeopleMemberRow::menuAccessibleName),
    partRole("lockReason", &PeopleMemberRow::lockReason),
    partRole("memberLast", &PeopleMemberRow::last),
    partRole("recipient", &PeopleInvitationRow::recipient),
    partRole("summary", &PeopleInvitationRow::summary),
    partRole("cooldown", &PeopleInvitationRow::cooldown),
    partRole("badgeLabel", &PeopleInvitationRow::badgeLabel),
    partRole("badgeSymbol", &PeopleInvitationRow::badgeSymbol),
    partRole("badgeTone", &PeopleInvitationRow::badgeTone),
    partRole("badgeAccessibleName", &PeopleInvitationRow::badgeAccessibleName),
    partRole("canResend", &PeopleInvitationRow::canResend),
    partRole("canRevoke", &PeopleInvitationRow::canRevoke),
    partRole("resendAccessibleName", &PeopleInvitationRow::resendAccessibleName),
    partRole("revokeAccessibleName", &PeopleInvitationRow::revokeAccessibleName),
    partRole("invitationLast", &PeopleInvitationRow::last),
};

// The two cards filter the same rows and leave out both header kinds. What the headers hold is
// read through memberCount, showsInvitations and invitationCount.
PeopleAccessViewModel::PeopleAccessViewModel(Dependencies d, QObject* parent)
    : QObject(parent),
      store_(std::move(d.store)),
      executor_(d.executor),
      clock_(d.clock),
      memberCard_(std::make_unique<CardRows>(
          rows_, std::initializer_list<K>{K::Member, K::MembersEmpty, K::MembersMore})),
      invitationCard_(std::make_unique<CardRows>(
          rows_, std::initializer_list<K>{K::Invitation, K::InvitationsEmpty, K::InvitationsMore})) {
    using WK = WorkspaceStoreAspect::Kind;
    bridge_.on(WorkspaceStoreAspect::of(WK::people), [this] {
        // Attaching again would drop an open confirmation and the cooldown timer's mark, so it
        // happens only when the store object really is another one.
        if (store_->peopleAccess() != people_)
            attachPeople();
    });

    // Only the member part is built anew; applyRows joins it with the invitation part as it was
    // last built.
    peopleBridge_.on(A::members, [this] {
        rebuildMembers();
        applyRows();
    });
    peopleBridge_.on(A::invitations, [this] {
        rebuildInvitations();
        applyRows();
    });
    // These aspects reach both parts: they bear on what a row lets the user do and on the text of
    // the empty lines.
    for (const auto aspect : {A::capabilities, A::pending, A::loading}) {
        peopleBridge_.on(aspect, [this] {
            rebuildMembers();
            rebuildInvitations();
            applyRows();
            emit controlsChanged();
        });
    }
    peopleBridge_.on(A::errors, [this] {
        rebuildMembers();  // a load error shows in the empty roster
        applyRows();
        emit noticeChanged();
    });
    peopleBridge_.on(A::filter, [this] {
        // The roster's empty line follows the filter; with members listed nothing moves.
        if (people_ && people_->members().empty()) {
            rebuildMembers();
            applyRows();
        }
        // Sent even when no row was rebuilt, because the search text or the filter's label has
        // changed.
        emit controlsChanged();
    });

    // The handlers are in place before the bridge attaches, and the first fill is made by hand
    // below because the store may have had its people store for some time.
    bridge_.attach(*store_);
    attachPeople();
}

PeopleAccessViewModel::~PeopleAccessViewModel() = default;

void PeopleAccessViewModel::attachPeople() {
    // The bridge leaves the old store before people_ is pointed elsewhere.
    peopleBridge_.detach();
    people_ = store_->peopleAccess();
    // A cooldown callback still waiting for the old store compares its time with this field, finds
    // it empty and returns.
    cooldownEnd_.reset();
    // A question about a member or invitation of the old store must not be confirmed against the
    // new one.
    if (confirming()) {
        confirmation_ = {};
        emit confirmationChanged();
    }
    if (people_)
        peopleBridge_.attach(*people_);
    // Without a people store both rebuilds leave their part empty, so the page ends up with no
    // rows.
    rebuildMembers();
    rebuildInvitations();
    applyRows();
    emit availabilityChanged();
    emit controlsChanged();
    emit noticeChanged();
}

// Picks the member rows out of the applied list, skipping headers and invitations. The result is a
// copy and stays valid when the rows change.
std::vector<PeopleMemberRow> PeopleAccessViewModel::memberRows() const {
    std::vector<PeopleMemberRow> out;
    for (const auto& row : rows_.rows())
        if (const auto* member = row.member())
            out.push_back(*member);
    return out;
}

std::vector<PeopleInvitationRow> PeopleAccessViewModel::invitationRows() const {
    std::vector<PeopleInvitationRow> out;
    for (const auto& row : rows_.rows())
        if (const auto* invitation = row.invitation())
            out.push_back(*invitation);
    return out;
}

// Needs people_ to be set; rebuildMembers checks that before it asks for rows.
PeopleMemberRow PeopleAccessViewModel::memberRow(const WorkspaceRosterMember& member,
                                                 bool last) const {
    const auto role = rosterRole(member.role);
    const QString name = toQString(member.displayName);
    const QString title = QString::fromLatin1(role.title);
    const QString access = toQString(member.accessLabel());
    // The reason is used in two places: as help on a role that has no menu, and as the lock reason
    // when the member has no actions at all.
    const auto reason = people_->disabledReason(member);
    PeopleMemberRow row{
        .name = name,
        .emailLine = member.email ? toQString(*member.email) : tr("Email hidden for your role"),
        .roleTitle = title,
        .roleSymbol = QString::fromLatin1(role.symbol),
        .accessLabel = access,
        .accessibleName = name + QStringLiteral(", ") + title + QStringLiteral(", ") + access,
        .last = last,
    };
    const bool changesRole = people_->canChangeRole(member);
    // The roles are asked for only when this member's role may change. A permitted change with
    // nothing to assign gives no role menu either.
    const auto assignable =
        changesRole ? people_->assignableRoles(member) : std::vector<WorkspaceRole>{};
    row.roleMenu = !assignable.empty();
    if (row.roleMenu) {
        row.roleAccessibleName = tr("Role for %1, currently %2").arg(name, title);
        // The position in roleChoices is the position in assignableRoles, which chooseRole relies
        // on. For a Member offered Admin, Member and Guest the checked index is 1; if the current
        // role is not on offer, checkedRole keeps its default.
        for (std::size_t i = 0; i < assignable.size(); ++i) {
            row.roleChoices.push_back(QString::fromLatin1(rosterRole(assignable[i]).title));
            if (assignable[i] == member.role)
                row.checkedRole = static_cast<int>(i);
        }
    } else {
        row.roleAccessibleName = tr("Role %1").arg(title);
        row.roleHelp = reason ? toQString(*reason) : QString();
    }
    row.canSuspend = people_->canSuspend(member);
    row.canRemove = people_->canRemove(member);
    // One permitted action is enough for the menu. The lock reason appears only when all three are
    // refused and the store gives a reason.
    row.hasMenu = changesRole || row.canRemove || row.canSuspend;
    if (row.hasMenu)
        row.menuAccessibleName = tr("More actions for %1").arg(name);
    else if (reason)
        row.lockReason = toQString(*reason);
    return row;
}

QString PeopleAccessViewModel::summary(const WorkspaceInvitation& invitation, Timestamp now) const {
    // The role is present in every summary; the other parts join only when their data exists. An
    // invitation with an inviter but no delivery phrase or expiry reads "Member · invited by Ana".
    QStringList parts{invitationRoleWord(invitation.role)};
    if (invitation.inviter.displayName)
        parts.push_back(tr("invited by %1").arg(toQString(*invitation.inviter.displayName)));
    const auto phrase = invitation.deliveryPhrase();
    if (!phrase.verb.empty()) {
        QString part = toQString(phrase.verb);
        // A phrase without a time leaves its verb standing alone.
        if (phrase.at)
            part += QLatin1Char(' ') + toQString(relativeTime_.format(*phrase.at, now));
        parts.push_back(part);
    }
    if (invitation.expiresAt)
        parts.push_back(
            tr("expires %1").arg(toQString(text::abbreviatedDate(*invitation.expiresAt))));
    return parts.join(QStringLiteral(" \u00b7 "));
}

// The time is passed in so that all rows of one rebuild are measured against the same moment.
PeopleInvitationRow PeopleAccessViewModel::invitationRow(const WorkspaceInvitation& invitation,
                                                         Timestamp now, bool last) const {
    // The badge's label is used twice, on the badge itself and in its accessible name, so the two
    // cannot drift apart.
    const auto look = badge(invitation.deliveryStatus);
    const QString masked = toQString(invitation.recipientEmailMasked);
    const auto cooldown = people_->resendCooldownMessage(invitation);
    return {
        .recipient = toQString(invitation.displayEmail()),
        .summary = summary(invitation, now),
        .cooldown = cooldown ? toQString(*cooldown) : QString(),
        .badgeLabel = QString::fromLatin1(look.label),
        .badgeSymbol = QString::fromLatin1(look.symbol),
        .badgeTone = static_cast<int>(look.tone),
        .badgeAccessibleName = tr("Delivery status: %1").arg(QString::fromLatin1(look.label)),
        .canResend = people_->canResend(invitation),
        .canRevoke = people_->canRevoke(invitation),
        // Always the masked address, also when the full one is on screen.
        .resendAccessibleName = tr("Resend invitation to %1").arg(masked),
        .revokeAccessibleName = tr("Revoke invitation to %1").arg(masked),
        .last = last,
    };
}

// Fills memberPart_ only; nothing reaches the views until applyRows runs.
void PeopleAccessViewModel::rebuildMembers() {
    memberPart_.clear();
    if (!people_)
        return;
    const auto& members = people_->members();
    // Room for up to three extra rows: the header, the empty line and the "load more" row.
    memberPart_.reserve(members.size() + 3);
    // A count of -1 means no number to show. memberCount gives the same value when there is no
    // header, so a reader needs a single test for both.
    memberPart_.push_back(
        sectionRow("members-header", K::MembersHeader,
                   {.title = tr("Members"),
                    .count = members.empty() ? -1 : static_cast<int>(members.size())}));
    // The last flag is set where i + 1 equals the size: with three members, at index 2.
    for (std::size_t i = 0; i < members.size(); ++i)
        memberPart_.push_back(
            {keyOf(members[i]), static_cast<int>(K::Member),
             memberRow(members[i], i + 1 == members.size())});
    if (members.empty()) {
        PeopleSectionRow empty;
        const auto filter = people_->filter();
        // The order of these cases decides what an empty roster says. Loading comes before an
        // error, so a new attempt is not covered by the old failure, and an error comes before the
        // filter texts, which would wrongly suggest that the search had finished.
        if (people_->isLoadingMembers()) {
            empty.loading = true;
            empty.text = tr("Loading people…");
        } else if (const auto& error = people_->loadError()) {
            empty.text = toQString(error->neutralMessage());
        } else if (!filter.query && !filter.role) {
            empty.text = tr("No members to show.");
        } else {
            empty.text = tr("No one matches that search.");
        }
        memberPart_.push_back(sectionRow("members-empty", K::MembersEmpty, std::move(empty)));
    }
    // Independent of the empty line: both rows appear when nothing is listed yet but the store has
    // more to load.
    if (people_->hasMoreMembers())
        memberPart_.push_back(
            sectionRow("members-more", K::MembersMore, {.text = tr("Load more people")}));
}

void PeopleAccessViewModel::rebuildInvitations() {
    invitationPart_.clear();
    // The section can be absent even with a people store. Clearing the cooldown mark here makes a
    // callback that is still waiting do nothing when it comes.
    if (!people_ || !people_->showsInvitationsSection()) {
        cooldownEnd_.reset();
        return;
    }
    const auto pending = people_->pendingInvitations();
    // A single reading of the clock serves every row of this rebuild.
    const auto now = clock_.now();
    invitationPart_.reserve(pending.size() + 3);
    invitationPart_.push_back(
        sectionRow("invitations-header", K::InvitationsHeader,
                   {.title = tr("Pending invitations"),
                    .subtitle = tr("Invitations expire after seven days."),
                    .count = pending.empty() ? -1 : static_cast<int>(pending.size())}));
    for (std::size_t i = 0; i < pending.size(); ++i)
        invitationPart_.push_back({keyOf(pending[i]), static_cast<int>(K::Invitation),
                                   invitationRow(pending[i], now, i + 1 == pending.size())});
    if (pending.empty()) {
        // Read once, so the text and the loading flag of the row agree.
        const bool loading = people_->isLoadingInvitations();
        invitationPart_.push_back(sectionRow(
            "invitations-empty", K::InvitationsEmpty,
            {.text = loading ? tr("Loading invitations…") : tr("No pending invitations."),
             .loading = loading}));
    }
    if (people_->hasMoreInvitations())
        invitationPart_.push_back(sectionRow("invitations-more", K::InvitationsMore,
                                             {.text = tr("Load more invitations")}));
    // Each rebuild may bring new resend times, so the timer is reconsidered every time the section
    // is built.
    scheduleCooldownEnd();
}

void PeopleAccessViewModel::scheduleCooldownEnd() {
    // A Resend button on cooldown turns on when its time comes, not when something else redraws.
    const auto now = clock_.now();
    // Only times still ahead count. At second 100, with resend times at 90, 130 and 160, the
    // earliest is 130.
    std::optional<Timestamp> earliest;
    for (const auto& invitation : people_->pendingInvitations()) {
        if (invitation.resendAvailableAt && *invitation.resendAvailableAt > now &&
            (!earliest || *invitation.resendAvailableAt < *earliest))
            earliest = invitation.resendAvailableAt;
    }
    // A timer already set for an earlier or equal time is enough, because its callback rebuilds
    // the section and comes back here for the next one. With one set for 120 and an earliest of
    // 130 nothing is added; with one set for 160 a new timer is posted for 130.
    if (!earliest || (cooldownEnd_ && *cooldownEnd_ <= *earliest && *cooldownEnd_ > now))
        return;
    cooldownEnd_ = earliest;
    // The cast cuts off fractions of a millisecond, so the callback can come slightly early. The
    // rebuild then finds the time still ahead and posts another timer.
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(*earliest - now);
    executor_.postAfter(delay, [this, alive = std::weak_ptr<int>(lifetime_), at = *earliest] {
        // The first test covers a model that has been destroyed. The second covers a timer that
        // was replaced: after 160 gave way to 130, the callback for 160 no longer matches and
        // returns.
        if (!alive.lock() || cooldownEnd_ != at)
            return;
        // Emptied before the rebuild; if the callback came early, the old mark would look like a
        // timer still waiting and no new one would be posted.
        cooldownEnd_.reset();
        if (!people_)
            return;
        rebuildInvitations();
        applyRows();
    });
}

void PeopleAccessViewModel::applyRows() {
    // The header figures are taken as values before the rows change and compared afterwards, so
    // sectionsChanged goes out only when a count or the section's presence differs.
    const auto heads = std::tuple(memberCount(), showsInvitations(), invitationCount());
    std::vector<PeoplePageRow> next;
    next.reserve(memberPart_.size() + invitationPart_.size());
    // Members come before invitations, and this order is the page's order. The parts are copied,
    // not moved, because the next change may rebuild just one of them and reuse the other.
    next.insert(next.end(), memberPart_.begin(), memberPart_.end());
    next.insert(next.end(), invitationPart_.begin(), invitationPart_.end());
    rows_.apply(std::move(next));
    if (heads != std::tuple(memberCount(), showsInvitations(), invitationCount()))
        emit sectionsChanged();
}

// Searches the applied rows rather than the two parts, so the figures match what the views show
// even between a rebuild and applyRows. The pointer is good only until the rows change.
const PeopleSectionRow* PeopleAccessViewModel::sectionHeader(RowKind kind) const {
    for (const auto& row : rows_.rows())
        if (row.kind == static_cast<int>(kind))
            return row.section();
    return nullptr;
}

// Gives -1 both without a people store and with an empty roster, never 0.
int PeopleAccessViewModel::memberCount() const {
    const auto* header = sectionHeader(K::MembersHeader);
    return header ? header->count : -1;
}

bool PeopleAccessViewModel::showsInvitations() const {
    return sectionHeader(K::InvitationsHeader) != nullptr;
}

int PeopleAccessViewModel::invitationCount() const {
    const auto* header = sectionHeader(K::InvitationsHeader);
    return header ? header->count : -1;
}

QString PeopleAccessViewModel::searchText() const {
    return people_ ? toQString(people_->searchText()) : QString();
}

QString PeopleAccessViewModel::roleFilterLabel() const {
    return filterWord(people_ ? people_->roleFilter() : std::nullopt);
}

QString PeopleAccessViewModel::roleFilterAccessibleName() const {
    return tr("Filter by role, currently %1").arg(roleFilterLabel());
}

QStringList PeopleAccessViewModel::roleFilterChoices() {
    // "All roles" takes index 0 and the roles follow in the order of kFilterRoles.
    // chooseRoleFilter depends on this layout.
    QStringList choices{filterWord(std::nullopt)};
    for (const auto role : kFilterRoles)
        choices.push_back(filterWord(role));
    return choices;
}

bool PeopleAccessViewModel::canInvite() const {
    return people_ && people_->capabilities().canInvite;
}

QString PeopleAccessViewModel::inviteHelp() const {
    // The refusal text also shows while there is no people store, because canInvite is false then.
    return canInvite() ? tr("Invite teammates by email")
                       : tr("Only workspace owners and admins can invite people");
}

QString PeopleAccessViewModel::notice() const {
    if (!people_ || !people_->actionError())
        return {};
    return toQString(people_->actionError()->neutralMessage());
}

void PeopleAccessViewModel::appeared() {
    if (people_)
        people_->refresh();
}

void PeopleAccessViewModel::setSearchText(const QString& text) {
    if (people_)
        people_->setSearchText(text.toStdString());
}

// The result says whether there was a search to clear, so the caller can give the key another use
// when it is false.
bool PeopleAccessViewModel::escapeSearch() {
    if (!people_ || people_->searchText().empty())
        return false;
    people_->setSearchText({});
    return true;
}

void PeopleAccessViewModel::chooseRoleFilter(int index) {
    // The upper bound is inclusive because index 0 is taken by "All roles": with four roles the
    // valid indices run from 0 to 4.
    if (!people_ || index < 0 || index > static_cast<int>(kFilterRoles.size()))
        return;
    // Index 3 picks entry 2 of kFilterRoles, the member role.
    people_->setRoleFilter(index == 0
                               ? std::nullopt
                               : std::optional(kFilterRoles[static_cast<std::size_t>(index - 1)]));
}

void PeopleAccessViewModel::invite() {
    // Only the presentation flag is set here. InviteWindowViewModel follows that flag and makes
    // the composer.
    if (canInvite())
        store_->setInvitePresented(true);
}

void PeopleAccessViewModel::dismissNotice() {
    if (people_)
        people_->dismissActionError();
}

void PeopleAccessViewModel::loadMoreMembers() {
    if (people_)
        people_->loadMoreMembers();
}

void PeopleAccessViewModel::loadMoreInvitations() {
    if (people_)
        people_->loadMoreInvitations();
}

// Compares the key with the members the store holds now, so a row that has since gone gives null.
// The pointer leads into the store's own list and must not be kept across a change of it.
const WorkspaceRosterMember* PeopleAccessViewModel::memberFor(const QString& rowKey) const {
    if (!people_)
        return nullptr;
    const auto& members = people_->members();
    const auto it = std::find_if(members.begin(), members.end(),
                                 [&](const auto& member) { return keyOf(member) == rowKey; });
    return it == members.end() ? nullptr : &*it;
}

const WorkspaceInvitation* PeopleAccessViewModel::invitationFor(const QString& rowKey) const {
    if (!people_)
        return nullptr;
    // Searches invitations(), not the pending ones the page lists; askResend and askRevoke then
    // ask the store whether the action is still permitted.
    const auto& invitations = people_->invitations();
    const auto it =
        std::find_if(invitations.begin(), invitations.end(),
                     [&](const auto& invitation) { return keyOf(invitation) == rowKey; });
    return it == invitations.end() ? nullptr : &*it;
}

void PeopleAccessViewModel::chooseRole(const QString& rowKey, int choice) {
    const auto* member = memberFor(rowKey);
    // A member found means people_ is set, since memberFor returns null without it. The ask
    // functions below rely on the same.
    if (!member || choice < 0)
        return;
    // The index came from a menu built earlier, so it is checked against the roles that can be
    // assigned now.
    const auto roles = people_->assignableRoles(*member);
    if (choice >= static_cast<int>(roles.size()))
        return;
    const auto role = roles[static_cast<std::size_t>(choice)];
    // The current role is already theirs: a versioned change would only bump the version.
    if (role == member->role)
        return;
    people_->changeRole(*member, role);
}

void PeopleAccessViewModel::askSuspend(const QString& rowKey) {
    const auto* member = memberFor(rowKey);
    // The permission is asked again at the press, because the row may show an older state.
    if (!member || !people_->canSuspend(*member))
        return;
    // The member is copied, not pointed to, so the question survives a refresh of the roster. A
    // question already open is replaced.
    confirmation_ = {C::Suspend, *member, std::nullopt};
    emit confirmationChanged();
}

void PeopleAccessViewModel::askRemove(const QString& rowKey) {
    const auto* member = memberFor(rowKey);
    if (!member || !people_->canRemove(*member))
        return;
    confirmation_ = {C::Remove, *member, std::nullopt};
    emit confirmationChanged();
}

void PeopleAccessViewModel::askResend(const QString& rowKey) {
    const auto* invitation = invitationFor(rowKey);
    if (!invitation || !people_->canResend(*invitation))
        return;
    // An invitation question fills the last slot and leaves the member empty, the reverse of
    // suspend and remove. The kind therefore tells which slot may be read, and confirm and
    // confirmationTitle dereference it on that promise.
    confirmation_ = {C::Resend, std::nullopt, *invitation};
    emit confirmationChanged();
}

void PeopleAccessViewModel::askRevoke(const QString& rowKey) {
    const auto* invitation = invitationFor(rowKey);
    if (!invitation || !people_->canRevoke(*invitation))
        return;
    confirmation_ = {C::Revoke, std::nullopt, *invitation};
    emit confirmationChanged();
}

void PeopleAccessViewModel::confirm() {
    // Taken first: the store's answer may come back synchronously and re-enter this model.
    const Pending pending = std::exchange(confirmation_, {});
    // A second press finds the question already taken and stops here, so an action is not sent
    // twice.
    if (pending.kind == C::None)
        return;
    // Announced before the store is called, so the question is gone by the time an answer arrives.
    // Handlers run during the signal, which is why people_ is tested after it.
    emit confirmationChanged();
    if (!people_)
        return;
    // The copy taken when the button was pressed: its version is the expected one.
    switch (pending.kind) {
        case C::Suspend:
            people_->suspend(*pending.member);
            break;
        case C::Remove:
            people_->remove(*pending.member);
            break;
        case C::Resend:
            people_->resend(*pending.invitation);
            break;
        case C::Revoke:
            people_->revoke(*pending.invitation);
            break;
        case C::None:
            break;
    }
}

void PeopleAccessViewModel::cancelConfirmation() {
    // Without an open question there is nothing to announce, so no signal is sent.
    if (!confirming())
        return;
    confirmation_ = {};
    emit confirmationChanged();
}

QString PeopleAccessViewModel::confirmationTitle() const {
    switch (confirmation_.kind) {
        case C::Suspend:
            // The name comes from the stored copy, so the question keeps its wording even if the
            // roster changes while it is open.
            return tr("Suspend %1's access?").arg(toQString(confirmation_.member->displayName));
        case C::Remove:
            return tr("Remove %1 from this workspace?")
                .arg(toQString(confirmation_.member->displayName));
        case C::Resend:
            return tr("Resend this invitation?");
        case C::Revoke:
            return tr("Revoke this invitation?");
        case C::None:
            break;
    }
    return {};
}

QString PeopleAccessViewModel::confirmationMessage() const {
    switch (confirmation_.kind) {
        case C::Suspend:
            return tr(
                "They can't open this workspace until their access is restored. "
                "Workspace content stays.");
        case C::Remove:
            return tr("They lose access immediately. Workspace content stays.");
        case C::Resend:
            return tr("A new invitation email is sent and every earlier link stops working.");
        case C::Revoke:
            return tr(
                "The link stops working immediately and the invitation can't be "
                "accepted.");
        case C::None:
            break;
    }
    return {};
}

QString PeopleAccessViewModel::confirmationAction() const {
    switch (confirmation_.kind) {
        case C::Suspend:
            return tr("Suspend");
        case C::Remove:
            return tr("Remove");
        case C::Resend:
            return tr("Resend");
        case C::Revoke:
            return tr("Revoke");
        case C::None:
            break;
    }
    return {};
}

// Written as exclusions: suspend, remove and revoke count as destructive, and so would a kind
// added later until it is named here.
bool PeopleAccessViewModel::confirmationDestructive() const {
    return confirmation_.kind != C::Resend && confirmation_.kind != C::None;
}

}  // namespace velnor
