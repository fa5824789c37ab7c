/*
 * Checks the state machine behind creating a workspace, in which an attempt moves from ready to
 * pending to a terminal outcome, or is cancelled before anything was sent. Beginning a submission
 * pairs the trimmed name with an idempotency key, and the pair is kept after a failed or ambiguous
 * answer so that a retry repeats it exactly. An answer counts only while a request is pending and
 * only with that request's key. Changing the name or beginning a new attempt discards the pair,
 * and the next submission draws a new key. The last test runs the whole cycle against a repository
 * whose first call fails.
 */
#include <gtest/gtest.h>

#include "core/tenancy/workspace_create_attempt.h"

namespace velnor {
namespace {

using Attempt = WorkspaceCreateAttempt;
using Outcome = Attempt::TerminalOutcome;
using Phase = Attempt::Phase;

// A key function that counts its calls and hands out "KEY-1", "KEY-2", ...
struct CountingKeys {
    // Shows how many keys were really made, which the returned submission alone cannot tell.
    int calls = 0;
    // The returned function captures this object by pointer, so the object must outlive every use
    // of it. Each call to function() gives another handle on the same counter, so numbering
    // continues across attempts.
    Attempt::KeyFunction function() {
        return [this] { return "KEY-" + std::to_string(++calls); };
    }
};

TEST(WorkspaceCreateAttempt, StartsReadyWithTheTrimmedName) {
    const Attempt attempt("  Acme Labs \n");
    EXPECT_EQ(attempt.normalizedName(), "Acme Labs");
    EXPECT_EQ(attempt.phase(), Phase::ready());
    EXPECT_EQ(attempt.submission(), std::nullopt);
    EXPECT_EQ(attempt.input(), (CreateWorkspaceInput{"Acme Labs", std::nullopt}));

    // A name that is blank after trimming is refused before the key function runs: the count stays
    // at 0 and the attempt stays ready.
    Attempt blank(" \t\n");
    CountingKeys keys;
    EXPECT_EQ(blank.beginSubmission(keys.function()), std::nullopt);
    EXPECT_EQ(blank.phase(), Phase::ready());
    EXPECT_EQ(keys.calls, 0);
}

// The key is made once per attempt and stored with the input. Sending the same pair again is what
// lets a repeated request be recognised as the same creation.
TEST(WorkspaceCreateAttempt, RetriesReuseTheSubmissionAndItsKey) {
    Attempt attempt("Acme");
    CountingKeys keys;
    const auto first = attempt.beginSubmission(keys.function());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (Attempt::Submission{{"Acme", std::nullopt}, "KEY-1"}));
    EXPECT_TRUE(attempt.isPending());

    // A second submission while one is in flight is refused without making a key.
    EXPECT_EQ(attempt.beginSubmission(keys.function()), std::nullopt);
    EXPECT_EQ(keys.calls, 1);

