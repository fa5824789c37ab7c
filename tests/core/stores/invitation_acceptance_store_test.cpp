/*
 * Walks an InvitationAcceptanceStore through the life of an invitation: a code arrives by link or
 * submit, waits for an identity, is previewed, and is then accepted or declined under an
 * idempotency key. The fake repository answers from handlers that run on a worker, and an answer
 * takes effect when the manual executor runs, which lets a test place another step in between.
 * Code and keys survive failures that can be retried and are dropped when the flow ends or the
 * code expires. The clock stands still unless a test advances it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <stdexcept>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/invitation_acceptance_store.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using namespace velnor::testing;
using Store = InvitationAcceptanceStore;

// The order of the members matters: the executor is built on the clock, and the store on the
// repository, executor, clock and key counter, so each is declared before what uses it.
struct Fixture {
    ManualClock clock;
    ManualMainExecutor executor{clock};
    std::shared_ptr<FakeTeamAccessRepository> repository =
        std::make_shared<FakeTeamAccessRepository>();
    // Numbers the idempotency keys as the store asks for them: inv_k1, then inv_k2. The tests tell
    // a reused key from a fresh one by this number.
    int keys = 0;
    // What the store hands on; a test sets these before the store calls them.
    std::function<void(const ActiveWorkspaceContext&)> onAccepted = [](const auto&) {};
    // Does nothing by default but is not empty, because calling an empty std::function throws.
    std::function<void()> onSwitchAccountRequested = [] {};
    std::shared_ptr<Store> store = Store::create(
        {.repository = repository,
         .executor = executor,
         .clock = clock,
         .makeIdempotencyKey = [this] { return "inv_k" + std::to_string(++keys); }});

    Fixture() {
        // Forwards to the member instead of handing it over, so a test can assign `onAccepted` at
        // any time before the call and still be heard.
        store->setOnAccepted(
            [this](const ActiveWorkspaceContext& context) { onAccepted(context); });
        store->setOnSwitchAccountRequested([this] { onSwitchAccountRequested(); });
    }
    ~Fixture() {
        // Release the store first, then join the workers it abandoned while the repository and
        // executor still exist. A test that has already reset the store loses nothing by the
        // second reset.
        store.reset();
        joinAbandonedWorkers();
    }

    // P is one of the phase types, and its contents are left for the test to compare. A failure
    // here leaves this helper and not the test, so the test's next lines still run.
    template <typename P>
    void waitFor() {
        ASSERT_TRUE(executor.runUntil([&] { return std::holds_alternative<P>(store->phase()); }));
    }
};

TEST(InvitationAcceptanceStore, AlreadyActiveShowsTheNameOfTheShownPreview) {
    Fixture f;
    f.repository->onPreview = [] { return previewJson(true, "Acme").get<InvitationPreview>(); };
    // The server says the user is already a member. The store counts that as accepted, but an
    // error brings no workspace context: the name has to come from the preview, and onAccepted is
    // not called.
    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(InviteError::Code::memberAlreadyActive, 409);
    };
    bool accepted = false;
    f.onAccepted = [&](const auto&) { accepted = true; };
    EXPECT_TRUE(f.store->handleDeepLink("velnor://invite/continue?code=abcdefgh"));
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::WaitingForAuthentication{}));
    f.store->applyIdentity("user-1");
    f.waitFor<Store::Review>();
    f.store->accept();
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Accepted{"Acme"}));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(f.store->hasRetainedHandoff());
}

TEST(InvitationAcceptanceStore, SettleWaitsForTheCurrentWork) {
    Fixture f;
    bool idle = false;
    // With nothing running, the callback is called inside settle itself, before it returns.
    f.store->settle([&] { idle = true; });
    EXPECT_TRUE(idle) << "no work";

    f.repository->onPreview = [] { return previewJson().get<InvitationPreview>(); };
    f.store->applyIdentity("user-1");
    f.store->submit("abcdefgh");
    bool previewed = false;
    f.store->settle([&] {
        previewed = true;
        EXPECT_TRUE(std::holds_alternative<Store::Review>(f.store->phase()))
            << "the outcome is applied first";
    });
    // The preview's result cannot have been applied yet, because the executor has not run since
    // submit.
    EXPECT_FALSE(previewed);
    f.waitFor<Store::Review>();
    EXPECT_TRUE(previewed);

    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(InviteError::Code::backendUnavailable, 503);
    };
    f.store->accept();
    bool cancelled = false;
    f.store->settle([&] { cancelled = true; });
    // Clearing ends the accept at once, so the waiting callback is called here and not when the
    // worker comes back. The 503 that may still arrive must not turn Idle into Failed.
    f.store->clear();
    EXPECT_TRUE(cancelled) << "the cancelled work has ended";
    f.executor.runUntilIdle();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Idle{}));
}

TEST(InvitationAcceptanceStore, AFailedAcceptIsRetriedWithTheSameKey) {
    Fixture f;
    f.repository->onPreview = [] { return previewJson().get<InvitationPreview>(); };
    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(InviteError::Code::backendUnavailable, 503);
    };
    f.store->applyIdentity("user-1");
    f.store->submit("abcdefgh");
    f.waitFor<Store::Review>();
    f.store->accept();
    f.waitFor<Store::Failed>();
    f.repository->onAccept = [] {
        return activeContextJson("Joined").get<ActiveWorkspaceContext>();
    };
    // A retry does not repeat the accept by itself. It loads the preview again, and the user
    // accepts from there.
    f.store->retry();
    f.waitFor<Store::Review>();
    f.store->accept();
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Accepted{"Joined"}));
    // One key for both requests tells the server that the second is the first one again, so an
    // accept whose answer was lost is not carried out twice.
    EXPECT_EQ(f.repository->keys("accept"), (std::vector<std::string>{"inv_k1", "inv_k1"}));

    // Another user signing in clears the flow; an expired code is unavailable without a request.
    f.store->submit("zzzzzzzz");
    f.store->applyIdentity("user-2");
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Idle{}));
}

// ---- shared steps of the tests below ----------------------------------------------------------

using Code = InviteError::Code;
using namespace std::chrono_literals;

// With accountMatches false the store shows a mismatch for b***@example.com, the masked address
// the tests below expect.
InvitationPreview preview(bool accountMatches = true, const char* name = "Acme") {
    return previewJson(accountMatches, name).get<InvitationPreview>();
}

// Signed in, link opened, preview shown.
void reachReview(Fixture& f, const std::string& code = "abcdefgh") {
    // A handler set by the test, or left from an earlier call, is kept. A second call with the
    // same user therefore runs just the submit and the preview.
    if (!f.repository->onPreview)
        f.repository->onPreview = [] { return preview(); };
    f.store->applyIdentity("user-1");
    f.store->submit(code);
    f.waitFor<Store::Review>();
}

TEST(InvitationAcceptanceStore, ALinkOpenedBeforeSignInWaitsAndTheFirstUserLoadsItsPreview) {
    Fixture f;
    f.repository->onPreview = [] { return preview(); };
    f.store->submit("abcdefgh");
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::WaitingForAuthentication{}));
    EXPECT_TRUE(f.store->isPresenting());
    EXPECT_EQ(f.repository->count("preview"), 0u);

    f.store->applyIdentity("user-1");
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::LoadingPreview{}));
    f.waitFor<Store::Review>();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Review{preview()}));

    // The same user again, or the same live link again, changes nothing and asks nothing.
    int notifications = 0;
    // Observing starts after the review is shown, so the count covers the three calls below and
    // nothing before them.
    auto token = f.store->observe([&](auto) { ++notifications; });
    f.store->applyIdentity("user-1");
    EXPECT_TRUE(f.store->handleDeepLink("velnor://invite/continue?code=abcdefgh"));
    // A link without a code is refused with false, and the flow already on screen stays as it is.
    EXPECT_FALSE(f.store->handleDeepLink("velnor://invite/continue"));
    f.executor.runUntilIdle();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(f.repository->count("preview"), 1u);

    // Another user clears the flow and forgets the code.
    f.store->applyIdentity("user-2");
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Idle{}));
    EXPECT_FALSE(f.store->hasRetainedHandoff());
    EXPECT_FALSE(f.store->isPresenting());
}

TEST(InvitationAcceptanceStore,
     AnUnauthenticatedAnswerParksTheCodeUntilTheUserIsBackWithTheKeyKept) {
    Fixture f;
    reachReview(f);
    // Atomic because the handler reads it on a worker while the test writes it on its own thread.
    std::atomic<bool> sessionExpired{true};
    f.repository->onAccept = [&]() -> ActiveWorkspaceContext {
        if (sessionExpired)
            throw InviteError(Code::unauthenticated, 401);
        return activeContextJson("Joined").get<ActiveWorkspaceContext>();
    };
    f.store->accept();
    f.waitFor<Store::WaitingForAuthentication>();
    EXPECT_TRUE(f.store->hasRetainedHandoff());

    sessionExpired = false;
    // The same user as before, yet not ignored this time: the store is waiting for authentication,
    // so the identity sets the parked code going again with a second preview.
    f.store->applyIdentity("user-1");
    f.waitFor<Store::Review>();
    EXPECT_EQ(f.repository->count("preview"), 2u);
    f.store->accept();
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(f.repository->keys("accept"), (std::vector<std::string>{"inv_k1", "inv_k1"}));
}

// One row for each way a preview can end. Answers that finish the invitation drop the code, while
// a mismatch or a failure that may pass keeps it for a later step.
TEST(InvitationAcceptanceStore, PreviewErrorsMapToTheirPhases) {
    struct Case {
        const char* name;
        std::function<InvitationPreview()> answer;
        Store::Phase expected;
        bool keepsCode;
        std::string text;  // the sentence shown for a failure
    };
    // The masked address travels inside the error here, where the first row takes it from the
    // preview; both must end in the same phase.
    const InviteError mismatch(Code::accountMismatch, 403, std::nullopt, std::nullopt,
                               "c***@example.com");
    // The 30 is the wait in seconds, and it comes back in the expected sentence as "Try again in
    // 30s."
    const InviteError limited(Code::rateLimited, 429, kRequestID, 30);
    const std::vector<Case> cases = {
        {"mismatch by answer", [] { return preview(false); },
         Store::AccountMismatch{"b***@example.com"}, true, ""},
        {"mismatch by error", [=]() -> InvitationPreview { throw mismatch; },
         Store::AccountMismatch{"c***@example.com"}, true, ""},
        {"workspace gone",
         []() -> InvitationPreview { throw InviteError(Code::workspaceUnavailable, 404); },
         Store::Unavailable{}, false, ""},
        {"not pending",
         []() -> InvitationPreview { throw InviteError(Code::invitationNotPending, 409); },
         Store::Unavailable{}, false, ""},
        {"invite gone",
         []() -> InvitationPreview { throw InviteError(Code::inviteUnavailable, 410); },
         Store::Unavailable{}, false, ""},
        {"rate limited", [=]() -> InvitationPreview { throw limited; }, Store::Failed{limited},
         true, "Too many attempts. Try again in 30s."},
        {"offline", []() -> InvitationPreview { throw InviteError(Code::offline); },
         Store::Failed{InviteError(Code::offline)}, true,
         "You're offline. Reconnect and try again."},
        {"not an InviteError", []() -> InvitationPreview { throw std::runtime_error("boom"); },
         Store::Failed{InviteError(Code::unknown)}, true, "Something went wrong. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.repository->onPreview = c.answer;
        f.store->applyIdentity("user-1");
        f.store->submit("abcdefgh");
        // Waits for any phase other than loading, so that a wrong outcome fails the comparison
        // below with both values shown instead of running into the wait's limit.
        ASSERT_TRUE(f.executor.runUntil(
            [&] { return !std::holds_alternative<Store::LoadingPreview>(f.store->phase()); }));
        EXPECT_EQ(f.store->phase(), c.expected);
        EXPECT_EQ(f.store->hasRetainedHandoff(), c.keepsCode);
        // The other phases carry no error, which is why their rows leave the text empty.
        if (const auto* failed = std::get_if<Store::Failed>(&f.store->phase())) {
            EXPECT_EQ(failed->error.neutralMessage(), c.text);
        }
    }
}

TEST(InvitationAcceptanceStore,
     AnExpiredCodeIsUnavailableWithoutARequestAndReopeningItStartsAfresh) {
    Fixture f;
    reachReview(f);
    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(Code::backendUnavailable, 503);
    };
    f.store->accept();
    f.waitFor<Store::Failed>();
    f.store->retry();
    f.waitFor<Store::Review>();

    // Just inside the client's 300 seconds the same link is still the live one.
    f.clock.advance(299s);
    f.store->submit("abcdefgh");
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Review{preview()}));
    EXPECT_EQ(f.repository->count("preview"), 2u);

    // Now exactly 300 seconds since the code was received, and that already counts as expired. The
    // store finds this out by itself: the accept count below is still 1, from the failed attempt.
    f.clock.advance(1s);
    f.store->accept();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Unavailable{}));
    EXPECT_FALSE(f.store->hasRetainedHandoff());
    // Unavailable holds no code, so neither call has anything to work on and no request is made.
    f.store->retry();
    f.store->decline();
    f.executor.runUntilIdle();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Unavailable{}));
    EXPECT_EQ(f.repository->count("accept"), 1u);
    EXPECT_EQ(f.repository->count("preview"), 2u);

    // The same link opened again is a new flow with a new key.
    f.repository->onAccept = [] {
        return activeContextJson("Joined").get<ActiveWorkspaceContext>();
    };
    // The key was forgotten together with the code, so accepting takes inv_k2 although the link is
    // the same.
    f.store->submit("abcdefgh");
    f.waitFor<Store::Review>();
    f.store->accept();
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(f.repository->keys("accept"), (std::vector<std::string>{"inv_k1", "inv_k2"}));
}

TEST(InvitationAcceptanceStore, TheSameLinkOnceItsLifeIsOverStartsAFreshFlow) {
    Fixture f;
    f.repository->onPreview = [] { return previewJson(true, "Acme").get<InvitationPreview>(); };
    f.store->applyIdentity("user-1");
    f.store->submit("abcdefgh");
    f.waitFor<Store::Review>();
    f.clock.advance(300s);
    // The same code at 299 seconds would be ignored as still live. At 300 it is taken as a newly
    // received one, so the preview loads again.
    f.store->submit("abcdefgh");
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::LoadingPreview{}));
    f.waitFor<Store::Review>();
    EXPECT_EQ(f.repository->count("preview"), 2u);
    // The new receive time gives it another 300 seconds.
    f.clock.advance(299s);
    // 599 seconds after the first submit but 299 after the second, so the link is live and no
    // third preview is asked for.
    f.store->submit("abcdefgh");
    EXPECT_EQ(f.repository->count("preview"), 2u);
}

TEST(InvitationAcceptanceStore, TheServersExpiryReplacesTheClientsRule) {
    struct Case {
        std::chrono::seconds serverLife;
        std::chrono::seconds elapsed;
        bool live;
    };
    // Each row contradicts the client's 300 seconds. A server life of 60 ends the code at 60, and
    // a life of 600 keeps it alive at 400.
    for (const auto& c : {Case{60s, 60s, false}, Case{600s, 400s, true}}) {
        SCOPED_TRACE(c.serverLife.count());
        Fixture f;
        // Fixed once, before the handler is set, so the second preview in the live row reports the
        // same instant and does not extend the life.
        const auto expiresAt = f.clock.now() + c.serverLife;
        f.repository->onPreview = [=] {
            auto p = preview();
            p.handoffExpiresAt = expiresAt;
            return p;
        };
        reachReview(f);
        f.clock.advance(c.elapsed);
        // Retry checks the expiry before it asks: the expired row goes straight to Unavailable
        // with its one preview, and the live row makes a second.
        f.store->retry();
        if (c.live) {
            f.waitFor<Store::Review>();
            EXPECT_EQ(f.repository->count("preview"), 2u);
        } else {
            EXPECT_EQ(f.store->phase(), Store::Phase(Store::Unavailable{}));
            EXPECT_EQ(f.repository->count("preview"), 1u);
        }
    }
}

TEST(InvitationAcceptanceStore, DeclineWorksFromReviewAndMismatchWithItsOwnKey) {
    Fixture f;
    reachReview(f);
    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(Code::backendUnavailable, 503);
    };
    f.store->accept();
    f.waitFor<Store::Failed>();
    // After a failure neither step is allowed until a retry has brought the preview back, so both
    // calls are ignored and the counts stay put.
    f.store->decline();  // only from review or a mismatch
    f.store->accept();
    EXPECT_EQ(f.repository->count("decline"), 0u);
    EXPECT_EQ(f.repository->count("accept"), 1u);

    f.store->retry();
    f.waitFor<Store::Review>();
    f.repository->onDecline = [] { throw InviteError(Code::offline); };
    f.store->decline();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Declining{}));
    f.waitFor<Store::Failed>();
    // A decline that could not be sent keeps the code, just as a failed accept does.
    EXPECT_TRUE(f.store->hasRetainedHandoff());

    // The account turns out not to match: accepting is refused, declining still works.
    f.repository->onPreview = [] { return preview(false); };
    f.store->retry();
    f.waitFor<Store::AccountMismatch>();
    f.store->accept();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::AccountMismatch{"b***@example.com"}));
    int switches = 0;
    f.onSwitchAccountRequested = [&] { ++switches; };
    f.store->requestAccountSwitch();
    EXPECT_EQ(switches, 1);

    f.repository->onDecline = [] {};
    f.store->decline();
    f.waitFor<Store::Declined>();
    EXPECT_FALSE(f.store->hasRetainedHandoff());
    EXPECT_EQ(f.repository->keys("accept"), (std::vector<std::string>{"inv_k1"}));
    // Accept and decline each hold a key of their own. The accept took inv_k1; the first decline
    // took inv_k2 and kept it through the failure, the retry and the mismatch, so the second one
    // repeats it.
    EXPECT_EQ(f.repository->keys("decline"), (std::vector<std::string>{"inv_k2", "inv_k2"}));

    // A finished flow holds no code: nothing more can be done but open a link or clear.
    f.store->retry();
    f.store->decline();
    EXPECT_EQ(f.store->phase(), Store::Phase(Store::Declined{}));
    // The two are the decline that failed offline and the one that went through.
    EXPECT_EQ(f.repository->count("decline"), 2u);
}

TEST(InvitationAcceptanceStore, AnAcceptAnsweredNotPendingForgetsCodeAndKey) {
    Fixture f;
    reachReview(f);
    f.repository->onAccept = []() -> ActiveWorkspaceContext {
        throw InviteError(Code::invitationNotPending, 409);
    };
    f.store->accept();
    f.waitFor<Store::Unavailable>();
    EXPECT_FALSE(f.store->hasRetainedHandoff());
    f.repository->onAccept = [] { return activeContextJson().get<ActiveWorkspaceContext>(); };
    // The same code is free to start over because the refusal ended its flow. The preview handler
    // is still the one set by the first call.
    reachReview(f);
    f.store->accept();
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(f.repository->keys("accept"), (std::vector<std::string>{"inv_k1", "inv_k2"}));
}

TEST(InvitationAcceptanceStore, AnAcceptedContextIsHandedOnRightAfterThePhaseTurnsAccepted) {
    Fixture f;
    reachReview(f);
    f.repository->onAccept = [] {
        return activeContextJson("Joined").get<ActiveWorkspaceContext>();
    };
    std::vector<std::string> handed;
    // The phase is checked inside the handler, so it must already be Accepted when the context is
    // handed on.
    f.onAccepted = [&](const ActiveWorkspaceContext& context) {
        EXPECT_EQ(f.store->phase(), Store::Phase(Store::Accepted{"Joined"}));
        handed.push_back(context.workspace.name);
    };
    f.store->accept();
    // Ignored while the first accept is running; a second request or a second hand-over would show
    // in the counts below.
    f.store->accept();  // already accepting
    f.waitFor<Store::Accepted>();
    EXPECT_EQ(handed, (std::vector<std::string>{"Joined"}));
    EXPECT_EQ(f.repository->count("accept"), 1u);
    EXPECT_FALSE(f.store->hasRetainedHandoff());
}

// The two handlers are properties the shell sets after creation: absent until then, and an
// accept or a switch request without them still runs its flow.
TEST(InvitationAcceptanceStore, HandlersAreAbsentUntilSetAndReadBackOnceSet) {
    Fixture f;
    // A second store beside the fixture's, which stays idle. It is given neither handlers nor a
    // source of keys, and its accept below still goes through.
    auto bare = Store::create(
        {.repository = f.repository, .executor = f.executor, .clock = f.clock});
    EXPECT_FALSE(bare->onAccepted());
    EXPECT_FALSE(bare->onSwitchAccountRequested());
    bare->requestAccountSwitch();  // nothing set: nothing happens

    f.repository->onPreview = [] { return preview(); };
    f.repository->onAccept = [] {
        return activeContextJson("Joined").get<ActiveWorkspaceContext>();
    };
    bare->applyIdentity("user-1");
    bare->submit("abcdefgh");
    ASSERT_TRUE(f.executor.runUntil(
        [&] { return std::holds_alternative<Store::Review>(bare->phase()); }));
    bare->accept();
    ASSERT_TRUE(f.executor.runUntil(
        [&] { return std::holds_alternative<Store::Accepted>(bare->phase()); }));
    EXPECT_EQ(bare->phase(), Store::Phase(Store::Accepted{"Joined"}));

    int switches = 0;
    std::vector<std::string> handed;
    bare->setOnSwitchAccountRequested([&] { ++switches; });
    bare->setOnAccepted(
        [&](const ActiveWorkspaceContext& context) { handed.push_back(context.workspace.name); });
    EXPECT_TRUE(bare->onAccepted());
    EXPECT_TRUE(bare->onSwitchAccountRequested());
    bare->requestAccountSwitch();
    EXPECT_EQ(switches, 1);
    // The first flow is finished, so another code runs a complete new one, this time with the
    // handlers in place.
    bare->submit("ijklmnop");
    ASSERT_TRUE(f.executor.runUntil(
        [&] { return std::holds_alternative<Store::Review>(bare->phase()); }));
    bare->accept();
    // Waits for the hand-over and not for the phase, since the phase turns Accepted first.
    ASSERT_TRUE(f.executor.runUntil([&] { return !handed.empty(); }));
    EXPECT_EQ(handed, (std::vector<std::string>{"Joined"}));
    // The handlers refer to `switches` and `handed`, which are declared after the store and would
    // be destroyed before it.
    bare.reset();
}

// Every later step drops the answer of the request before it, success or failure.
TEST(InvitationAcceptanceStore, LateAnswersAfterANewStepChangeNothing) {
    // Each row starts one request from the review, interrupts it once its answer is queued, and
    // names the phase the interruption alone would lead to.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> start;  // leaves one request running
        std::function<void(Fixture&)> interrupt;
        Store::Phase expected;
    };
    auto accept = [](Fixture& f) { f.store->accept(); };
    auto decline = [](Fixture& f) { f.store->decline(); };
    const std::vector<Case> cases = {
        {"new link while accepting", accept,
         [](Fixture& f) {
             // Another workspace name, so the expected review can come from the new link and not
             // from the first preview.
             f.repository->onPreview = [] { return preview(true, "Other"); };
             f.store->submit("zzzzzzzz");
         },
         Store::Review{preview(true, "Other")}},
        {"sign-out while accepting", accept, [](Fixture& f) { f.store->signOut(); }, Store::Idle{}},
        {"another user while accepting", accept,
         [](Fixture& f) { f.store->applyIdentity("user-2"); }, Store::Idle{}},
        {"dismiss while declining", decline, [](Fixture& f) { f.store->dismiss(); }, Store::Idle{}},
        {"retry while declining", decline, [](Fixture& f) { f.store->retry(); },
         Store::Review{preview()}},
        {"sign-out while previewing",
         [](Fixture& f) {
             f.repository->onPreview = [] { return preview(true, "Late"); };
             f.store->submit("yyyyyyyy");
         },
         [](Fixture& f) { f.store->signOut(); }, Store::Idle{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        reachReview(f);
        // Both requests would succeed, so an answer applied by mistake shows as Accepted or
        // Declined, or as a call to the handler.
        f.repository->onAccept = [] {
            return activeContextJson("Joined").get<ActiveWorkspaceContext>();
        };
        f.repository->onDecline = [] {};
        bool handed = false;
        f.onAccepted = [&](const auto&) { handed = true; };
        c.start(f);
        // The answer is back and queued for the main thread, but not applied yet.
        ASSERT_TRUE(f.executor.waitForPending(1));
        // The answer is already in the executor's queue, so stopping the worker could not hold it
        // back. The store has to recognise it as outdated when it is delivered.
        c.interrupt(f);
        f.executor.runUntilIdle();
        // Two of the interruptions start a preview of their own, and the comparison has to wait
        // for that one to finish.
        ASSERT_TRUE(f.executor.runUntil(
            [&] { return !std::holds_alternative<Store::LoadingPreview>(f.store->phase()); }));
        EXPECT_EQ(f.store->phase(), c.expected);
        EXPECT_FALSE(handed);
    }
}

// Destroying the store while its worker is stuck in the repository returns at once: the worker
// is still blocked afterwards, and its late answer is dropped instead of posted.
TEST(InvitationAcceptanceStore, DestroyingTheStoreDoesNotWaitForABlockedWorker) {
    Fixture f;
    // Shared and captured by value, so the blocked worker owns what it uses and does not depend on
    // the test's local variables.
    auto entered = std::make_shared<std::latch>(1);
    auto release = std::make_shared<std::latch>(1);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    f.repository->onPreview = [entered, release, answered] {
        entered->count_down();
        release->wait();  // deaf to the stop request on purpose
        *answered = true;
        return preview();
    };
    f.store->applyIdentity("user-1");
    f.store->submit("abcdefgh");
    // The worker must be inside the repository before the store goes; otherwise the request might
    // be stopped before it began, and nothing would be blocked.
    entered->wait();

    std::weak_ptr<Store> weak = f.store;
    f.store.reset();
    // Expired while the worker is still running, so the worker holds no owning reference that
    // would keep the store alive.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(*answered) << "the destructor did not wait for the worker";

    release->count_down();
    // Returns once the released worker has finished, which makes the two checks below final: no
    // later answer can still arrive.
    joinAbandonedWorkers();
    EXPECT_TRUE(*answered);
    EXPECT_EQ(f.executor.runUntilIdle(), 0u) << "the late answer is dropped, not posted";
}

}  // namespace
}  // namespace velnor
