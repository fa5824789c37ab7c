/*
 * Exercises the in-memory task ledger by walking tasks through lease, start, approval, block,
 * retry, completion, failure and cancellation, and comparing the resulting records and errors.
 * Single-step checks are rows of Case: run() builds a fresh Scenario in the starting state,
 * applies the operation, and compares either the new state or the thrown error with the row.
 * Checks that need several steps, tasks or limits drive a ledger directly. No clock is read;
 * expiry follows from the seconds passed in, so a 30-second lease taken at 0 is live at 29 and
 * lapsed at 30.
 */
#include <thread>

#include <gtest/gtest.h>

#include "core/agents/policy/agent_task_lifecycle.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using S = AgentTaskState;
using LedgerError = AgentTaskLedgerError;

const Uuid kTask = uuid(1);
const Uuid kWorkspace = uuid(200);

// The creation second matters wherever the ledger orders records, and the workspace and connectors
// matter for the concurrency limits. The defaults stay out of the way: one shared workspace, no
// connectors and three attempts.
AgentTaskRecord task(Uuid id, std::optional<Uuid> parent = std::nullopt,
                     std::vector<std::string> connectors = {}, std::int64_t createdSecond = 0,
                     Uuid workspace = kWorkspace, std::int64_t maximumAttempts = 3) {
    // The retry policy has a base delay of 2 seconds and a cap of 30, so a retry scheduled at
    // second 5 after the first attempt is due at second 7.
    return AgentTaskRecord::make(id, workspace, std::nullopt, parent, uuid(21), "work",
                                 {1000, 10, 60}, {maximumAttempts, 2.0, 30.0},
                                 std::move(connectors), at(createdSecond));
}

// A ledger with one task of workspace 200, brought to a state by worker "w1" whose lease, taken
// at second 0, lapses at second 30. The time of every step is passed in, as the ledger expects.
struct Scenario {
    // One live lease per workspace, one per connector, and 30 seconds per lease.
    InMemoryAgentTaskLedger ledger{1, 1, 30.0};

    explicit Scenario(S state, std::int64_t maximumAttempts = 3) {
        ledger.enqueue(task(kTask, std::nullopt, {}, 0, kWorkspace, maximumAttempts));
        // Queued, failed and cancelled are reached straight from the queue, so these cases return
        // before any lease is taken. The rest share the lease at second 0 and the start at second
        // 1 below.
        switch (state) {
            case S::queued:
                return;
            case S::failed:
                // No lease exists yet, so the ledger accepts a failure reported by a worker that
                // holds nothing.
                ledger.fail(kTask, "w1", "broken", at(2));
                return;
            case S::cancelled:
                ledger.cancel(kTask, at(2), "owner");
                return;
            default:
                break;
        }
        ledger.lease(kTask, "w1", at(0));
        if (state == S::leased)
            return;
        ledger.start(kTask, "w1", at(1));
        // The last step decides whether the lease is still there. Waiting for approval and blocked
        // keep w1's lease until second 30, which lets w1 resume with start(); scheduling a retry
        // or completing drops it. Running needs no further step and takes the default branch.
        switch (state) {
            case S::waitingForApproval:
                ledger.awaitApproval(kTask, "w1", "email.send", at(2));
                break;
            case S::blocked:
                ledger.block(kTask, "w1", "a key", at(2));
                break;
            case S::retryScheduled:
                ledger.scheduleRetry(kTask, "w1", "flaky", at(2));
                break;
            case S::completed:
                ledger.complete(kTask, "w1", "done", at(2));
                break;
            default:
                break;
        }
    }
};

// A row sets exactly one of `to` and `error`; run() treats the unset one as an outcome that must
// not happen.
struct Case {
    const char* name;
    S from;
    // Returns the record the ledger hands back, so that run() can compare it with the one the
    // ledger stores.
    std::function<AgentTaskRecord(InMemoryAgentTaskLedger&)> operation;
    std::optional<S> to;               // the state after success
    std::optional<LedgerError> error;  // or the error, with the record unchanged
};

