/*
 * Exercises a store that keeps a member list and an invitation list: loading and paging, debounced
 * search, optimistic actions with rollback, and what remains after retirement or destruction. A
 * test scripts the fake repository's handlers, calls the store, then pumps the manual executor,
 * through which answers from worker threads reach the store. Time moves by hand on the fixture's
 * clock, so debounce and cooldown limits can be hit exactly. Flags and signals shared between a
 * handler and the test body are atomics, latches or futures, because handlers run off the test's
 * thread. Work a test leaves behind is joined by the fixture's destructor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <latch>
#include <memory>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/people_access_store.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using namespace velnor::testing;
using Code = InviteError::Code;

// User and membership IDs differ within a row, so a mix-up of the two would show in a comparison.
// Row B comes with the fixture's first page, row C with the pages that tests script later.
const char* kUserB = "11111111-2222-4333-8444-555555555555";
const char* kMembershipB = "21111111-2222-4333-8444-555555555555";
const char* kUserC = "31111111-2222-4333-8444-555555555555";
const char* kMembershipC = "41111111-2222-4333-8444-555555555555";

// Goes through JSON rather than filling the struct, so the real decoding runs as well. Without a
// cursor the field is JSON null, which the store later reports as having no more members.
MemberPage page(std::vector<Json> rows, std::optional<std::string> cursor = std::nullopt) {
    return memberPageJson(Json(rows), cursor ? Json(*cursor) : Json(nullptr)).get<MemberPage>();
}

// Invitations travel in the same envelope as members here: the helper that wraps member rows wraps
// these too, and only the decoded type differs.
InvitationPage invitationPage(std::vector<Json> rows) {
    Json j = memberPageJson(Json(rows));
    return j.get<InvitationPage>();
}

// Owns what a store needs, in dependency order: the executor is built from the clock, so the clock
// has to be declared first and is destroyed last. Each test makes its own, which keeps call counts
// and recorded keys from leaking between tests.
struct Fixture {
    ManualClock clock;
    ManualMainExecutor executor{clock};
    std::shared_ptr<FakeTeamAccessRepository> repository =
        std::make_shared<FakeTeamAccessRepository>();
    std::shared_ptr<PeopleAccessStore> store;

    // The defaults make a first page of two members with the cursor "c2" and one invitation. A
    // test that replaces a handler affects the requests made afterwards, and can tell old answers
    // from new by the row count: two rows mean the default answer.
    explicit Fixture(std::chrono::milliseconds debounce = 280ms) {
        repository->onListMembers = [](auto&, auto&) {
            return page({rosterMemberJson(), rosterMemberJson(kMembershipB, kUserB)}, "c2");
        };
        repository->onListInvitations = [](auto&, auto&) {
            return invitationPage({invitationJson()});
        };
        store = PeopleAccessStore::create(
            {.workspaceID = *TenantID<WorkspaceScope>::parse(kWorkspaceID),
             .repository = repository,
             .executor = executor,
             .clock = clock,
             .searchDebounce = debounce});
    }
    // The store goes first so that no new work can start; then workers still inside a handler are
    // joined while the repository, executor and clock they may touch still exist.
    ~Fixture() {
        store.reset();
        joinAbandonedWorkers();
    }
    // Pumps until both loads have ended and no action is pending. It does not count a waiting
    // debounce, and it cannot succeed while a handler is deliberately held. A failed ASSERT leaves
    // this helper only, so the calling test carries on.
    void settle() {
        ASSERT_TRUE(executor.runUntil([&] {
            return !store->isLoadingMembers() && !store->isLoadingInvitations() &&
                   store->pendingMemberActions().empty() &&
                   store->pendingInvitationActions().empty();
        }));
    }
    void load() {
        store->refresh();
        settle();
    }
    // Member actions wait until the returned promise is set, then fail with `code` and `status`.
    std::promise<void> holdMemberActionsThenFail(Code code, int status) {
        // The future is shared because the handler sits in a copyable function object and may be
        // called more than once. Declare the returned promise after the fixture: if a test ends
        // early, the promise dies first, which makes the future ready and lets the worker go
        // before the fixture's destructor joins it.
        std::promise<void> release;
        repository->onMemberAction = [released = release.get_future().share(), code,
                                      status](const auto&) -> MemberMutationResult {
            released.wait();
            throw InviteError(code, status);
        };
        return release;
    }
};

// The two loads are told apart by their content: the first answers two rows and a cursor, the
// second one row and none. One member and no further page at the end therefore prove that the
// queued first answer was not applied, nor merged into the second.
TEST(PeopleAccessStore, LoadsBothListsAndDropsAStaleLoad) {
    Fixture f;
    f.store->refresh();
    // The first load's answer is superseded before it is applied.
    ASSERT_TRUE(f.executor.waitForPending(1));
    // Swapped in after the first load has something queued, so that the second refresh gets the
    // different answer.
    f.repository->onListMembers = [](auto&, auto&) { return page({rosterMemberJson()}); };
    f.store->refresh();
    f.settle();
    EXPECT_EQ(f.store->members().size(), 1u);
    EXPECT_FALSE(f.store->hasMoreMembers());
    EXPECT_EQ(f.store->invitations().size(), 1u);
    EXPECT_TRUE(f.store->capabilities().canInvite);
    EXPECT_EQ(f.store->pendingInvitations().size(), 1u);
}

// The two halves of a load fail independently. Without a member page the roster rights are denied
// and the error is kept with its request ID, while inviting stays possible thanks to the
// invitation page that did arrive.
TEST(PeopleAccessStore, AFailedMemberPageDeniesRosterRightsButKeepsInvitationRights) {
    Fixture f;
    f.repository->onListMembers = [](auto&, auto&) -> MemberPage {
        throw InviteError(Code::backendUnavailable, 503, "req_1");
    };
    f.load();
    EXPECT_TRUE(f.store->members().empty());
    EXPECT_EQ(f.store->loadError(), InviteError(Code::backendUnavailable, 503, "req_1"));
    EXPECT_FALSE(f.store->capabilities().canViewRoster);
    EXPECT_FALSE(f.store->capabilities().canChangeRoles);
    EXPECT_TRUE(f.store->capabilities().canInvite);

    // The opposite case: a 403 on the invitation list just leaves that list empty and is not
    // reported as a load error.
    Fixture g;
    g.repository->onListInvitations = [](auto&, auto&) -> InvitationPage {
        throw InviteError(Code::roleForbidden, 403);
    };
    g.load();
    EXPECT_TRUE(g.store->invitations().empty());
    EXPECT_EQ(g.store->loadError(), std::nullopt);
}

// Each change of the text restarts the 280 ms wait. Changes come at 0, 100 and 200 ms, so the load
// is due at 480 ms: nothing has been asked for at 479, and one request goes out a millisecond
// later. The query is trimmed, "ann " being sent as "ann".
TEST(PeopleAccessStore, SearchIsDebouncedAndTheRoleFilterReloadsAtOnce) {
    Fixture f;
    f.store->setSearchText("a");
    f.executor.advance(100ms);
    f.store->setSearchText("an");
    f.executor.advance(100ms);
    f.store->setSearchText("ann ");
    f.executor.advance(279ms);
    EXPECT_EQ(f.repository->count("listMembers"), 0u);
    f.executor.advance(1ms);
    f.settle();
    ASSERT_EQ(f.repository->count("listMembers"), 1u);
    EXPECT_EQ(f.repository->calls().front().filter->query, "ann");

    f.store->setSearchText("ann ");  // unchanged: nothing scheduled
    f.store->setSearchText("anna");
    f.store->setRoleFilter(WorkspaceRole::admin);  // cancels the pending debounce
    f.settle();
    // Well past the 280 ms of the cancelled debounce. Were its timer still alive, it would add a
    // third request here; two is one for the search and one for the role filter.
    f.executor.advance(1s);
    f.settle();
    EXPECT_EQ(f.repository->count("listMembers"), 2u);
    // The filter's reload carries the newest text as well, although "anna" never reached the end
    // of its own debounce.
    const auto last = f.repository->calls().back().filter;
    EXPECT_EQ(last->role, WorkspaceRole::admin);
    EXPECT_EQ(last->query, "anna");
}

// The awaited load is the one the call started or found: its result is in the store when the
// waiter runs, a superseded load releases its waiter, and nothing pending answers at once.
TEST(PeopleAccessStore, RefreshAndWaitAndSettleEndWithTheirLoad) {
    // The waiters below capture locals by reference, so each has to run before the test returns;
    // the checks after each step confirm that it did.
    Fixture f;
    bool refreshed = false;
    f.store->refreshAndWait([&] {
        refreshed = true;
        EXPECT_EQ(f.store->members().size(), 2u) << "the load is applied before the waiter runs";
        EXPECT_FALSE(f.store->isLoadingMembers());
    });
    // Starting the load does not call the waiter. It takes the executor, which has not been pumped
    // yet.
    EXPECT_FALSE(refreshed);
    ASSERT_TRUE(f.executor.runUntil([&] { return refreshed; }));

    int superseded = 0;
    // The second refresh releases the first one's waiter inside the call itself: the counter is
    // checked before the executor runs again.
    f.store->refreshAndWait([&] { ++superseded; });
    f.store->refresh();
    EXPECT_EQ(superseded, 1) << "the superseded load has ended";
    f.settle();

    bool idle = false;
    f.store->settle([&] { idle = true; });
    EXPECT_TRUE(idle) << "no debounce and no load pending";

    bool settled = false;
    // The waiter has to outlast two stages, the 280 ms debounce and then the load it starts. At
    // 279 ms it must still be waiting; at 280 the load begins, and the waiter runs once the filter
    // and rows are in place.
    f.store->setSearchText("ann");
    f.store->settle([&] {
        settled = true;
        EXPECT_EQ(f.store->filter().query, "ann");
        EXPECT_FALSE(f.store->isLoadingMembers());
    });
    f.executor.advance(279ms);
    EXPECT_FALSE(settled) << "waits for the debounce";
    f.executor.advance(1ms);
    ASSERT_TRUE(f.executor.runUntil([&] { return settled; }));
    // A superseded load's worker may still make its calls late, so the filtered one need not
    // be the last.
    const auto calls = f.repository->calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const auto& call) {
        return call.operation == "listMembers" && call.filter && call.filter->query == "ann";
    }));

    bool retired = false;
    f.store->setSearchText("anna");
    f.store->settle([&] { retired = true; });
    // A debounce for "anna" is still waiting at this point. Retiring answers its waiter at once,
    // since the load it waits for will not come.
    f.store->retire();
    EXPECT_TRUE(retired);
    bool afterRetire = false;
    f.store->refreshAndWait([&] { afterRetire = true; });
    EXPECT_TRUE(afterRetire) << "a retired store starts no load";
}

// Rows are matched by user. The next page repeats the first user at version 3 and adds a third, so
// four rows in total become three: the repeated one is updated in its old place and the new one
// goes to the end. The missing cursor ends the paging.
TEST(PeopleAccessStore, LoadMoreMergesByUserAndVersion) {
    Fixture f;
    f.load();
    f.repository->onListMembers = [](auto&, auto&) {
        return page({rosterMemberJson(kMembershipID, kUserID, 3, "guest"),
                     rosterMemberJson(kMembershipC, kUserC)});
    };
    f.store->loadMoreMembers();
    f.settle();
    ASSERT_EQ(f.store->members().size(), 3u);
    EXPECT_EQ(f.store->members()[0].role, WorkspaceRole::guest);
    EXPECT_EQ(f.store->members()[2].membershipID.description(), kMembershipC);
    EXPECT_FALSE(f.store->hasMoreMembers());

    // Here merge is called directly, with the store's list as the base and one page to fold in.
    // The base row has version 3, so an incoming version 2 loses and the guest role stays.
    const auto kept = PeopleAccessStore::merge(
        f.store->members(), {page({rosterMemberJson(kMembershipID, kUserID, 2)}).members});
    EXPECT_EQ(kept[0].role, WorkspaceRole::guest);  // a lower version does not replace
    // Version 3 against version 3: on a tie the incoming row wins, so a fresh answer can correct a
    // row whose version did not move.
    const auto replaced = PeopleAccessStore::merge(
        f.store->members(), {page({rosterMemberJson(kMembershipID, kUserID, 3, "admin")}).members});
    EXPECT_EQ(replaced[0].role, WorkspaceRole::admin) << "an equal version replaces";
}

TEST(PeopleAccessStore, PredicatesTextsAndTheLastOwnerRule) {
    Fixture f;
    f.load();
    // A copy, changed below without touching the store. The predicates judge the row they are
    // handed, which is what lets the test try flags the loaded data does not have.
    auto member = f.store->members()[0];
    EXPECT_TRUE(f.store->canChangeRole(member));
    member.capabilities.isLastOwner = true;
    EXPECT_FALSE(f.store->canChangeRole(member));
    EXPECT_FALSE(f.store->canRemove(member));
    EXPECT_FALSE(f.store->canSuspend(member));
    EXPECT_EQ(f.store->disabledReason(member),
              "This is the workspace's only owner. Transfer ownership before changing or removing "
              "this account.");

    // Owner is filtered out of the roles offered, even when the row lists it as assignable. The
    // last-owner flag is still set on this copy and does not empty the list; canChangeRole is what
    // blocks the change.
    member.capabilities.assignableRoles = {WorkspaceRole::owner, WorkspaceRole::admin};
    EXPECT_EQ(f.store->assignableRoles(member), std::vector{WorkspaceRole::admin});

    auto invitation = f.store->invitations()[0];
    invitation.resendAvailableAt = f.clock.now() + 1s;
    EXPECT_FALSE(f.store->canResend(invitation));
    // Below a minute the text counts seconds; from 60 on it gives minutes, rounded up. So 60 s is
    // 1 minute, 61 s is already 2, and 121 s is 3, and the message does not promise a resend too
    // early.
    for (const auto& [seconds, text] : std::vector<std::pair<int, std::string>>{
             {59, "Recently sent — you can resend in 59s."},
             {60, "Recently sent — you can resend in about 1 minute."},
             {61, "Recently sent — you can resend in about 2 minutes."},
             {121, "Recently sent — you can resend in about 3 minutes."}}) {
        invitation.resendAvailableAt = f.clock.now() + std::chrono::seconds(seconds);
        EXPECT_EQ(f.store->resendCooldownMessage(invitation), text);
    }
    // The limit itself counts as available: a resend is allowed at the very moment given, not one
    // tick later.
    invitation.resendAvailableAt = f.clock.now();
    EXPECT_TRUE(f.store->canResend(invitation));
}

// The clock is left out of the options here, so the store has to fall back on the system clock.
// Setting times relative to that clock keeps the test independent of the day it runs on.
TEST(PeopleAccessStore, WithoutAClockTheResendRulesReadTheWallClock) {
    ManualMainExecutor executor;
    auto store = PeopleAccessStore::create(
        {.workspaceID = *TenantID<WorkspaceScope>::parse(kWorkspaceID),
         .repository = std::make_shared<FakeTeamAccessRepository>(),
         .executor = executor});
    auto invitation = invitationJson().get<WorkspaceInvitation>();
    // The few milliseconds that pass before the message is built do not matter: slightly less than
    // 3600 s still rounds up to 60 minutes.
    invitation.resendAvailableAt = SystemClock::shared().now() + 1h;
    EXPECT_EQ(store->resendCooldownMessage(invitation),
              "Recently sent — you can resend in about 60 minutes.");
    invitation.resendAvailableAt = SystemClock::shared().now() - 1h;
    // An hour in the past means there is no cooldown, and so no message at all rather than an
    // empty one.
    EXPECT_FALSE(store->resendCooldownMessage(invitation));
}

// A rollback that put back a snapshot of the whole list would lose whatever arrived while the
// action was out. A page is therefore loaded between the optimistic change and its failure, and
// the test checks that both the old row and the new one are there.
TEST(PeopleAccessStore, ARollbackRestoresOnlyTheTouchedRow) {
    Fixture f;
    f.load();
    auto release = f.holdMemberActionsThenFail(Code::roleForbidden, 403);
    const auto member = f.store->members()[0];
    std::optional<bool> outcome;
    f.store->changeRole(member, WorkspaceRole::admin, [&](bool ok) { outcome = ok; });
    EXPECT_EQ(f.store->members()[0].role, WorkspaceRole::admin);  // optimistic
    EXPECT_FALSE(f.store->canChangeRole(f.store->members()[0]));  // pending

    // Meanwhile a next page brings another member in.
    f.repository->onListMembers = [](auto&, auto&) {
        return page({rosterMemberJson(kMembershipC, kUserC)});
    };
    // Paging works while an action is pending. The fixture's settle cannot be used here, because
    // it waits for the pending actions to finish and this one is held until the promise is set.
    f.store->loadMoreMembers();
    ASSERT_TRUE(f.executor.runUntil([&] { return f.store->members().size() == 3; }));

    release.set_value();
    ASSERT_TRUE(f.executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    ASSERT_EQ(f.store->members().size(), 3u);
    // The full row is compared, not just its role, so a leftover of the optimistic change in
    // another field would show.
    EXPECT_EQ(f.store->members()[0], member);
    EXPECT_EQ(f.store->members()[2].membershipID.description(), kMembershipC);
    EXPECT_EQ(f.store->actionError()->code(), Code::roleForbidden);
}

// A conflict does two things: the removed row comes back, and the lists are loaded again. The
// idempotency key survives the failure, so that repeating the same revoke counts as the same
// request.
TEST(PeopleAccessStore, RevokeConflictRestoresTheRowReloadsAndRetriesWithTheSameKey) {
    Fixture f;
    f.load();
    f.repository->onInvitationAction = [](const auto&) -> InvitationMutationResult {
        throw InviteError(Code::versionConflict, 409);
    };
    // Taken as a copy because the row leaves the store's list as soon as the revoke starts, and
    // the same row is needed for the later attempts.
    const auto invitation = f.store->invitations()[0];
    std::optional<bool> outcome;
    f.store->revoke(invitation, [&](bool ok) { outcome = ok; });
    EXPECT_TRUE(f.store->invitations().empty());
    std::optional<bool> second;
    f.store->revoke(invitation, [&](bool ok) { second = ok; });
    // The refusal is delivered inside the call, before the executor is pumped.
    EXPECT_EQ(second, false);  // the row is busy: refused without a request
    ASSERT_TRUE(f.executor.runUntil([&] { return outcome.has_value(); }));
    f.settle();
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(f.store->invitations().size(), 1u);
    EXPECT_EQ(f.repository->count("listMembers"), 2u);  // the conflict reloaded the lists

    outcome.reset();
    // The handler still answers with a conflict, so this attempt fails too. What counts is the key
    // it sent: two keys recorded for three calls also shows that the refused one never reached the
    // repository.
    f.store->revoke(invitation, [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(f.executor.runUntil([&] { return outcome.has_value(); }));
    const auto keys = f.repository->keys("revoke");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[0].substr(0, 4), "inv_");
}

// A version conflict is chosen on purpose. On a live store it would restore the row and load the
// lists again, so unchanged rows and a single listMembers call show that the outcome had no
// effect. The caller's completion still runs, with false, so nobody is left waiting.
TEST(PeopleAccessStore, AnOutcomeAfterRetireIsDropped) {
    Fixture f;
    f.load();
    auto release = f.holdMemberActionsThenFail(Code::versionConflict, 409);
    const auto loaded = f.store->members();
    const auto member = loaded[0];
    std::optional<bool> outcome;
    f.store->remove(member, [&](bool ok) { outcome = ok; });
    const auto shown = f.store->members();
    ASSERT_NE(shown, loaded) << "the removal shows at once";
    f.store->retire();
    // Pending marks and rights are cleared by the retirement itself, while the request is still
    // held in the handler.
    EXPECT_TRUE(f.store->pendingMemberActions().empty());
    EXPECT_EQ(f.store->capabilities(), TeamAccessCapabilities::denied());
    release.set_value();
    ASSERT_TRUE(f.executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(f.store->members(), shown) << "the retired store's rows are left as they were";
    EXPECT_EQ(f.store->actionError(), std::nullopt);
    EXPECT_EQ(f.repository->count("listMembers"), 1u);

    // A queued receipt would make a live store reload, as would the refresh. After retirement
    // neither sends a request, and the count stays at the one from the first load.
    f.store->refresh();
    f.store->applyReceipts({InvitationReceipt{0, std::nullopt, InvitationReceipt::State::queued}});
    f.executor.runUntilIdle();
    EXPECT_EQ(f.repository->count("listMembers"), 1u);
}

// Only duplicates means that nothing new can be on the server, so no request is made. One receipt
// of another kind is enough to reload, as the pair of duplicate and alreadyPending shows.
TEST(PeopleAccessStore, ApplyReceiptsReloadsUnlessEveryReceiptIsADuplicate) {
    Fixture f;
    f.store->applyReceipts(
        {InvitationReceipt{0, std::nullopt, InvitationReceipt::State::duplicate}});
    f.executor.runUntilIdle();
    EXPECT_EQ(f.repository->count("listMembers"), 0u);
    f.store->applyReceipts(
        {InvitationReceipt{0, std::nullopt, InvitationReceipt::State::duplicate},
         InvitationReceipt{1, std::nullopt, InvitationReceipt::State::alreadyPending}});
    f.settle();
    EXPECT_EQ(f.repository->count("listMembers"), 1u);
}

// An answer about another row is a failure; whether the retry reuses the key differs by action.
TEST(PeopleAccessStore, AnAnswerForAnotherRowRollsBackAndDecidesTheRetrysKey) {
    const char* kOtherInvitation = "9a0c2a9e-3333-4a2b-9c3d-dddddddddddd";
    // The operation name serves twice, as the trace label and as the name under which the
    // repository recorded the keys. It has to match the recorded name, or the lookup at the end
    // finds nothing.
    struct Case {
        const char* operation;
        std::function<void(PeopleAccessStore&, PeopleAccessStore::Completion)> act;
        bool sameKeyOnRetry;
    };
    // Revoke and remove repeat their key after a mismatched answer; a role change and a suspension
    // start over with a new one. The row is read from the store inside the lambda, so the retry
    // acts on the row as the rollback left it.
    const std::vector<Case> cases = {
        {"revoke", [](auto& s, auto done) { s.revoke(s.invitations()[0], done); }, true},
        {"remove", [](auto& s, auto done) { s.remove(s.members()[0], done); }, true},
        {"role",
         [](auto& s, auto done) { s.changeRole(s.members()[0], WorkspaceRole::admin, done); },
         false},
        {"suspend", [](auto& s, auto done) { s.suspend(s.members()[0], done); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        Fixture f;
        f.load();
        const auto members = f.store->members();
        const auto invitations = f.store->invitations();
        // Read by the handlers on a worker and changed by the test between the two attempts.
        std::atomic<bool> wrongRow{true};
        f.repository->onInvitationAction = [&](const TenantID<InvitationScope>& id) {
            const auto row =
                invitationPage(
                    {invitationJson(wrongRow ? kOtherInvitation : id.description(), 2, "revoked")})
                    .invitations[0];
            return InvitationMutationResult{kRequestID, row, false};
        };
        f.repository->onMemberAction = [&](const TenantID<MembershipScope>& id) {
            // Named first: GCC 12 at -O3 misreads the conditional temporary as uninitialised.
            const std::string membershipID = wrongRow ? kMembershipC : id.description();
            // The user ID is right in both attempts and only the membership ID is wrong in the
            // first, so the store has to compare the membership ID to notice the mismatch.
            const auto row = page({rosterMemberJson(membershipID, kUserID, 2, "admin")}).members[0];
            return MemberMutationResult{kRequestID, row, false};
        };
        std::optional<bool> outcome;
        auto record = [&](bool ok) { outcome = ok; };
        c.act(*f.store, record);
        ASSERT_TRUE(f.executor.runUntil([&] { return outcome.has_value(); }));
        EXPECT_FALSE(*outcome);
        EXPECT_EQ(f.store->actionError(), InviteError(Code::malformedResponse));
        // After the failure both lists equal their state before the action, whichever of the two
        // the action touched.
        EXPECT_EQ(f.store->members(), members);
        EXPECT_EQ(f.store->invitations(), invitations);
        EXPECT_EQ(f.repository->count("listMembers"), 1u);  // no reload for this failure

        wrongRow = false;
        // Without the reset the next runUntil would be satisfied by the first attempt's outcome
        // and return before the retry has finished.
        outcome.reset();
        c.act(*f.store, record);
        ASSERT_TRUE(f.executor.runUntil([&] { return outcome.has_value(); }));
        EXPECT_TRUE(*outcome);
        EXPECT_EQ(f.store->actionError(), std::nullopt);
        EXPECT_TRUE(f.store->pendingInvitationActions().empty());
        EXPECT_TRUE(f.store->pendingMemberActions().empty());
        const auto keys = f.repository->keys(c.operation);
        ASSERT_EQ(keys.size(), 2u);
        // Compared as a boolean, since the table expects equality for some operations and a
        // difference for others.
        EXPECT_EQ(keys[0] == keys[1], c.sameKeyOnRetry);
    }
}

// Three resends: the first fails offline, the second repeats it with the same key and succeeds,
// and the third acts on the version 2 row that came back, which makes it a new request with a new
// key.
TEST(PeopleAccessStore, ResendTakesTheReturnedRowAndTheNextVersionGetsANewKey) {
    Fixture f;
    f.load();
    std::atomic<bool> offline{true};
    f.repository->onInvitationAction = [&](const auto&) {
        if (offline)
            throw InviteError(Code::offline);
        return InvitationMutationResult{
            kRequestID, invitationPage({invitationJson(kInvitationID, 2)}).invitations[0], false};
    };
    // Reads the row from the store on each call, so the third resend sees the version the second
    // one brought. EXPECT is used because ASSERT may not appear in a function that returns a
    // value.
    auto resend = [&] {
        std::optional<bool> outcome;
        f.store->resend(f.store->invitations()[0], [&](bool ok) { outcome = ok; });
        EXPECT_TRUE(f.executor.runUntil([&] { return outcome.has_value(); }));
        return *outcome;
    };
    EXPECT_FALSE(resend());
    EXPECT_EQ(f.store->actionError(), InviteError(Code::offline));
    offline = false;
    EXPECT_TRUE(resend());
    EXPECT_EQ(f.store->invitations()[0].version, 2);
    EXPECT_TRUE(resend());
    const auto keys = f.repository->keys("resend");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_NE(keys[1], keys[2]);
}

// The load's answer is already queued when the store retires, so running the executor afterwards
// gives it every chance to be applied. The loading flags must drop too, or a view bound to them
// would spin for ever.
TEST(PeopleAccessStore, RetireDuringALoadDropsItAndClearsTheFlags) {
    Fixture f;
    f.store->refresh();
    ASSERT_TRUE(f.executor.waitForPending(1));
    f.store->retire();
    f.executor.runUntilIdle();
    EXPECT_TRUE(f.store->members().empty());
    EXPECT_FALSE(f.store->isLoadingMembers());
    EXPECT_FALSE(f.store->isLoadingInvitations());
    EXPECT_EQ(f.store->capabilities(), TeamAccessCapabilities::denied());
    f.store->refresh();
    f.store->setRoleFilter(WorkspaceRole::guest);
    f.store->setSearchText("x");
    // One second is longer than the debounce, so a search scheduled after retirement would have
    // shown up as a second request by now.
    f.executor.advance(1s);
    EXPECT_EQ(f.repository->count("listMembers"), 1u);
}

// The first load runs its two pages side by side on two workers; destroying the store while one
// of them is stuck returns at once, and the load's late result is dropped.
TEST(PeopleAccessStore, DestroyingTheStoreDoesNotWaitForAStuckLoad) {
    Fixture f;
    // Shared pointers held by the handler as well, so the latches live as long as the worker that
    // is using them.
    auto entered = std::make_shared<std::latch>(1);
    auto release = std::make_shared<std::latch>(1);
    f.repository->onListInvitations = [entered, release](auto&, auto&) {
        entered->count_down();
        release->wait();  // deaf to the stop request on purpose
        return invitationPage({invitationJson()});
    };
    f.store->refresh();
    // Makes sure the worker really is inside the handler before the store is destroyed; otherwise
    // the stop could come before the request and the test would prove nothing.
    entered->wait();

    // An expired pointer right after the reset shows that the running load does not hold the store
    // alive.
    std::weak_ptr<PeopleAccessStore> weak = f.store;
    f.store.reset();
    EXPECT_TRUE(weak.expired());

    release->count_down();
    // Joining first settles the question: once the workers have ended, whatever they were going to
    // post would already be in the queue.
    joinAbandonedWorkers();
    EXPECT_EQ(f.executor.runUntilIdle(), 0u) << "the late load is dropped, not posted";
}

}  // namespace
}  // namespace velnor
