/*
 * Checks how a WorkspaceStore sends invitations, reports the outcome in toasts and gives up its
 * tenant's services on teardown. A fake repository stands in for the service: tests script its
 * create call through onCreate and count the calls that reach it. Sends finish through a callback
 * on the fixture's executor, so the send helper pumps it until the callback has run.
 * tearDownTenantWork recurs as the boundary after which a send yields no receipts and a new
 * composer is denied everything.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/stores/invite_composer_store.h"
#include "core/stores/people_access_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_team_access_repository.h"

namespace velnor::testing_workspace {
namespace {

using State = InvitationReceipt::State;
using testing::FakeTeamAccessRepository;

// The text id is derived from the index, so receipt(2, state) carries 2 and "r2" and receipts in
// one batch stay distinct.
InvitationReceipt receipt(std::int64_t index, State state) {
    return {index, "r" + std::to_string(index), state};
}

struct PeopleTest : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<FakeTeamAccessRepository> teamAccess =
        std::make_shared<FakeTeamAccessRepository>();
    TenantID<WorkspaceScope> workspace{Uuid::random()};

    // Acts on whatever store currently points to, so a test that replaces the store has to call it
    // again. Kept out of the setup so that tests can also run without a repository.
    void attach() {
        store->setTeamAccessRepository(teamAccess);
        store->setTeamAccessWorkspaceID(workspace);
    }

    // Sends and drives the executor until the completion has run.
    std::vector<InvitationReceipt> send(std::vector<std::string> emails) {
        // The optional tells a send that completed with no receipts from one that has not
        // completed. EXPECT is used below because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        std::optional<std::vector<InvitationReceipt>> result;
        store->sendInvites(std::move(emails), WorkspaceRole::member,
                           [&](std::vector<InvitationReceipt> r) { result = std::move(r); });
        EXPECT_TRUE(executor.runUntil([&] { return result.has_value(); }));
        return result.value_or(std::vector<InvitationReceipt>{});
    }
};

TEST_F(PeopleTest, SendsTheNormalisedAddressesInOneBatch) {
    attach();
    std::vector<InvitationInput> sent;
    teamAccess->onCreate = [&](const std::vector<InvitationInput>& inputs) {
        sent = inputs;
        return std::vector{receipt(0, State::queued)};
    };
    int told = 0;  // the registration hook hears of the send once its task is listed
    store->setTenantChildTaskRegistrationObserver([&] { ++told; });
    const auto receipts = send({"  Ada@Example.COM ", "not-an-address"});
    EXPECT_EQ(told, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].email, "ada@example.com");
    EXPECT_EQ(sent[0].role, WorkspaceRole::member);
    EXPECT_EQ(receipts, std::vector{receipt(0, State::queued)});
    EXPECT_EQ(store->toastMessage(), "Invitation queued");
    EXPECT_TRUE(store->hasSentInvite());
    // One key for the whole call shows that the addresses went out as a single batch.
    const auto keys = teamAccess->keys("create");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys[0].starts_with("inv_"));
}

TEST_F(PeopleTest, RefusedSendsSayWhyAndCallNothing) {
    struct Case {
        const char* name;
        bool attached;
        std::vector<std::string> emails;
        std::optional<std::string> toast;
    };
    const std::vector<Case> cases = {
        {"no teamAccess", false, {"ada@example.com"}, WorkspaceStore::kInvitationsUnavailableToast},
        {"only invalid addresses", true, {"nope", " "}, WorkspaceStore::kInvalidInviteEmailToast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case keeps toasts and attachment from carrying over. teamAccess
        // is shared, so the count after the loop covers both cases.
        store = makeStore();
        if (c.attached)
            attach();
        // Leaves a toast with another text and tone behind, so the checks below prove that the
        // refusal replaces both.
        store->showFailureToast("An earlier failure");
        EXPECT_TRUE(send(c.emails).empty());
        EXPECT_EQ(store->toastMessage(), c.toast);
        EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
    }
    EXPECT_EQ(teamAccess->count("create"), 0u);

    // With tenant work ended, nothing is said at all.
    store = makeStore();
    attach();
    // The repository was attached, so the silence comes from the teardown. The completion still
    // has to run, with an empty list, or send would report a failure.
    store->tearDownTenantWork();
    EXPECT_TRUE(send({"ada@example.com"}).empty());
    EXPECT_EQ(store->toastMessage(), std::nullopt);
}

TEST_F(PeopleTest, ARepositoryErrorIsShownInItsNeutralWords) {
    attach();
    // The return type is spelled out because a body that only throws would deduce void, which does
    // not convert to a list of receipts.
    teamAccess->onCreate =
        [](const std::vector<InvitationInput>&) -> std::vector<InvitationReceipt> {
        throw InviteError(InviteError::Code::seatLimitReached);
    };
    // The error does not reach the caller as an exception: it becomes an empty list plus a toast
    // in the confirmation tone.
    EXPECT_TRUE(send({"ada@example.com"}).empty());
    EXPECT_EQ(store->toastMessage(),
              InviteError(InviteError::Code::seatLimitReached).neutralMessage());
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
    EXPECT_FALSE(store->hasSentInvite());
}

// A send whose tenant ends while the request runs applies nothing.
TEST_F(PeopleTest, ASendOutlivedByItsTenantIsDropped) {
    attach();
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    // Holds the request open in two steps: it signals entered, then waits for released. It has to
    // run off the test's thread, since that thread blocks until entered is set.
    teamAccess->onCreate = [&](const std::vector<InvitationInput>&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return std::vector{receipt(0, State::queued)};
    };
    std::optional<std::vector<InvitationReceipt>> result;
    store->sendInvites({"ada@example.com"}, WorkspaceRole::member,
                       [&](std::vector<InvitationReceipt> r) { result = std::move(r); });
    {
        std::unique_lock lock(mutex);
        // The predicate covers a request that entered before this wait began, when the
        // notification has already passed.
        changed.wait(lock, [&] { return entered; });
    }
    // Falls between entering and releasing, so the repository later returns a real queued receipt
    // to a store whose tenant is gone.
    store->tearDownTenantWork();
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    // The completion still runs, but the receipt the repository returned is withheld from it.
    EXPECT_TRUE(result->empty());
    EXPECT_FALSE(store->hasSentInvite());
    EXPECT_EQ(store->teamAccessRepository(), nullptr);
}

TEST_F(PeopleTest, ReceiptsCountOnlyWhatWasNotADuplicate) {
    attach();
    auto roster = PeopleAccessStore::create(
        {workspace, teamAccess, executor, executor.clock(), std::chrono::milliseconds(0)});
    store->setPeopleAccess(roster);

    // A duplicate on its own counts as nothing sent: no flag, no toast.
    store->recordInvitationReceipts({receipt(0, State::duplicate)});
    EXPECT_FALSE(store->hasSentInvite());
    EXPECT_EQ(store->toastMessage(), std::nullopt);

    // Three receipts less one duplicate give the 2 in the toast; alreadyPending counts along with
    // queued.
    store->recordInvitationReceipts({receipt(0, State::queued), receipt(1, State::duplicate),
                                     receipt(2, State::alreadyPending)});
    EXPECT_TRUE(store->hasSentInvite());
    EXPECT_EQ(store->toastMessage(), "2 invitations queued");
    // The roster reloads.
    EXPECT_TRUE(executor.runUntil([&] { return teamAccess->count("listMembers") > 0; }));

    // Makes the store let go of the roster; the test's own pointer still holds it.
    store->tearDownTenantWork();
    EXPECT_EQ(store->peopleAccess(), nullptr);
}

TEST_F(PeopleTest, AComposerWithoutATenantCanNeverSubmit) {
    TeamAccessCapabilities everything;
    everything.canInvite = true;
    everything.invitableRoles = {WorkspaceRole::member, WorkspaceRole::admin};

    attach();
    // With a tenant and a repository attached, the capabilities pass through unchanged.
    auto bound = store->makeInviteComposer(everything);
    EXPECT_EQ(bound->capabilities(), everything);

    store->tearDownTenantWork();
    // The same capabilities are passed in, but without a tenant the store replaces them with
    // denied().
    auto unbound = store->makeInviteComposer(everything);
    EXPECT_EQ(unbound->capabilities(), TeamAccessCapabilities::denied());
    // A well-formed address, so the refusal to submit comes from the missing capabilities and not
    // from the input.
    unbound->add("ada@example.com");
    EXPECT_FALSE(unbound->canSubmit());

    // The test keeps no pointer to this store, so the composer is read after the statement that
    // made the store has ended.
    auto detached = makeStore()->makeInviteComposer(everything);
    EXPECT_EQ(detached->capabilities(), TeamAccessCapabilities::denied())
        << "no teamAccess attached";
}

}  // namespace
}  // namespace velnor::testing_workspace