void run(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // A new ledger for each row, so one row's change cannot affect the next.
        Scenario scenario(c.from);
        const auto before = scenario.ledger.record(kTask);
        try {
            const auto after = c.operation(scenario.ledger);
            // Guards the dereference on the next line. Being an ASSERT, it also leaves run(), so
            // the rows after a wrong success are not tried.
            ASSERT_TRUE(c.to) << c.name << ": succeeded";
            EXPECT_EQ(after.state, *c.to) << c.name;
            // The returned record must equal the stored one, audit trail included, not just share
            // its state.
            EXPECT_EQ(scenario.ledger.record(kTask), after) << c.name;
        } catch (const LedgerError& e) {
            ASSERT_TRUE(c.error) << c.name << ": failed";
            EXPECT_EQ(e, *c.error) << c.name;
            // A refused operation must leave no trace, such as an extra audit entry or a moved
            // timestamp. Exhausted retries break this rule on purpose and so are tested apart from
            // the tables.
            EXPECT_EQ(scenario.ledger.record(kTask), before) << c.name;
        }
    }
}

TEST(InMemoryAgentTaskLedgerTest, Lease) {
    const auto lease = [](std::string worker, std::int64_t second) {
        // Captured by value because the inner lambda runs later, inside run(), when the worker and
        // second of this call are gone.
        return [=](InMemoryAgentTaskLedger& l) { return l.lease(kTask, worker, at(second)); };
    };
    // Leasing again is not a renewal: the holder gets an illegal transition, and only a heartbeat
    // extends the lease. A different worker is told that it does not hold the lease, here at
    // second 29, the last whole second before expiry at 30.
    run({
        {"queued", S::queued, lease("w2", 5), S::leased, {}},
        {"leased by the same worker",
         S::leased,
         lease("w1", 5),
         {},
         LedgerError::illegalTransition(S::leased, S::leased)},
        {"another worker's live lease",
         S::leased,
         lease("w2", 29),
         {},
         LedgerError::leaseNotHeld(kTask, "w2")},
        {"cancelled", S::cancelled, lease("w1", 5), {}, LedgerError::cancelled(kTask)},
        {"retry scheduled",
         S::retryScheduled,
         lease("w1", 5),
         {},
         LedgerError::illegalTransition(S::retryScheduled, S::leased)},
        {"unknown",
         S::queued,
         [](InMemoryAgentTaskLedger& l) { return l.lease(uuid(77), "w1", at(5)); },
         {},
         LedgerError::unknownTask(uuid(77))},
    });
    Scenario s(S::queued);
    const auto leased = s.ledger.lease(kTask, "w2", at(5));
    // Taken at second 5 with a 30-second duration, the lease expires at 35, and the acquisition
    // counts as the first heartbeat.
    EXPECT_EQ(leased.lease, (AgentTaskLease{"w2", at(5), at(35), at(5)}));
    EXPECT_EQ(leased.audit.back(),
              (AgentTaskAuditEntry{at(5), S::queued, S::leased, "w2", "lease acquired"}));
}

