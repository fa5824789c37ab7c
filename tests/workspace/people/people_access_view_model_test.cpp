// The people page's decisions over the real roster store: which entries each row offers, the
// confirmations in front of destructive and mail-sending actions, the cooldown of Resend in
// virtual time, the words of the rows, and a keyed list that changes only the rows that moved.

// The stores first: their headers name things `emit`, which Qt defines away.
#include "tests/workspace/people/people_fixture.h"

#include "workspace/viewmodels/people/people_access_view_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <set>

#include "core/platform/text/date_time_format.h"

namespace velnor::testing_people {
namespace {

using K = PeopleAccessViewModel::RowKind;
using C = PeopleAccessViewModel::Confirmation;

// Runs the people page's view model over the roster store and reads back the rows it builds. A
// test first arranges members, invitations and capabilities on the fixture, then calls open(),
// which makes the page and lets its first load arrive; later changes to that data are seen after a
// refresh. Actions name their row by key and end in repository hooks, whose calls are counted by
// operation name. Virtual time moves when the test advances the executor, so cooldowns need no
// real waiting.
struct PeoplePage : PeopleFixture {
    // Empty until open(), so a test can change the fixture's data before the first load. As a
    // member of the derived struct it is destroyed before the stores and the executor it works
    // with.
    std::unique_ptr<PeopleAccessViewModel> page;