    // Each round ends by beginning the submission again, which puts the attempt back to pending;
    // without that the next resolve would be refused. Failed and ambiguous behave alike here: both
    // end the request and both leave it open to a retry.
    for (const auto outcome : {Outcome::failed, Outcome::ambiguous}) {
        EXPECT_TRUE(attempt.resolve(outcome, "KEY-1"));
        EXPECT_EQ(attempt.phase(), Phase::terminal(outcome));
        EXPECT_EQ(attempt.submission(), first);  // kept for the retry
        EXPECT_EQ(attempt.beginSubmission(keys.function()), first);
        EXPECT_TRUE(attempt.isPending());
    }
    EXPECT_EQ(keys.calls, 1);
}

TEST(WorkspaceCreateAttempt, SuccessEndsTheAttemptUntilANewOneBegins) {
    Attempt attempt("Acme");
    CountingKeys keys;
    ASSERT_TRUE(attempt.beginSubmission(keys.function()));
    EXPECT_TRUE(attempt.resolve(Outcome::succeeded, "KEY-1"));
    // A succeeded attempt cannot be sent again, unlike a failed or ambiguous one. The refused call
    // also leaves the terminal phase as it was.
    EXPECT_EQ(attempt.beginSubmission(keys.function()), std::nullopt);
    EXPECT_EQ(attempt.phase(), Phase::terminal(Outcome::succeeded));

    // Without an argument the name is kept and only the phase and submission are reset.
    attempt.beginNewAttempt();
    EXPECT_EQ(attempt.phase(), Phase::ready());
    EXPECT_EQ(attempt.normalizedName(), "Acme");
    const auto next = attempt.beginSubmission(keys.function());
    ASSERT_TRUE(next);
    // KEY-2 rather than KEY-3: the call refused after the success drew no key.
    EXPECT_EQ(next->idempotencyKey, "KEY-2");

    // The attempt is pending at this point, so this also shows that a new attempt may replace one
    // in flight. The given name is trimmed like the one passed to the constructor.
    attempt.beginNewAttempt(" Other ");
    EXPECT_EQ(attempt.normalizedName(), "Other");
    EXPECT_EQ(attempt.submission(), std::nullopt);
}

TEST(WorkspaceCreateAttempt, ResolveNeedsThePendingRequestsExactKey) {
    Attempt attempt("Acme");
    EXPECT_FALSE(attempt.resolve(Outcome::failed, "KEY-1"));  // still ready
    CountingKeys keys;
    ASSERT_TRUE(attempt.beginSubmission(keys.function()));
    // A full copy, so the comparison below covers the whole state and not only the phase.
    const Attempt before = attempt;
    // A different key, another letter case and a leading space are each refused, so keys are
    // compared exactly and without trimming.
    EXPECT_FALSE(attempt.resolve(Outcome::failed, "KEY-0"));
    EXPECT_FALSE(attempt.resolve(Outcome::failed, "key-1"));
    EXPECT_FALSE(attempt.resolve(Outcome::failed, " KEY-1"));
    EXPECT_EQ(attempt, before);
    EXPECT_TRUE(attempt.resolve(Outcome::failed, "KEY-1"));
    // The key is right but nothing is pending any more, so the first outcome stands and a late
    // success cannot overwrite it.
    EXPECT_FALSE(attempt.resolve(Outcome::succeeded, "KEY-1"));  // already ended
    EXPECT_EQ(attempt.phase(), Phase::terminal(Outcome::failed));
}

TEST(WorkspaceCreateAttempt, KeysAreTakenAsMadeAndBlankKeysRefused) {
    Attempt attempt("Acme");
    // A blank key is refused and leaves the attempt equal to a new one, so it can still be
    // submitted with a usable key. A key with other content keeps its spaces: " K " is stored as
    // made.
    EXPECT_EQ(attempt.beginSubmission([] { return std::string("  \t"); }), std::nullopt);
    EXPECT_EQ(attempt, Attempt("Acme"));
    const auto submission = attempt.beginSubmission([] { return std::string(" K "); });
    ASSERT_TRUE(submission);
    EXPECT_EQ(submission->idempotencyKey, " K ");
}

TEST(WorkspaceCreateAttempt, EditingTheNameStartsOverOnlyWhenItReallyChanges) {
    Attempt attempt("Acme");
    CountingKeys keys;
    ASSERT_TRUE(attempt.beginSubmission(keys.function()));
    ASSERT_TRUE(attempt.resolve(Outcome::ambiguous, "KEY-1"));
    // Names are compared after trimming, so "  Acme\n" equals "Acme". The edit reports false and
    // the stored key survives for the retry.
    EXPECT_FALSE(attempt.editName("  Acme\n"));
    EXPECT_EQ(attempt.submission()->idempotencyKey, "KEY-1");

    EXPECT_TRUE(attempt.editName("Acme Co"));
    EXPECT_EQ(attempt.phase(), Phase::ready());
    EXPECT_EQ(attempt.submission(), std::nullopt);
    const auto next = attempt.beginSubmission(keys.function());
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, (Attempt::Submission{{"Acme Co", std::nullopt}, "KEY-2"}));
}

// A new name while a request is in flight starts a new attempt; the old answer is refused.
TEST(WorkspaceCreateAttempt, EditingWhilePendingDropsTheSubmission) {
    CountingKeys keys;
    Attempt attempt("Acme");
    const auto inFlight = attempt.beginSubmission(keys.function());
    ASSERT_TRUE(inFlight);
    EXPECT_FALSE(attempt.editName(" Acme "));
    EXPECT_TRUE(attempt.isPending());
    EXPECT_EQ(attempt.submission(), inFlight);

    EXPECT_TRUE(attempt.editName("Acme Co"));
    EXPECT_EQ(attempt.normalizedName(), "Acme Co");
    EXPECT_EQ(attempt.phase(), Phase::ready());
    EXPECT_EQ(attempt.submission(), std::nullopt);
    // The key did belong to a real request, but the edit put the attempt back to ready, so its
    // answer no longer has anything to resolve.
    EXPECT_FALSE(attempt.resolve(Outcome::succeeded, inFlight->idempotencyKey));
    EXPECT_EQ(attempt.phase(), Phase::ready());

    const auto next = attempt.beginSubmission(keys.function());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->input.name, "Acme Co");
    EXPECT_NE(next->idempotencyKey, inFlight->idempotencyKey);
    // A failed answer for the current key ends in that outcome with the submission kept.
    EXPECT_TRUE(attempt.resolve(Outcome::failed, next->idempotencyKey));
    EXPECT_EQ(attempt.phase(), Phase::terminal(Outcome::failed));
    EXPECT_EQ(attempt.submission(), next);
}