// Tasks 1 and 2 share workspace 200, while tasks 1 and 3 share the gmail connector across two
// workspaces. Leasing task 1 therefore blocks task 2 by the workspace limit and task 3 by the
// connector limit, which tests the two limits separately.
TEST(InMemoryAgentTaskLedgerTest, LeaseLimits) {
    InMemoryAgentTaskLedger ledger(1, 1, 30.0);
    ledger.enqueue(task(uuid(1), std::nullopt, {"gmail"}));
    ledger.enqueue(task(uuid(2), std::nullopt, {}));
    ledger.enqueue(task(uuid(3), std::nullopt, {"slack", "gmail"}, 0, uuid(201)));
    ledger.lease(uuid(1), "w1", at(0));
    EXPECT_EQ(
        [&] {
            try {
                ledger.lease(uuid(2), "w2", at(10));
            } catch (const LedgerError& e) {
                return e;
            }
            // Reached only if the lease succeeds; this unrelated error then makes the comparison
            // fail.
            return LedgerError::unknownTask({});
        }(),
        LedgerError::workspaceConcurrencyLimitReached(kWorkspace, 1));
    // Another workspace is free of the workspace limit but shares the connector's.
    try {
        ledger.lease(uuid(3), "w3", at(10));
        ADD_FAILURE() << "leased past the connector limit";
    } catch (const LedgerError& e) {
        // The error names gmail although slack comes first in the task's list, because gmail is
        // the connector that is used up.
        EXPECT_EQ(e, LedgerError::connectorConcurrencyLimitReached("gmail", 1));
    }
    // Once the first lease lapses, both can be leased.
    EXPECT_EQ(ledger.lease(uuid(2), "w2", at(30)).state, S::leased);
    // Task 1 is still in the leased state, as nothing has recovered it, but its lease ended at
    // second 30 and no longer counts. Task 2's new lease does not get in the way either: it
    // belongs to workspace 200 and uses no connector.
    EXPECT_EQ(ledger.lease(uuid(3), "w3", at(30)).state, S::leased);

    // A task waiting for approval does not count, even with a live lease.
    InMemoryAgentTaskLedger approvals(1, 5, 30.0);
    approvals.enqueue(task(uuid(1)));
    approvals.enqueue(task(uuid(2)));
    approvals.lease(uuid(1), "w1", at(0));
    approvals.start(uuid(1), "w1", at(1));
    approvals.awaitApproval(uuid(1), "w1", "email.send", at(2));
    // The workspace limit is 1 and task 1's lease would run to second 30, so this passes only
    // because the count looks at the task's state as well as its lease.
    EXPECT_EQ(approvals.lease(uuid(2), "w2", at(3)).state, S::leased);

    InMemoryAgentTaskLedger closed(0, 5, 30.0);
    closed.enqueue(task(uuid(1)));
    // A limit of 0 means no leases at all, not an unlimited number.
    EXPECT_THROW(closed.lease(uuid(1), "w1", at(0)), LedgerError);
}