    // May be called again within a test: each call puts a new page in place of the old one and
    // loads once more, which the table tests use to start each case afresh.
    void open() {
        page = std::make_unique<PeopleAccessViewModel>(
            PeopleAccessViewModel::Dependencies{teamAccess, executor, executor.clock()});
        page->appeared();
        settle();
    }
    // Returns a pointer into the page's own list, or null when no row has that key. It should not
    // be kept across anything that changes the rows; look the row up again instead, as the tests
    // do after each action.
    const PeoplePageRow* row(const QString& key) const {
        for (const auto& r : page->pageRows())
            if (r.id == key)
                return &r;
        return nullptr;
    }
    QString memberKey(int n) const {
        return QStringLiteral("member:") + QString::fromStdString(uuidText(n));
    }
    // Invitation ids start above 5000, so invitation 1 uses uuidText(5001) and shares no id with
    // member 1.
    QString invitationKey(int n) const {
        return QStringLiteral("invitation:") + QString::fromStdString(uuidText(5000 + n));
    }
    std::vector<int> kinds() const {
        std::vector<int> out;
        for (const auto& r : page->pageRows())
            out.push_back(r.kind);
        return out;
    }
};

TEST_F(PeoplePage, WithoutARosterStoreOnlyTheUnavailableCardShows) {
    workspace->setPeopleAccess(nullptr);
    open();
    EXPECT_FALSE(page->available());
    EXPECT_TRUE(page->pageRows().empty());
    EXPECT_FALSE(page->canInvite());
    // Called although canInvite is false: the method has to refuse by itself and not rely on a
    // disabled button.
    page->invite();
    EXPECT_FALSE(teamAccess->isInvitePresented());
    EXPECT_EQ(repository->count("listMembers"), 0u);

    // A roster store attached while the page is shown replaces the card at once.
    QSignalSpy availability(page.get(), &PeopleAccessViewModel::availabilityChanged);
    // The spy was created just before this line, so its single signal belongs to the attachment
    // and not to the opening.
    workspace->setPeopleAccess(people);
    EXPECT_TRUE(page->available());
    EXPECT_EQ(availability.count(), 1);
}

TEST_F(PeoplePage, EachAppearanceReloadsAndTheSectionsFollowTheStore) {
    open();
    EXPECT_EQ(repository->count("listMembers"), 1u);
    EXPECT_EQ(kinds(), (std::vector<int>{int(K::MembersHeader), int(K::Member), int(K::Member),
                                         int(K::InvitationsHeader), int(K::Invitation)}));
    EXPECT_EQ(row("members-header")->section()->count, 2);
    EXPECT_EQ(row("invitations-header")->section()->subtitle,
              QStringLiteral("Invitations expire after seven days."));
    // The last flag is counted within the section: member 2 carries it although the invitation
    // rows follow further down.
    EXPECT_FALSE(row(memberKey(1))->member()->last);
    EXPECT_TRUE(row(memberKey(2))->member()->last);
    page->appeared();
    settle();
    EXPECT_EQ(repository->count("listMembers"), 2u);

    // Without the right to see invitations the page ends with the roster.
    capabilities.canViewInvitations = false;
    // Changing the fixture's capabilities alone does nothing to the page. The refresh brings them
    // in with the next answer, and the invitations header then goes together with its rows.
    people->refresh();
    settle();
    EXPECT_EQ(kinds().back(), int(K::Member));
    EXPECT_FALSE(page->showsInvitations());
}

TEST_F(PeoplePage, TheEmptyRosterSaysWhy) {
    members.clear();
    invitations.clear();
    open();
    // An empty roster gives the header a count of -1, not 0.
    EXPECT_EQ(row("members-header")->section()->count, -1);
    EXPECT_EQ(row("members-empty")->section()->text, QStringLiteral("No members to show."));
    EXPECT_EQ(row("invitations-empty")->section()->text, QStringLiteral("No pending invitations."));

    // Spaces are no query: the store trims them.
    page->setSearchText(QStringLiteral("   "));
    settle();
    EXPECT_EQ(row("members-empty")->section()->text, QStringLiteral("No members to show."));
    page->setSearchText(QStringLiteral("zed"));
    settle();
    EXPECT_EQ(row("members-empty")->section()->text, QStringLiteral("No one matches that search."));

    // No settle() before these checks on purpose: the loading state is set by refresh itself and
    // is gone once the answer arrives. The query "zed" is still set, so this also shows that
    // loading takes precedence over the text about no matches.
    people->refresh();
    EXPECT_TRUE(row("members-empty")->section()->loading);
    EXPECT_EQ(row("members-empty")->section()->text, QStringLiteral("Loading people…"));
    EXPECT_EQ(row("invitations-empty")->section()->text, QStringLiteral("Loading invitations…"));
    settle();

    repository->onListMembers = [](const auto&, const auto&) -> MemberPage {
        throw InviteError(InviteError::Code::offline);
    };
    // The failure also wins over the unmatched query, which has not been cleared since "zed" was
    // typed.
    people->refresh();
    settle();
    EXPECT_EQ(row("members-empty")->section()->text.toStdString(),
              InviteError(InviteError::Code::offline).neutralMessage());
}

TEST_F(PeoplePage, SearchEscapeAndTheRoleFilterWriteTheStore) {
    open();
    page->setSearchText(QStringLiteral("an"));
    EXPECT_EQ(people->searchText(), "an");
    // The result tells whether there was text to clear: true here for "an", false on the second
    // call, when the field is already empty.
    EXPECT_TRUE(page->escapeSearch());
    EXPECT_EQ(people->searchText(), "");
    EXPECT_FALSE(page->escapeSearch()) << "Escape in an empty field changes nothing";

    EXPECT_EQ(page->roleFilterLabel(), QStringLiteral("All roles"));
    EXPECT_EQ(page->roleFilterAccessibleName(),
              QStringLiteral("Filter by role, currently All roles"));
    EXPECT_EQ(PeopleAccessViewModel::roleFilterChoices(),
              (QStringList{"All roles", "Owners", "Admins", "Members", "Guests"}));
    // Index into the choices above: 2 is Admins. Index 0 is All roles, which the store keeps as no
    // filter at all.
    page->chooseRoleFilter(2);
    EXPECT_EQ(people->roleFilter(), WorkspaceRole::admin);
    EXPECT_EQ(page->roleFilterAccessibleName(), QStringLiteral("Filter by role, currently Admins"));
    settle();
    // Read after the first choice has settled, so its reload is already in the number and a
    // further one could only come from choosing the same role again.
    const auto loads = repository->count("listMembers");
    page->chooseRoleFilter(2);
    settle();
    EXPECT_EQ(repository->count("listMembers"), loads) << "the same role reloads nothing";
    page->chooseRoleFilter(0);
    EXPECT_EQ(people->roleFilter(), std::nullopt);
}

TEST_F(PeoplePage, TheInviteButtonFollowsTheRightToInvite) {
    open();
    EXPECT_TRUE(page->canInvite());
    EXPECT_EQ(page->inviteHelp(), QStringLiteral("Invite teammates by email"));
    page->invite();
    EXPECT_TRUE(teamAccess->isInvitePresented());

    // Closes the overlay left open by the first invite(). Otherwise the last check would see that
    // one and could not tell whether the second call was refused.
    workspace->setOverlayPresented(WorkspaceOverlay::invite, false);
    capabilities.canInvite = false;
    people->refresh();
    settle();
    EXPECT_FALSE(page->canInvite());
    EXPECT_EQ(page->inviteHelp(),
              QStringLiteral("Only workspace owners and admins can invite people"));
    page->invite();
    EXPECT_FALSE(teamAccess->isInvitePresented());
}

TEST_F(PeoplePage, EveryMenuEntryIsOfferedOnlyWhenTheStoreAllowsIt) {
    const QString manage = QStringLiteral("Only workspace owners and admins can manage people.");
    const QString onlyOwner = QStringLiteral(
        "This is the workspace's only owner. Transfer ownership before changing or removing this "
        "account.");
    // The first half of a row is the input: the viewer's right to manage, the member's own rights
    // and role. The second half is what the page should offer, with checked as an index into
    // Admin, Member, Guest.
    struct Case {
        const char* what;
        bool viewerManages;
        WorkspaceRosterMember::MemberCapabilities rights;
        WorkspaceRole role;
        bool roleMenu, hasMenu, suspend, remove;
        int checked;
        QString lock, help;
    };
    // The flags are positional. Role change is the first, suspension the third and the last-owner
    // mark the fourth, as the rows named after them show; the second is removal.
    const WorkspaceRosterMember::MemberCapabilities all{true, true, true, false, {}};
    // An entry needs both the viewer's right and the member's, and the last-owner mark overrides
    // every granted right. A member is checked at 1; an owner is not among the three choices and
    // gets -1, and so does a guest without a role menu, although Guest is index 2.
    const std::vector<Case> cases = {
        {"everything", true, all, WorkspaceRole::member, true, true, true, true, 1, "", ""},
        {"a viewer who manages nobody", false, all, WorkspaceRole::member, false, false, false,
         false, -1, manage, manage},
        {"the last owner",
         true,
         {true, true, true, true, {}},
         WorkspaceRole::owner,
         false,
         false,
         false,
         false,
         -1,
         onlyOwner,
         onlyOwner},
        {"role change alone: a menu with no entries",
         true,
         {true, false, false, false, {}},
         WorkspaceRole::member,
         true,
         true,
         false,
         false,
         1,
         "",
         ""},
        {"an owner: no choice carries the check", true, all, WorkspaceRole::owner, true, true, true,
         true, -1, "", ""},
        {"suspension alone",
         true,
         {false, false, true, false, {}},
         WorkspaceRole::guest,
         false,
         true,
         true,
         false,
         -1,
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = member(7, "Cy", c.role);
        m.capabilities = c.rights;
        members = {m};
        // Restores the full set in each pass, so the rights taken away for one case do not leak
        // into the next.
        capabilities = everything();
        capabilities.canChangeRoles = capabilities.canRemoveMembers =
            capabilities.canSuspendMembers = c.viewerManages;
        open();
        const auto* r = row(memberKey(7))->member();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->roleMenu, c.roleMenu);
        EXPECT_EQ(r->hasMenu, c.hasMenu);
        EXPECT_EQ(r->canSuspend, c.suspend);
        EXPECT_EQ(r->canRemove, c.remove);
        EXPECT_EQ(r->checkedRole, c.checked);
        EXPECT_EQ(r->lockReason, c.lock);
        EXPECT_EQ(r->roleHelp, c.help);
        if (c.roleMenu) {
            EXPECT_EQ(r->roleChoices, (QStringList{"Admin", "Member", "Guest"}));
            // Two names are enough because the cases with a role menu are members or owners. A new
            // case with an admin or a guest and a role menu would need its own name here.
            EXPECT_EQ(r->roleAccessibleName.toStdString(),
                      "Role for Cy, currently " +
                          std::string(c.role == WorkspaceRole::owner ? "Owner" : "Member"));
        } else {
            EXPECT_TRUE(r->roleAccessibleName.startsWith(QStringLiteral("Role ")));
        }
        if (c.hasMenu) {
            EXPECT_EQ(r->menuAccessibleName, QStringLiteral("More actions for Cy"));
        }
    }
}

TEST_F(PeoplePage, ARowTellsWhoWhatAndWhatAccess) {
    // Changed before open(), so the first load already delivers Bo as a guest without an address.
    // The row then explains the gap where the address would stand.
    members[1].email.reset();
    members[1].role = WorkspaceRole::guest;
    open();
    const auto* ann = row(memberKey(1))->member();
    EXPECT_EQ(ann->accessibleName, QStringLiteral("Ann, Member, Full access"));
    EXPECT_EQ(ann->emailLine, QStringLiteral("person1@example.com"));
    EXPECT_EQ(ann->roleSymbol, QStringLiteral("person"));
    const auto* bo = row(memberKey(2))->member();
    EXPECT_EQ(bo->emailLine, QStringLiteral("Email hidden for your role"));
    EXPECT_EQ(bo->accessibleName, QStringLiteral("Bo, Guest, Limited access"));
    EXPECT_EQ(bo->roleSymbol, QStringLiteral("person.badge.clock"));
}

TEST_F(PeoplePage, ChoosingTheCurrentRoleSendsNothing) {
    // Changes a copy and leaves the fixture's members alone, so the new title in the row comes
    // from this answer and not from another listing.
    repository->onMemberAction = [this](const TenantID<MembershipScope>&) {
        auto changed = members[0];
        changed.role = WorkspaceRole::admin;
        changed.membershipVersion = 2;
        return MemberMutationResult{"req", changed, false};
    };
    open();
    // Ann is a member: the second choice (Admin, Member, Guest).
    page->chooseRole(memberKey(1), 1);
    settle();
    EXPECT_EQ(repository->count("role"), 0u);
    page->chooseRole(memberKey(1), 0);
    settle();
    EXPECT_EQ(repository->count("role"), 1u);
    EXPECT_EQ(row(memberKey(1))->member()->roleTitle, QStringLiteral("Admin"));
    // An index past the three choices and a key that no row has are both ignored: the count of
    // role calls stays at 1.
    page->chooseRole(memberKey(1), 9);
    page->chooseRole(QStringLiteral("member:nobody"), 0);
    settle();
    EXPECT_EQ(repository->count("role"), 1u);
}

TEST_F(PeoplePage, DestructiveAndMailSendingActionsWaitForTheirConfirmation) {
    // Serves suspension and removal alike and answers both with a suspended copy of the member.
    // That is enough here, since the test counts the calls and does not look at the row
    // afterwards.
    repository->onMemberAction = [this](const TenantID<MembershipScope>& id) {
        for (auto m : members)
            if (m.membershipID == id) {
                m.status = WorkspaceMembershipStatus::suspended;
                return MemberMutationResult{"req", m, false};
            }
        throw InviteError(InviteError::Code::unknown);
    };
    repository->onInvitationAction = [this](const TenantID<InvitationScope>&) {
        return InvitationMutationResult{"req", invitations[0], false};
    };
    // The operation is both the trace label and the name under which the repository counts the
    // call, so it must match that name exactly.
    struct Case {
        C kind;
        const char* operation;
        QString title;
        QString action;
        bool destructive;
    };
    const std::vector<Case> cases = {
        {C::Suspend, "suspend", "Suspend Ann's access?", "Suspend", true},
        {C::Remove, "remove", "Remove Ann from this workspace?", "Remove", true},
        {C::Resend, "resend", "Resend this invitation?", "Resend", false},
        {C::Revoke, "revoke", "Revoke this invitation?", "Revoke", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        open();
        // Asks the same question twice per case, once to cancel and once to confirm. A new kind of
        // confirmation needs its own case, because the default branch asks to revoke.
        const auto ask = [&] {
            switch (c.kind) {
                case C::Suspend:
                    return page->askSuspend(memberKey(1));
                case C::Remove:
                    return page->askRemove(memberKey(1));
                case C::Resend:
                    return page->askResend(invitationKey(1));
                default:
                    return page->askRevoke(invitationKey(1));
            }
        };
        QSignalSpy confirmation(page.get(), &PeopleAccessViewModel::confirmationChanged);
        ask();
        EXPECT_TRUE(page->confirming());
        EXPECT_EQ(page->confirmationKind(), c.kind);
        EXPECT_EQ(page->confirmationTitle(), c.title);
        EXPECT_EQ(page->confirmationAction(), c.action);
        EXPECT_EQ(page->confirmationDestructive(), c.destructive);
        EXPECT_FALSE(page->confirmationMessage().isEmpty());
        page->cancelConfirmation();
        // Lets pending work run before the count is read, so a call started in spite of the cancel
        // would show up.
        settle();
        EXPECT_FALSE(page->confirming());
        EXPECT_EQ(repository->count(c.operation), 0u) << "cancel changes nothing";

        ask();
        page->confirm();
        page->confirm();  // a second press finds nothing to confirm
        settle();
        EXPECT_FALSE(page->confirming());
        EXPECT_EQ(repository->count(c.operation), 1u);
        // Four changes: asked, cancelled, asked again, confirmed. The second press of confirm adds
        // neither a signal nor a call.
        EXPECT_EQ(confirmation.count(), 4);
    }
}

TEST_F(PeoplePage, ResendTurnsOnWhenItsCooldownEnds) {
    // Both cooldowns are measured from one reading of the executor's virtual clock, so the steps
    // of 45 seconds below land exactly on their ends.
    const auto now = executor.clock().now();
    invitations[0].resendAvailableAt = now + 90s;
    auto later = invitation(2, "cy@example.com");
    later.resendAvailableAt = now + 45s;
    invitations.push_back(later);
    open();
    const auto* first = row(invitationKey(1))->invitation();
    EXPECT_FALSE(first->canResend);
    // The cooldown holds back resending alone; the same invitation can be revoked meanwhile.
    EXPECT_TRUE(first->canRevoke);
    // 90 seconds are one and a half minutes and are shown as about 2, while 45 seconds are given
    // exactly.
    EXPECT_EQ(first->cooldown,
              QStringLiteral("Recently sent — you can resend in about 2 minutes."));
    EXPECT_EQ(row(invitationKey(2))->invitation()->cooldown,
              QStringLiteral("Recently sent — you can resend in 45s."));

    // Nothing else happens in the store: each button turns on at its own time.
    executor.advance(45s);
    // The end itself counts as over: at 45 of 45 seconds the button is on. The other invitation
    // has 45 of its 90 seconds left and must stay off, so a single timer for the whole list would
    // not do.
    EXPECT_TRUE(row(invitationKey(2))->invitation()->canResend);
    EXPECT_FALSE(row(invitationKey(1))->invitation()->canResend);
    executor.advance(45s);
    EXPECT_TRUE(row(invitationKey(1))->invitation()->canResend);
    EXPECT_TRUE(row(invitationKey(1))->invitation()->cooldown.isEmpty());
    // Still the one load from open(): the buttons turned on through the clock, not through a new
    // listing.
    EXPECT_EQ(repository->count("listInvitations"), 1u);
}

TEST_F(PeoplePage, AnInvitationRowSpeaksInItsOwnWords) {
    const auto now = executor.clock().now();
    invitations[0].inviter.displayName = "Grace";
    invitations[0].lastSentAt = now - 2h;
    invitations[0].expiresAt = now + 7 * 24h;
    // The opposite of the first invitation: role unknown, full address withheld, delivery bounced.
    // It shows what the row says when it has little to go on.
    auto unknown = invitation(2);
    unknown.role = WorkspaceRole::unknown;
    unknown.recipientEmail.reset();
    unknown.deliveryStatus = DeliveryStatus::bounced;
    invitations.push_back(unknown);
    open();
    const text::RelativeTimeFormat relative;
    const auto* full = row(invitationKey(1))->invitation();
    // The expected text goes through the same formatters and the same now as the page should use,
    // so the check does not depend on how a date or a span of time is written.
    EXPECT_EQ(full->summary.toStdString(), "Member · invited by Grace · delivered " +
                                               relative.format(now - 2h, now) + " · expires " +
                                               text::abbreviatedDate(now + 7 * 24h));
    EXPECT_EQ(full->recipient, QStringLiteral("bob@example.com"));
    // The masked address names the row to assistive technology, also when the full one shows.
    EXPECT_EQ(full->resendAccessibleName, QStringLiteral("Resend invitation to b***@example.com"));
    EXPECT_EQ(full->revokeAccessibleName, QStringLiteral("Revoke invitation to b***@example.com"));
    EXPECT_EQ(full->badgeLabel, QStringLiteral("Delivered"));
    EXPECT_EQ(full->badgeTone, int(PeopleAccessViewModel::BadgeTone::Success));

    const auto* bare = row(invitationKey(2))->invitation();
    // Without the full address the masked one takes its place in the visible text too.
    EXPECT_EQ(bare->recipient, QStringLiteral("b***@example.com"));
    // Parts without a value are left out together with their separator, so neither an inviter nor
    // an expiry appears. The summary gives the reason for the bounce, while the badge keeps to a
    // general label.
    EXPECT_EQ(bare->summary, QStringLiteral("Unknown role · bounced — the address rejected it"));
    EXPECT_EQ(bare->badgeLabel, QStringLiteral("Delivery unavailable"));
    EXPECT_EQ(bare->badgeAccessibleName, QStringLiteral("Delivery status: Delivery unavailable"));
    EXPECT_EQ(bare->badgeTone, int(PeopleAccessViewModel::BadgeTone::Failure));
}

TEST_F(PeoplePage, AFailedActionShowsInTheNoticeUntilDismissed) {
    // Every member action fails here. The page has to turn the exception into its notice and put
    // the roster back as it was.
    repository->onMemberAction = [](const auto&) -> MemberMutationResult {
        throw InviteError(InviteError::Code::seatLimitReached);
    };
    open();
    QSignalSpy notice(page.get(), &PeopleAccessViewModel::noticeChanged);
    page->askRemove(memberKey(1));
    page->confirm();
    settle();
    EXPECT_EQ(page->notice().toStdString(),
              InviteError(InviteError::Code::seatLimitReached).neutralMessage());
    EXPECT_NE(row(memberKey(1)), nullptr) << "the removed row came back";
    page->dismissNotice();
    EXPECT_TRUE(page->notice().isEmpty());
    // At least one signal for the notice appearing and one for its dismissal; further ones are
    // tolerated.
    EXPECT_GE(notice.count(), 2);
}

TEST_F(PeoplePage, APageAppendedOrOneRoleChangedTouchesOnlyThoseRows) {
    // Answers by cursor: the first request gets the fixture's members and "next", the following
    // one gets Cy and Di and no cursor. That missing cursor is what takes the members-more row
    // away.
    repository->onListMembers = [this](const std::optional<std::string>& cursor, const auto&) {
        if (!cursor)
            return MemberPage{members, "next", capabilities, std::nullopt};
        return MemberPage{
            {member(3, "Cy"), member(4, "Di")}, std::nullopt, capabilities, std::nullopt};
    };
    open();
    QAbstractItemModelTester tester(page->rows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Collects row keys instead of indexes, because rows inserted in between shift the positions.
    // The range of dataChanged includes its last row, and the keys are read during the signal,
    // while the indexes still fit.
    std::set<QString> changed;
    QObject::connect(page->rows(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int i = from.row(); i <= to.row(); ++i)
                             changed.insert(page->pageRows()[std::size_t(i)].id);
                     });
    QSignalSpy inserted(page->rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(page->rows(), &QAbstractItemModel::modelReset);
    EXPECT_NE(row("members-more"), nullptr);
    page->loadMoreMembers();
    settle();
    EXPECT_EQ(page->memberRows().size(), 4u);
    EXPECT_EQ(row("members-more"), nullptr);
    // A reset would also end in the right rows, but a view would lose its place, so the growth
    // from two to four members has to arrive as insertions.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_GE(inserted.count(), 1);
    // The header's count goes from 2 to 4 and Bo stops being the last member. Ann is the same as
    // before and must not be announced.
    EXPECT_EQ(changed, (std::set<QString>{QStringLiteral("members-header"), memberKey(2)}))
        << "the count, and the divider now under the earlier last row";

    // Forgets what the appended page changed, so the set below holds the effect of the role change
    // alone.
    changed.clear();
    repository->onMemberAction = [this](const auto&) {
        auto m = member(2, "Bo", WorkspaceRole::guest);
        m.membershipVersion = 2;
        return MemberMutationResult{"req", m, false};
    };
    // Index 2 is Guest. The returned record differs from the old one in role and version, so one
    // row among four members is announced and the headers stay silent.
    page->chooseRole(memberKey(2), 2);
    settle();
    EXPECT_EQ(changed, std::set<QString>{memberKey(2)});
    EXPECT_EQ(row(memberKey(2))->member()->roleTitle, QStringLiteral("Guest"));
}

}  // namespace
}  // namespace velnor::testing_people