// Cancelling is possible only from ready. Once a request has gone out it is refused, even after
// that request has failed.
TEST(WorkspaceCreateAttempt, CancelOnlyBeforeAnyRequest) {
    CountingKeys keys;
    Attempt fresh("Acme");
    EXPECT_TRUE(fresh.cancelBeforeSubmission());
    EXPECT_EQ(fresh.phase(), Phase::cancelledBeforeSubmission());
    EXPECT_FALSE(fresh.cancelBeforeSubmission());
    EXPECT_EQ(fresh.beginSubmission(keys.function()), std::nullopt);
    // Entering the same name does not reopen a cancelled attempt; a name that differs after
    // trimming does, and submission then works again.
    EXPECT_FALSE(fresh.editName("Acme"));
    EXPECT_EQ(fresh.beginSubmission(keys.function()), std::nullopt);
    EXPECT_TRUE(fresh.editName("Acme Co"));
    EXPECT_TRUE(fresh.beginSubmission(keys.function()));

    Attempt failed("Acme");
    ASSERT_TRUE(failed.beginSubmission(keys.function()));
    EXPECT_FALSE(failed.cancelBeforeSubmission());  // pending
    // The key is read from the submission because the shared counter has already served the other
    // attempt.
    ASSERT_TRUE(failed.resolve(Outcome::failed, failed.submission()->idempotencyKey));
    EXPECT_FALSE(failed.cancelBeforeSubmission());
    EXPECT_EQ(failed.phase(), Phase::terminal(Outcome::failed));
}

// The limit applies after trimming: 82 characters with a space at each end leave 80 and pass,
// while 81 are refused. The constructor accepts the long name; the refusal comes when submission
// begins, and the attempt stays ready.
TEST(WorkspaceCreateAttempt, NameLimitIsEightyCharacters) {
    CountingKeys keys;
    Attempt eighty(" " + std::string(80, 'n') + " ");
    EXPECT_TRUE(eighty.beginSubmission(keys.function()));
    Attempt eightyOne(std::string(81, 'n'));
    EXPECT_EQ(eightyOne.beginSubmission(keys.function()), std::nullopt);
    EXPECT_EQ(eightyOne.phase(), Phase::ready());
}

// Without a key function the attempt makes its own key of 32 hex digits, with no hyphens. A retry
// must return that same key, and only a new attempt may produce another.
TEST(WorkspaceCreateAttempt, DefaultKeysAreFreshUpperCaseHex) {
    Attempt attempt("Acme");
    const auto first = attempt.beginSubmission();
    ASSERT_TRUE(first);
    const auto& key = first->idempotencyKey;
    ASSERT_EQ(key.size(), 32u);
    for (const char c : key)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << key;
    ASSERT_TRUE(attempt.resolve(Outcome::ambiguous, key));
    EXPECT_EQ(attempt.beginSubmission()->idempotencyKey, key);
    attempt.beginNewAttempt();
    EXPECT_NE(attempt.beginSubmission()->idempotencyKey, key);
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// A repository that fails the first call as offline, then creates the workspace once per key.
class FlakyRepository final : public WorkspaceRepository {
  public:
    std::vector<std::string> keysSeen;

    ActiveWorkspaceContext createWorkspace(const CreateWorkspaceInput& input,
                                           const std::string& idempotencyKey,
                                           std::stop_token) override {
        // Recorded before the throw, so the failed call counts too. The size is then 1 only during
        // the first call, and the test can compare both keys.
        keysSeen.push_back(idempotencyKey);
        if (keysSeen.size() == 1)
            throw WorkspaceAccessError(WorkspaceAccessError::Code::offline);
        ActiveWorkspaceContext context;
        context.requestID = "req_0123456789abcdef0123456789abcdef";
        context.workspace.name = input.name;
        return context;
    }

    // The remaining overrides exist only so the class can be instantiated; the test does not call
    // them.
    WorkspaceBootstrap bootstrap(std::stop_token) override { return {}; }
    ActiveWorkspaceContext activateWorkspace(const TenantID<WorkspaceScope>&,
                                             std::optional<std::int64_t>,
                                             std::stop_token) override {
        return {};
    }
    void leaveWorkspace(const TenantID<WorkspaceScope>&, const std::string&,
                        std::stop_token) override {}
};

TEST(WorkspaceCreateAttempt, AnUnconfirmedRequestIsRetriedWithItsKeyThroughTheRepository) {
    FlakyRepository repository;
    Attempt attempt(" Acme ");
    auto submission = attempt.beginSubmission();
    ASSERT_TRUE(submission);
    try {
        repository.createWorkspace(submission->input, submission->idempotencyKey, {});
        // Ends the test if nothing was thrown, since the retry below would otherwise be checked
        // against a request that had succeeded.
        FAIL() << "expected the first call to fail";
    } catch (const WorkspaceAccessError& error) {
        ASSERT_TRUE(error.isRetryable());
        // Being offline leaves it open whether the request arrived, hence ambiguous. The attempt
        // must be resolved before the retry, because a pending one refuses a second submission.
        EXPECT_TRUE(attempt.resolve(Outcome::ambiguous, submission->idempotencyKey));
    }
    const auto retry = attempt.beginSubmission();
    ASSERT_EQ(retry, submission);
    const auto context = repository.createWorkspace(retry->input, retry->idempotencyKey, {});
    EXPECT_TRUE(attempt.resolve(Outcome::succeeded, retry->idempotencyKey));
    EXPECT_EQ(context.workspace.name, "Acme");
    ASSERT_EQ(repository.keysSeen.size(), 2u);
    EXPECT_EQ(repository.keysSeen[0], repository.keysSeen[1]);
}

}  // namespace
}  // namespace velnor