TEST(InMemoryAgentTaskLedgerTest, StartHeartbeatAndApproval) {
    // Takes milliseconds so that the rows can sit right at the edge of expiry: 29,999 still
    // starts, 30,000 does not.
    const auto start = [](std::string worker, std::int64_t millis) {
        return [=](InMemoryAgentTaskLedger& l) {
            return l.start(kTask, worker, timestampFromMillis(millis));
        };
    };
    // The lease is checked before the state: starting a queued task reports a lease that is not
    // held, although queued to running is illegal too. Blocked and approval-waiting tasks resume
    // through the same start() because they kept their lease. A heartbeat at the moment of expiry
    // comes too late to revive it.
    run({
        {"just before expiry", S::leased, start("w1", 29'999), S::running, {}},
        {"at expiry", S::leased, start("w1", 30'000), {}, LedgerError::leaseExpired(kTask)},
        {"another worker",
         S::leased,
         start("w2", 5'000),
         {},
         LedgerError::leaseNotHeld(kTask, "w2")},
        {"no lease", S::queued, start("w1", 5'000), {}, LedgerError::leaseNotHeld(kTask, "w1")},
        {"resume from approval", S::waitingForApproval, start("w1", 5'000), S::running, {}},
        {"resume when blocked", S::blocked, start("w1", 5'000), S::running, {}},
        {"await approval",
         S::running,
         [](InMemoryAgentTaskLedger& l) {
             return l.awaitApproval(kTask, "w1", "email.send", at(3));
         },
         S::waitingForApproval,
         {}},
        {"await approval while leased",
         S::leased,
         [](InMemoryAgentTaskLedger& l) { return l.awaitApproval(kTask, "w1", "x", at(3)); },
         {},
         LedgerError::illegalTransition(S::leased, S::waitingForApproval)},
        {"heartbeat of a lapsed lease",
         S::running,
         [](InMemoryAgentTaskLedger& l) { return l.heartbeat(kTask, "w1", at(30)); },
         {},
         LedgerError::leaseExpired(kTask)},
    });
    Scenario s(S::leased);
    const auto started = s.ledger.start(kTask, "w1", at(1));
    // Attempts are counted when work starts, not when the lease is taken.
    EXPECT_EQ(started.attempts, 1);
    EXPECT_EQ(started.audit.back().note, "attempt 1");
    const auto beat = s.ledger.heartbeat(kTask, "w1", at(20));
    // The new expiry is counted from the heartbeat, 20 + 30 = 50, not added to the old expiry of
    // 30. The acquisition time stays at 0.
    EXPECT_EQ(beat.lease, (AgentTaskLease{"w1", at(0), at(50), at(20)}));
    // Heartbeats leave the audit trail and the update time alone, so regular renewals do not fill
    // the history.
    EXPECT_EQ(beat.audit, started.audit);
    EXPECT_EQ(beat.updatedAt, started.updatedAt);
}

TEST(InMemoryAgentTaskLedgerTest, CompleteAndFail) {
    const auto complete = [](std::string output, std::int64_t second) {
        return
            [=](InMemoryAgentTaskLedger& l) { return l.complete(kTask, "w1", output, at(second)); };
    };
    const auto fail = [](std::string worker, std::string reason) {
        return [=](InMemoryAgentTaskLedger& l) { return l.fail(kTask, worker, reason, at(5)); };
    };
    // Completing requires the caller's own live lease, so a queued task is refused for the lease
    // before its state is looked at. Failing requires only that no other worker holds a live
    // lease, which is why w9 can fail a queued task. A completed task has no lease left, so
    // failing it gets as far as the transition check.
    run({
        {"complete", S::running, complete("done", 5), S::completed, {}},
        {"complete with empty output",
         S::running,
         complete("", 5),
         {},
         LedgerError::completionWithoutOutput(kTask)},
        {"complete after the lease lapsed",
         S::running,
         complete("done", 31),
         {},
         LedgerError::leaseExpired(kTask)},
        {"complete without a lease",
         S::queued,
         complete("done", 5),
         {},
         LedgerError::leaseNotHeld(kTask, "w1")},
        {"fail a queued task", S::queued, fail("w9", "no access"), S::failed, {}},
        {"fail with an empty reason",
         S::running,
         fail("w1", ""),
         {},
         LedgerError::failureWithoutReason(kTask)},
        {"fail a completed task",
         S::completed,
         fail("w1", "late"),
         {},
         LedgerError::illegalTransition(S::completed, S::failed)},
        // Another worker cannot fail a task whose live lease it does not hold.
        {"fail under another worker's lease",
         S::running,
         fail("w2", "mine now"),
         {},
         LedgerError::leaseNotHeld(kTask, "w2")},
    });
    Scenario s(S::running);
    const auto done = s.ledger.complete(kTask, "w1", "done", at(5));
    EXPECT_EQ(done.terminalOutput, "done");
    EXPECT_FALSE(done.lease);
    // Completing and failing both stamp the notification time with the time of the step; exhausted
    // retries and cancellation leave it empty.
    EXPECT_EQ(done.completionNotifiedAt, at(5));
    Scenario f(S::running);
    const auto failed = f.ledger.fail(kTask, "w1", "broken", at(6));
    EXPECT_EQ(failed.failureReason, "broken");
    EXPECT_FALSE(failed.lease);
    EXPECT_EQ(failed.completionNotifiedAt, at(6));
    // Once the lease lapsed, anyone may fail it.
    Scenario lapsed(S::running);
    EXPECT_EQ(lapsed.ledger.fail(kTask, "w2", "abandoned", at(30)).state, S::failed);
}

TEST(InMemoryAgentTaskLedgerTest, BlockRetryAndRequeue) {
    const auto block = [](std::string worker, std::int64_t second) {
        return
            [=](InMemoryAgentTaskLedger& l) { return l.block(kTask, worker, "a key", at(second)); };
    };
    const auto retry = [](std::string worker, std::int64_t second) {
        return [=](InMemoryAgentTaskLedger& l) {
            return l.scheduleRetry(kTask, worker, "flaky", at(second));
        };
    };
    const auto requeue = [](std::int64_t second) {
        return [=](InMemoryAgentTaskLedger& l) { return l.requeue(kTask, at(second)); };
    };
    // Block and retry accept a task without a live lease, so retrying a queued task is refused for
    // its state and not for the lease. The retry in the early requeue row was scheduled at second
    // 2 and is due at 4, yet requeueing at 3 succeeds: the ledger leaves waiting for the due time
    // to the caller.
    run({
        {"block a queued task", S::queued, block("w9", 5), S::blocked, {}},
        {"block my running task", S::running, block("w1", 5), S::blocked, {}},
        {"block another worker's task",
         S::running,
         block("w2", 5),
         {},
         LedgerError::leaseNotHeld(kTask, "w2")},
        {"block after that lease lapsed", S::running, block("w2", 30), S::blocked, {}},
        {"retry a running task", S::running, retry("w1", 5), S::retryScheduled, {}},
        {"retry a queued task",
         S::queued,
         retry("w1", 5),
         {},
         LedgerError::illegalTransition(S::queued, S::retryScheduled)},
        {"retry another worker's task",
         S::running,
         retry("w2", 5),
         {},
         LedgerError::leaseNotHeld(kTask, "w2")},
        {"requeue a due retry early", S::retryScheduled, requeue(3), S::queued, {}},
        {"requeue a blocked task whose lease lapsed", S::blocked, requeue(30), S::queued, {}},
        // A live lease means a worker may still be running it.
        {"requeue under a live lease",
         S::running,
         requeue(5),
         {},
         LedgerError::leaseNotHeld(kTask, "scheduler")},
        {"requeue a queued task",
         S::queued,
         requeue(5),
         {},
         LedgerError::illegalTransition(S::queued, S::queued)},
    });

    Scenario s(S::running);
    const auto scheduled = s.ledger.scheduleRetry(kTask, "w1", "flaky", at(5));
    // One attempt has been made, so the base delay of 2 seconds applies: 5 + 2 = 7.
    EXPECT_EQ(scheduled.nextAttemptAt, at(7));
    EXPECT_FALSE(scheduled.lease);
    EXPECT_EQ(scheduled.audit.back().note, "retry in 2.0s: flaky");
    const auto requeued = s.ledger.requeue(kTask, at(6));
    EXPECT_EQ(requeued.audit.back(),
              (AgentTaskAuditEntry{at(6), S::retryScheduled, S::queued, "scheduler", "retry due"}));
    // Requeueing keeps the due time and the attempt count. If it reset the count, the maximum
    // number of attempts would never be reached.
    EXPECT_EQ(requeued.nextAttemptAt, at(7));
    EXPECT_EQ(requeued.attempts, 1);

    // The old worker's lapsed lease does not survive a requeue: it could otherwise start the task
    // again beside the next worker.
    Scenario blocked(S::blocked);
    EXPECT_FALSE(blocked.ledger.requeue(kTask, at(31)).lease);
    blocked.ledger.lease(kTask, "w2", at(32));
    // The task is now leased to w2 until second 62, so w1's start is refused.
    EXPECT_THROW(blocked.ledger.start(kTask, "w1", at(33)), LedgerError);
}

TEST(InMemoryAgentTaskLedgerTest, RetriesExhaustedStoresTheFailure) {
    Scenario s(S::running);
    s.ledger.scheduleRetry(kTask, "w1", "one", at(2));
    // The scenario has used attempt 1. Attempt 2 runs from second 20 and ends in another retry;
    // attempt 3 starts at 32 and is left running, so that the next request exceeds the limit of 3.
    // Its lease, taken at 31, lasts until 61 and still covers the call at 40.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        s.ledger.requeue(kTask, at(10 * attempt));
        s.ledger.lease(kTask, "w1", at(10 * attempt + 1));
        s.ledger.start(kTask, "w1", at(10 * attempt + 2));
        if (attempt < 3)
            s.ledger.scheduleRetry(kTask, "w1", "again", at(10 * attempt + 3));
    }
    try {
        s.ledger.scheduleRetry(kTask, "w1", "last", at(40));
        ADD_FAILURE() << "retried past the last attempt";
    } catch (const LedgerError& e) {
        EXPECT_EQ(e, LedgerError::retriesExhausted(kTask, 3));
    }
    // Unlike the other refusals, this one changes the record before it throws: the task is stored
    // as failed with the reason given, so a caller that catches the error must not assume the task
    // is untouched.
    const auto failed = s.ledger.record(kTask);
    EXPECT_EQ(failed.state, S::failed);
    EXPECT_EQ(failed.failureReason, "last");
    EXPECT_FALSE(failed.lease);
    EXPECT_FALSE(failed.completionNotifiedAt);
    EXPECT_EQ(failed.audit.back().note, "retries exhausted after 3 attempts");

    // With no attempts allowed, even a queued task has used them up. Exhaustion is checked before
    // the transition, or this would be an illegal move from queued to retry scheduled.
    Scenario none(S::queued, 0);
    try {
        none.ledger.scheduleRetry(kTask, "w1", "no attempts", at(1));
        ADD_FAILURE();
    } catch (const LedgerError& e) {
        EXPECT_EQ(e, LedgerError::retriesExhausted(kTask, 0));
    }
    EXPECT_EQ(none.ledger.record(kTask).state, S::failed);
}

TEST(InMemoryAgentTaskLedgerTest, RecoverExpiredLeases) {
    InMemoryAgentTaskLedger ledger(10, 10, 30.0);
    // Creation times run against the ids: task 1 is created at second 9 and task 2 at second 8.
    // Oldest first therefore puts 2 before 1, which an order by id would not.
    for (std::uint8_t n = 1; n <= 5; ++n)
        ledger.enqueue(task(uuid(n), std::nullopt, {}, 10 - n));
    for (std::uint8_t n = 1; n <= 4; ++n)
        ledger.lease(uuid(n), "w", at(0));
    ledger.start(uuid(2), "w", at(1));
    ledger.start(uuid(3), "w", at(1));
    ledger.awaitApproval(uuid(3), "w", "x", at(2));
    ledger.heartbeat(uuid(4), "w", at(10));  // lives until 40
    // At second 29 the leases taken at 0 still have one second left.
    EXPECT_TRUE(ledger.recoverExpiredLeases(at(29)).empty());
    // Oldest first; the approval-waiting and queued tasks are left alone.
    EXPECT_EQ(ledger.recoverExpiredLeases(at(30)), (std::vector<Uuid>{uuid(2), uuid(1)}));
    const auto recovered = ledger.record(uuid(1));
    EXPECT_EQ(recovered.state, S::queued);
    EXPECT_FALSE(recovered.lease);
    EXPECT_EQ(recovered.audit.back(), (AgentTaskAuditEntry{at(30), S::leased, S::queued, "recovery",
                                                           "lease expired; requeued"}));
    // The interrupted run still counts as an attempt after recovery.
    EXPECT_EQ(ledger.record(uuid(2)).attempts, 1);
    EXPECT_EQ(ledger.record(uuid(3)).state, S::waitingForApproval);
}

TEST(InMemoryAgentTaskLedgerTest, CancelCascadesOnceThroughTheTree) {
    InMemoryAgentTaskLedger ledger(10, 10, 30.0);
    const Uuid p = uuid(1), c1 = uuid(2), c2 = uuid(3), g = uuid(4), c3 = uuid(5);
    // The tree is p with children c1, c2 and c3, and g below c2. The creation seconds fix the
    // order in which the cancelled ids are returned.
    ledger.enqueue(task(p, std::nullopt, {}, 0));
    ledger.enqueue(task(c1, p, {}, 1));
    ledger.enqueue(task(c2, p, {}, 2));
    ledger.enqueue(task(g, c2, {}, 3));
    ledger.enqueue(task(c3, p, {}, 4));
    ledger.lease(c1, "w", at(5));
    ledger.start(c1, "w", at(5));
    ledger.lease(c2, "w", at(5));
    ledger.start(c2, "w", at(5));
    ledger.complete(c2, "w", "done", at(6));
    // The completed c2 is not cancelled or listed, but the walk goes on through it to g. Since g
    // comes before c3, the result is not level by level.
    EXPECT_EQ(ledger.cancel(p, at(7), "owner"), (std::vector<Uuid>{p, c1, g, c3}));
    for (const Uuid& id : {p, c1, g, c3}) {
        const auto r = ledger.record(id);
        EXPECT_EQ(r.state, S::cancelled);
        // The number in the token starts at 0 and rises to 1 with the cancellation.
        EXPECT_EQ(r.cancellationToken, (AgentCancellationToken{id, 1}));
        EXPECT_FALSE(r.lease);
        EXPECT_EQ(r.audit.back().actor, "owner");
        EXPECT_FALSE(r.completionNotifiedAt);
    }
    EXPECT_EQ(ledger.record(c2).state, S::completed);
    // Cancelling again is not an error: nothing is left to cancel, so the list is empty. An
    // unknown id does throw.
    EXPECT_TRUE(ledger.cancel(p, at(8), "owner").empty());
    EXPECT_THROW(ledger.cancel(uuid(99), at(8), "owner"), LedgerError);

    // A completed parent still cancels its unfinished children.
    InMemoryAgentTaskLedger finished(10, 10, 30.0);
    finished.enqueue(task(p));
    finished.enqueue(task(c1, p));
    // Puts p in a terminal state while c1 is still queued, so only c1 can be cancelled.
    finished.fail(p, "w", "x", at(1));
    EXPECT_EQ(finished.cancel(p, at(2), "owner"), (std::vector<Uuid>{c1}));

    // Parent links that form a cycle still end.
    InMemoryAgentTaskLedger cyclic(10, 10, 30.0);
    // The parent c1 is not in the ledger yet; enqueue accepts the link anyway, which is what makes
    // a cycle possible.
    cyclic.enqueue(task(p, c1, {}, 0));
    cyclic.enqueue(task(c1, p, {}, 1));
    cyclic.enqueue(task(g, g, {}, 2));
    EXPECT_EQ(cyclic.cancel(p, at(3), "owner"), (std::vector<Uuid>{p, c1}));
    EXPECT_EQ(cyclic.cancel(g, at(3), "owner"), (std::vector<Uuid>{g}));
}

TEST(InMemoryAgentTaskLedgerTest, IdempotentStepsRunOnce) {
    InMemoryAgentTaskLedger ledger(1, 1, 30.0);
    int runs = 0;
    const auto first =
        ledger.performIdempotently("k", at(1), [&] { return std::to_string(++runs); });
    const auto second =
        ledger.performIdempotently("k", at(2), [&] { return std::to_string(++runs); });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(first, (AgentIdempotentOutcome{"k", "1", at(1)}));
    // The second call returns the stored outcome, with result 1 and the time of the first call,
    // not second 2.
    EXPECT_EQ(second, first);
    EXPECT_EQ(ledger.recordedOutcome("k"), first);
    EXPECT_EQ(ledger.recordedOutcome(""), std::nullopt);
    EXPECT_FALSE(ledger.isDurable());

    // Callers on several threads with one key: the step still runs once.
    std::atomic<int> concurrentRuns{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            ledger.performIdempotently("shared", at(3), [&] {
                ++concurrentRuns;
                return std::string("once");
            });
        });
    // Joining before the count is read makes sure all eight callers are done, and a std::thread
    // destroyed while still joinable would end the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(concurrentRuns.load(), 1);
}

TEST(InMemoryAgentTaskLedgerTest, RecordsInCreationOrder) {
    InMemoryAgentTaskLedger ledger(1, 1, 30.0);
    ledger.enqueue(task(uuid(3), std::nullopt, {}, 5));
    ledger.enqueue(task(uuid(2), std::nullopt, {}, 1));
    ledger.enqueue(task(uuid(1), std::nullopt, {}, 5));
    std::vector<Uuid> ids;
    for (const auto& r : ledger.allRecords())
        ids.push_back(r.id);
    // Task 2 is the oldest. Tasks 3 and 1 share second 5, and the tie is broken by id, not by the
    // order in which they were enqueued.
    EXPECT_EQ(ids, (std::vector<Uuid>{uuid(2), uuid(1), uuid(3)}));
    EXPECT_THROW(ledger.record(uuid(9)), LedgerError);
}

}  // namespace
}  // namespace velnor
