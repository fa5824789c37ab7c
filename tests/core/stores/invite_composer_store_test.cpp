/*
 * Drives an InviteComposerStore from the calling thread, with a fake repository in place of the
 * backend and a manual executor that has to be pumped before a submission can finish. A test
 * scripts the answer or the failure through the repository's onCreate, submits, pumps until the
 * completion has run, and then reads the chips, phase and counts from the store. The repository
 * also records its calls, so the idempotency keys it received show whether a second send was
 * treated as a retry or as a new batch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/invite_composer_store.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using namespace velnor::testing;
using State = InvitationReceipt::State;

// The callbacks given to the store capture this fixture, so it has to stay in place and outlive
// whatever may still call them. The destructor sees to the second part.
struct Fixture {
    ManualMainExecutor executor;
    std::shared_ptr<FakeTeamAccessRepository> repository =
        std::make_shared<FakeTeamAccessRepository>();
    // Atomic because a test clears it from inside the repository call, which may be running on a
    // worker while the main thread reads it.
    std::atomic<bool> tenantValid{true};
    // Incremented before use, so the first key a fixture hands out is inv_key1 and a later number
    // proves that the store asked for a fresh one.
    int keys = 0;
    std::shared_ptr<InviteComposerStore> store;

    explicit Fixture(int maxBatch = 20) {
        auto capabilities = capabilitiesJson().get<TeamAccessCapabilities>();
        capabilities.maximumBatchSize = maxBatch;  // also sizes the wire would refuse
        store = InviteComposerStore::create(
            {.workspaceID = *TenantID<WorkspaceScope>::parse(kWorkspaceID),
             .repository = repository,
             .executor = executor,
             .capabilities = capabilities,
             .tenantValidity = [this] { return tenantValid.load(); },
             .makeIdempotencyKey = [this] { return "inv_key" + std::to_string(++keys); }});
    }
    ~Fixture() {
        // The store's share is dropped first, then the workers are joined, while the members they
        // may still use are alive. Leaving the join to chance would let a late worker reach a
        // destroyed fixture.
        store.reset();
        joinAbandonedWorkers();
    }
    // Blocks until the completion has run and returns what it was given. Both a failed send and a
    // discarded answer come back as nullopt, so callers tell them apart through submissionError or
    // phase.
    std::optional<std::vector<InvitationReceipt>> submit() {
        bool finished = false;
        std::optional<std::vector<InvitationReceipt>> result;
        store->submit([&](auto receipts) {
            finished = true;
            result = std::move(receipts);
        });
        // The completion writes to locals of this function by reference, so it must have run
        // before the function returns.
        EXPECT_TRUE(executor.runUntil([&] { return finished; }));
        return result;
    }
    std::vector<std::string> sentKeys() const {
        std::vector<std::string> sent;
        for (const auto& call : repository->calls())
            sent.push_back(call.key);
        return sent;
    }
};

TEST(InviteComposerStore, ChipsAreValidatedDeduplicatedAndLimited) {
    Fixture f(3);
    // Comparison ignores case: the two spellings give one chip, and the call still returns true
    // because something was added.
    EXPECT_TRUE(f.store->add("a@b.io, A@B.io"));
    EXPECT_EQ(f.store->chips().size(), 1u);
    EXPECT_FALSE(f.store->add("a@b.io"));
    EXPECT_TRUE(f.store->add("nope nope"));
    EXPECT_EQ(f.store->chips().size(), 2u);  // the repeated invalid token is skipped
    EXPECT_EQ(f.store->chips()[1].statusMessage(), "That doesn't look like an email address.");
    EXPECT_TRUE(f.store->add("c@d.io e@f.io g@h.io"));
    EXPECT_EQ(f.store->chips().size(), 3u);
    EXPECT_TRUE(f.store->batchLimitReached());
    f.store->remove(f.store->chips()[1]);
    EXPECT_FALSE(f.store->batchLimitReached());
    EXPECT_EQ(f.store->pendingInputs().size(), 2u);

    // A role that is not offered is ignored and the current one stays.
    f.store->selectRole(WorkspaceRole::owner);
    EXPECT_EQ(f.store->role(), WorkspaceRole::member);
    f.store->updateCapabilities([] {
        auto c = capabilitiesJson().get<TeamAccessCapabilities>();
        // Member is no longer offered, so the store has to move to a role that is.
        c.invitableRoles = {WorkspaceRole::guest};
        return c;
    }());
    EXPECT_EQ(f.store->role(), WorkspaceRole::guest);
}

// Committed text leaves the field even when it adds no chip: a repeat, or an address past a full
// batch; blanks only stay.
TEST(InviteComposerStore, CommittedTextLeavesTheInputEvenWhenItAddsNoChip) {
    Fixture f(1);
    f.store->setDraft(" \n ");
    EXPECT_FALSE(f.store->commitDraft());
    EXPECT_EQ(f.store->draft(), " \n ");
    f.store->setDraft("ann@x.io");
    EXPECT_TRUE(f.store->commitDraft());
    EXPECT_EQ(f.store->draft(), "");
    // The first address repeats the existing chip and the second exceeds the limit of one. Neither
    // adds a chip, hence false, yet both clear the draft.
    for (const char* typed : {"ann@x.io", "bob@x.io"}) {
        f.store->setDraft(typed);
        EXPECT_FALSE(f.store->commitDraft()) << typed;
        EXPECT_EQ(f.store->draft(), "") << typed;
    }
    EXPECT_EQ(f.store->chips().size(), 1u);
    EXPECT_TRUE(f.store->batchLimitReached());
}

TEST(InviteComposerStore, AFailedBatchIsRetriedWithItsKeyAndAnEditDropsIt) {
    Fixture f;
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    f.repository->onCreate = [](const auto&) -> std::vector<InvitationReceipt> {
        throw InviteError(InviteError::Code::backendUnavailable, 503);
    };
    f.store->setDraft("ann@example.com");
    EXPECT_TRUE(f.store->canSubmit());
    EXPECT_EQ(f.submit(), std::nullopt);
    EXPECT_EQ(f.store->chips().size(), 1u);  // the typed address became a chip
    EXPECT_EQ(f.store->submissionError()->code(), InviteError::Code::backendUnavailable);
    EXPECT_EQ(f.submit(), std::nullopt);
    f.store->add("bob@example.com");
    EXPECT_EQ(f.store->phase(), InviteComposerStore::Phase(InviteComposerStore::Editing{}));
    f.repository->onCreate = [](const std::vector<InvitationInput>& inputs) {
        EXPECT_EQ(inputs.size(), 2u);
        // The first number is a position in the inputs sent. Position 2 lies past the two inputs
        // and matches no chip, but its queued state still counts, which gives the queuedCount of 2
        // below.
        return std::vector<InvitationReceipt>{{0, "r0", State::queued},
                                              {1, std::nullopt, State::duplicate},
                                              {2, std::nullopt, State::queued}};
    };
    const auto receipts = f.submit();
    ASSERT_TRUE(receipts);
    // The unchanged retry repeats inv_key1, and adding bob before the third send brings inv_key2.
    EXPECT_EQ(f.sentKeys(), (std::vector<std::string>{"inv_key1", "inv_key1", "inv_key2"}));
    EXPECT_TRUE(f.store->shouldRemainOpen());
    EXPECT_EQ(f.store->queuedCount(), 2u);
    ASSERT_EQ(f.store->failedChips().size(), 1u);
    EXPECT_EQ(f.store->failedChips()[0].normalized, "bob@example.com");
    EXPECT_EQ(f.store->currentAttemptKey(), std::nullopt);
}

// Records the thread on which each live copy of it goes: a completion may hold the last share of a
// store confined to the main thread, so none of its copies may be released on the worker.
struct ReleaseWitness {
    struct Seen {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
    };
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    // Cleared when the object is moved from, so that the empty shell left behind records nothing
    // when it goes.
    bool live = true;

    ReleaseWitness() = default;
    ReleaseWitness(const ReleaseWitness& other) : seen(other.seen), live(other.live) {}
    ReleaseWitness(ReleaseWitness&& other) noexcept
        : seen(other.seen), live(std::exchange(other.live, false)) {}
    // Assignment would overwrite a live witness without recording its release.
    ReleaseWitness& operator=(const ReleaseWitness&) = delete;
    ~ReleaseWitness() {
        if (!live)
            return;
        std::lock_guard lock(seen->mutex);
        seen->threads.push_back(std::this_thread::get_id());
    }
};

TEST(InviteComposerStore, ACompletionIsReleasedOnlyOnTheMainThread) {
    for (const bool fails : {false, true}) {
        Fixture f;
        if (fails)
            f.repository->onCreate = [](const auto&) -> std::vector<InvitationReceipt> {
                throw InviteError(InviteError::Code::seatLimitReached);
            };
        // Run at once so that the local witness is gone before the results are read. The shared
        // record outlives it through the returned pointer.
        const auto seen = [&] {
            ReleaseWitness witness;
            bool finished = false;
            f.store->add("ann@example.com");
            f.store->submit([witness, &finished](auto) { finished = true; });
            EXPECT_TRUE(f.executor.runUntil([&] { return finished; }));
            return witness.seen;
        }();
        f.store.reset();
        joinAbandonedWorkers();  // the worker has let go of everything it held
        std::lock_guard lock(seen->mutex);
        EXPECT_FALSE(seen->threads.empty());
        for (const auto& thread : seen->threads)
            EXPECT_EQ(thread, std::this_thread::get_id()) << (fails ? "failed" : "answered");
    }
}

TEST(InviteComposerStore, AnAnswerForAChangedTenantIsDroppedAndEditingResumes) {
    Fixture f;
    f.repository->onCreate = [&](const auto&) {
        // The flag flips after the submission was accepted and before its answer arrives, so a
        // check made only at the start would let the answer through.
        f.tenantValid = false;  // the workspace is switched while the call runs
        return std::vector<InvitationReceipt>{{0, std::nullopt, State::queued}};
    };
    f.store->add("ann@example.com");
    EXPECT_EQ(f.submit(), std::nullopt);
    EXPECT_EQ(f.store->phase(), InviteComposerStore::Phase(InviteComposerStore::Editing{}));
    EXPECT_FALSE(f.store->isSubmitting());
    EXPECT_EQ(f.store->chips()[0].receiptState, std::nullopt);
    EXPECT_FALSE(f.store->canSubmit());  // the gate still refuses for the old tenant
}

TEST(InviteComposerStore, EveryChangeOfTheBatchBetweenTwoFailedSendsMakesANewKey) {
    struct Case {
        const char* name;
        std::function<void(InviteComposerStore&)> edit;
        // Also the expected phase: an edit that calls for a new key returns the store to Editing,
        // while one that changes nothing leaves the failure in place.
        bool newKey;
    };
    auto capabilitiesWith = [](std::vector<WorkspaceRole> roles) {
        auto c = capabilitiesJson().get<TeamAccessCapabilities>();
        c.invitableRoles = std::move(roles);
        return c;
    };
    const std::vector<Case> cases = {
        {"nothing", [](auto&) {}, false},
        {"a typed character", [](auto& s) { s.setDraft("b"); }, true},
        {"a chip added", [](auto& s) { s.add("bob@example.com"); }, true},
        {"a repeated address", [](auto& s) { s.add("ANN@example.com"); }, false},
        {"a chip removed", [](auto& s) { s.remove(s.chips()[1]); }, true},
        {"another role", [](auto& s) { s.selectRole(WorkspaceRole::guest); }, true},
        {"a role not offered", [](auto& s) { s.selectRole(WorkspaceRole::owner); }, false},
        {"capabilities that keep the role",
         [=](auto& s) { s.updateCapabilities(capabilitiesWith({WorkspaceRole::member})); }, false},
        {"capabilities that replace the role",
         [=](auto& s) { s.updateCapabilities(capabilitiesWith({WorkspaceRole::guest})); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.repository->onCreate = [](const auto&) -> std::vector<InvitationReceipt> {
            // Not an InviteError, so the store has to report it as the unknown code.
            throw std::runtime_error("connection reset");
        };
        f.store->add("ann@example.com cat@example.com");
        EXPECT_EQ(f.submit(), std::nullopt);
        EXPECT_EQ(f.store->submissionError(), InviteError(InviteError::Code::unknown));
        c.edit(*f.store);
        EXPECT_EQ(f.store->phase() == InviteComposerStore::Phase(InviteComposerStore::Editing{}),
                  c.newKey);
        f.store->submit();
        ASSERT_TRUE(f.executor.runUntil([&] { return !f.store->isSubmitting(); }));
        EXPECT_EQ(f.sentKeys(),
                  (std::vector<std::string>{"inv_key1", c.newKey ? "inv_key2" : "inv_key1"}));
    }
}

TEST(InviteComposerStore, TheSheetClosesOnlyWhenNoAddressWasADuplicate) {
    Fixture f;
    f.store->add("ann@example.com, not-an-address");
    f.store->setDraft("bob@example.com");  // one typed address is part of the batch
    EXPECT_EQ(f.store->pendingInputs().size(), 2u);
    f.repository->onCreate = [](const std::vector<InvitationInput>& inputs) {
        EXPECT_EQ(inputs,
                  (std::vector<InvitationInput>{{"ann@example.com", WorkspaceRole::member},
                                                {"bob@example.com", WorkspaceRole::member}}));
        // Positions count the sent inputs, not the chips. The invalid chip sits between the two
        // addresses but is not sent, so position 1 is bob, whose chip is at index 2.
        return std::vector<InvitationReceipt>{{-1, std::nullopt, State::queued},
                                              {0, std::nullopt, State::queued},
                                              {1, std::nullopt, State::alreadyPending},
                                              {2, std::nullopt, State::alreadyPending}};
    };
    ASSERT_TRUE(f.submit());
    // Neither an invalid chip nor an address that is already pending keeps the sheet open.
    EXPECT_FALSE(f.store->shouldRemainOpen());
    EXPECT_EQ(f.store->queuedCount(), 4u);  // out-of-range receipts still count here
    ASSERT_EQ(f.store->chips().size(), 3u);
    EXPECT_EQ(f.store->chips()[0].statusMessage(), "Invitation queued");
    EXPECT_EQ(f.store->chips()[1].receiptState, std::nullopt);
    EXPECT_EQ(f.store->chips()[2].statusMessage(),
              "Already invited — resend from the pending list");
    EXPECT_TRUE(f.store->failedChips().empty());

    // A text that is not one address as a whole is not sent, but still becomes chips.
    f.store->setDraft("cat@example.com dan@example.com");
    f.repository->onCreate = [](const std::vector<InvitationInput>& inputs) {
        EXPECT_EQ(inputs.size(), 2u);
        return std::vector<InvitationReceipt>{{1, std::nullopt, State::duplicate}};
    };
    ASSERT_TRUE(f.submit());
    EXPECT_EQ(f.store->chips().size(), 5u);
    EXPECT_TRUE(f.store->shouldRemainOpen());
    // The count covers the latest answer alone: the four from the first submission are not carried
    // over.
    EXPECT_EQ(f.store->queuedCount(), 0u);
    ASSERT_EQ(f.store->failedChips().size(), 1u);
    EXPECT_EQ(f.store->failedChips()[0].statusMessage(), "Duplicate address in this batch");
}

TEST(InviteComposerStore, TheBatchLimitIsClampedToOneThroughTwenty) {
    // Pairs of the size given and the limit expected: 0 and -3 are raised to 1, 50 is lowered to
    // 20, and both ends of the range pass unchanged.
    for (const auto& [given, limit] :
         std::vector<std::pair<int, std::size_t>>{{0, 1}, {-3, 1}, {1, 1}, {20, 20}, {50, 20}}) {
        SCOPED_TRACE(given);
        Fixture f(given);
        EXPECT_EQ(f.store->maximumBatchSize(), limit);
    }
}

}  // namespace
}  // namespace velnor
