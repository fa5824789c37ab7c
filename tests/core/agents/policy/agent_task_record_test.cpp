/*
 * Checks the task record and its value types without a ledger: which state changes are legal, what
 * a transition checks and alters, how leases, retry delays and budgets are computed, and how
 * records are written to and read from JSON. The tests start from plain values or from newRecord()
 * and call transition() directly, so the rules that involve workers and live leases play no part
 * here. Times are fixed seconds passed in by the tests.
 */
#include <gtest/gtest.h>

#include "core/agents/policy/agent_task_lifecycle.h"
#include "core/agents/policy/policy_json.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using S = AgentTaskState;
using LedgerError = AgentTaskLedgerError;

// A queued record created at second 5 with a parent but no conversation, so the JSON test has an
// optional field that is absent from the start.
AgentTaskRecord newRecord() {
    return AgentTaskRecord::make(uuid(1), uuid(200), std::nullopt, uuid(9), uuid(21), "do it",
                                 {1000, 10, 60}, {3, 2.0, 30.0}, {"gmail"}, at(5));
}

TEST(AgentTaskStateTest, TransitionTable) {
    // Listed by hand, so a new state is tested only once it is added here. The nine states give 81
    // pairs.
    const std::vector<S> all{S::queued,   S::leased,         S::running,   S::waitingForApproval,
                             S::blocked,  S::retryScheduled, S::completed, S::failed,
                             S::cancelled};
    // The terminal states have no row, which the loop reads as no way out. No state lists itself,
    // so moving to the current state is illegal too. A scheduled retry cannot be leased directly;
    // it has to go back to queued first.
    const std::map<S, std::set<S>> allowed{
        {S::queued, {S::leased, S::blocked, S::failed, S::cancelled}},
        {S::leased, {S::queued, S::running, S::blocked, S::failed, S::cancelled}},
        {S::running,
         {S::queued, S::waitingForApproval, S::blocked, S::retryScheduled, S::completed, S::failed,
          S::cancelled}},
        {S::waitingForApproval, {S::running, S::blocked, S::failed, S::cancelled}},
        {S::blocked, {S::queued, S::running, S::failed, S::cancelled}},
        {S::retryScheduled, {S::queued, S::failed, S::cancelled}},
    };
    for (const S from : all)
        for (const S to : all) {
            const auto row = allowed.find(from);
            const bool expected = row != allowed.end() && row->second.contains(to);
            EXPECT_EQ(canTransition(from, to), expected)
                << enumName(from) << " -> " << enumName(to);
        }
    EXPECT_TRUE(isTerminal(S::cancelled));
    EXPECT_FALSE(isTerminal(S::retryScheduled));
    EXPECT_TRUE(isSuccess(S::completed));
    EXPECT_FALSE(isSuccess(S::failed));
    // The stored names are in snake case; the spelling of the enumerator is not accepted.
    EXPECT_EQ(enumFromName<S>("waiting_for_approval"), S::waitingForApproval);
    EXPECT_EQ(enumFromName<S>("waitingForApproval"), std::nullopt);
}

TEST(AgentTaskRecordTest, ValuesOfTheRecord) {
    const AgentTaskLease lease{"w", at(0), at(10), at(0)};
    EXPECT_TRUE(lease.isValid(timestampFromMillis(9999)));
    // The expiry moment itself is outside the lease: 9,999 ms is valid, 10,000 ms is not.
    EXPECT_FALSE(lease.isValid(at(10)));

    const AgentRetryPolicy policy{3, 2.0, 30.0};
    std::vector<double> delays;
    for (int n = 0; n <= 6; ++n)
        delays.push_back(policy.delay(n));
    // The delay doubles from the base with each attempt after the first: 2, 4, 8, 16, then 32 cut
    // to the cap of 30. Zero attempts gives the plain base.
    EXPECT_EQ(delays, (std::vector<double>{2, 2, 4, 8, 16, 30, 30}));
    // With a base above the cap, the order of the checks shows: counts of zero or less return the
    // base of 5 uncapped, while the first attempt is already cut to 3.
    const AgentRetryPolicy inverted{3, 5.0, 3.0};
    EXPECT_EQ(inverted.delay(0), 5.0);
    EXPECT_EQ(inverted.delay(-3), 5.0);
    EXPECT_EQ(inverted.delay(1), 3.0);
    // The argument is the number of attempts already made, so 3 out of 3 leaves none and 3 out of
    // 4 leaves one.
    EXPECT_FALSE(policy.allowsAnotherAttempt(3));
    EXPECT_TRUE((AgentRetryPolicy{4, 1, 1}.allowsAnotherAttempt(3)));

    // Overspending gives zero, not a negative remainder: 100 - 150 becomes 0.
    EXPECT_EQ((AgentTaskBudget{100, 5, 60}.remaining(150, 9, 61)),
              (AgentRunBudgetRemaining{0, 0, 0}));
    EXPECT_EQ((AgentTaskBudget{100, 5, 60}.remaining(40, 1, 0)),
              (AgentRunBudgetRemaining{60, 4, 60}));

    // The four parts are joined by colons as they are, without escaping the colons inside the step
    // or the fingerprint.
    EXPECT_EQ(AgentIdempotencyKey::make(uuid(1), uuid(2), "send:mail", "ab:cd"),
              "00000000-0000-0000-0000-000000000001:00000000-0000-0000-0000-000000000002:send:"
              "mail:ab:cd");
}

TEST(AgentTaskRecordTest, ANewRecordIsQueuedWithItsCreationEntry) {
    const auto r = newRecord();
    EXPECT_EQ(r.state, S::queued);
    EXPECT_EQ(r.attempts, 0);
    EXPECT_EQ(r.cancellationToken, (AgentCancellationToken{uuid(1), 0}));
    EXPECT_EQ(r.updatedAt, at(5));
    // The creation entry has no state to come from, so `from` is empty rather than repeating
    // queued.
    EXPECT_EQ(
        r.audit,
        (std::vector<AgentTaskAuditEntry>{{at(5), std::nullopt, S::queued, "system", "queued"}}));
}

TEST(AgentTaskRecordTest, GuardedTransition) {
    const struct {
        const char* name;
        std::vector<S> path;  // moves made first
        S target;
        std::optional<std::string> output, reason;
        std::optional<LedgerError> error;
    } cases[] = {
        {"illegal before empty output",
         {},
         S::completed,
         "",
         {},
         LedgerError::illegalTransition(S::queued, S::completed)},
        {"empty output",
         {S::leased, S::running},
         S::completed,
         "",
         {},
         LedgerError::completionWithoutOutput(uuid(1))},
        {"output of one space", {S::leased, S::running}, S::completed, " ", {}, std::nullopt},
        {"absent reason", {}, S::failed, {}, {}, LedgerError::failureWithoutReason(uuid(1))},
        {"self move",
         {S::leased},
         S::leased,
         {},
         {},
         LedgerError::illegalTransition(S::leased, S::leased)},
        {"terminal",
         {S::cancelled},
         S::cancelled,
         {},
         {},
         LedgerError::illegalTransition(S::cancelled, S::cancelled)},
    };
    // The rows also fix the order of the checks. Completing a queued record with empty output
    // reports the illegal move, so the table is consulted before the output. Only empty text is
    // refused; a single space passes as output.
    for (const auto& c : cases) {
        auto r = newRecord();
        for (const S step : c.path)
            r.transition(step, at(6), "w", "step");
        // A full copy, so the comparison after an error covers the audit trail and the timestamps
        // as well as the state.
        const auto before = r;
        try {
            r.transition(c.target, at(7), "w", "go", c.output, c.reason);
            EXPECT_FALSE(c.error) << c.name;
            EXPECT_EQ(r.state, c.target);
        } catch (const LedgerError& e) {
            ASSERT_TRUE(c.error) << c.name;
            EXPECT_EQ(e, *c.error) << c.name;
            EXPECT_EQ(r, before) << c.name;  // unchanged on failure
        }
    }

    auto r = newRecord();
    // Set by hand because transition() does not create leases; it only drops them on entering a
    // terminal state.
    r.lease = AgentTaskLease{"w", at(5), at(50), at(5)};
    r.transition(S::blocked, at(6), "w", "blocked", {}, {}, "a key");
    EXPECT_EQ(r.blockedRequirement, "a key");
    EXPECT_TRUE(r.lease);  // kept outside terminal states
    r.transition(S::running, at(7), "w", "resumed");
    // Resuming does not clear the requirement, so its presence alone does not mean that the task
    // is blocked now.
    EXPECT_EQ(r.blockedRequirement, "a key");
    r.transition(S::waitingForApproval, at(8), "w", "approval");
    EXPECT_TRUE(r.lease);
    r.transition(S::failed, at(9), "w", "failed", {}, "gave up");
    EXPECT_FALSE(r.lease);
    EXPECT_EQ(r.failureReason, "gave up");
    EXPECT_EQ(r.audit.back(),
              (AgentTaskAuditEntry{at(9), S::waitingForApproval, S::failed, "w", "failed"}));
}

TEST(AgentTaskRecordTest, JsonForm) {
    auto r = newRecord();
    auto json = toJson(r);
    // Empty optionals are left out of the JSON, not written as null.
    EXPECT_FALSE(json.contains("lease"));
    EXPECT_FALSE(json.contains("conversationID"));
    EXPECT_FALSE(json["audit"][0].contains("from"));
    EXPECT_EQ(policy_json::decodeDocument<AgentTaskRecord>(json.dump()), r);
    // Fills in optional fields that were empty before, so that the second round trip covers them
    // as well.
    r.lease = AgentTaskLease{"w", at(5), at(50), at(6)};
    r.transition(S::leased, at(6), "w", "lease acquired");
    r.nextAttemptAt = at(70);
    r.blockedRequirement = "x";
    json = toJson(r);
    EXPECT_EQ(json["state"], "leased");
    EXPECT_EQ(json["audit"][1]["from"], "queued");
    EXPECT_EQ(policy_json::decodeDocument<AgentTaskRecord>(json.dump()), r);
    json["state"] = "waitingForApproval";
    EXPECT_THROW(policy_json::decodeDocument<AgentTaskRecord>(json.dump()), DecodingError);
    // Puts the valid state back, so that the missing budget is the only reason left for decoding
    // to fail.
    json["state"] = "leased";
    json.erase("budget");
    EXPECT_THROW(policy_json::decodeDocument<AgentTaskRecord>(json.dump()), DecodingError);

    const AgentIdempotentOutcome outcome{"k", "r", at(3)};
    EXPECT_EQ(policy_json::decodeDocument<AgentIdempotentOutcome>(toJson(outcome).dump()), outcome);
}

// Each entry pairs a field's name with a change to that field alone, and the new value has to
// differ from the starting one to show anything. A field added to one of these types needs its own
// entry here.
TEST(AgentTaskRecordTest, LeasesPoliciesBudgetsAuditAndOutcomesHashByEveryField) {
    expectHashedByEveryField<AgentTaskLease>(
        {"w1", at(1), at(11), at(2)},
        {{"workerID", [](auto& l) { l.workerID = "w2"; }},
         {"acquiredAt", [](auto& l) { l.acquiredAt = at(0); }},
         {"expiresAt", [](auto& l) { l.expiresAt = at(12); }},
         {"lastHeartbeat", [](auto& l) { l.lastHeartbeat = at(3); }}});
    expectHashedByEveryField<AgentRetryPolicy>(
        {3, 2.0, 30.0}, {{"maximumAttempts", [](auto& p) { p.maximumAttempts = 4; }},
                         {"baseDelaySeconds", [](auto& p) { p.baseDelaySeconds = 2.5; }},
                         {"maximumDelaySeconds", [](auto& p) { p.maximumDelaySeconds = 60.0; }}});
    expectHashedByEveryField<AgentTaskBudget>(
        {1000, 10, 60},
        {{"maximumTokens", [](auto& b) { b.maximumTokens = 999; }},
         {"maximumToolCalls", [](auto& b) { b.maximumToolCalls = 11; }},
         {"maximumWallClockSeconds", [](auto& b) { b.maximumWallClockSeconds = 59; }}});
    expectHashedByEveryField<AgentTaskAuditEntry>(
        {at(5), S::queued, S::leased, "w1", "leased"},
        {{"at", [](auto& e) { e.at = at(6); }},
         {"from", [](auto& e) { e.from.reset(); }},
         {"to", [](auto& e) { e.to = S::running; }},
         {"actor", [](auto& e) { e.actor = "scheduler"; }},
         {"note", [](auto& e) { e.note = "queued"; }}});
    expectHashedByEveryField<AgentIdempotentOutcome>(
        {"T:R:step:fp", "done", at(9)}, {{"key", [](auto& o) { o.key = "T:R:step:fp2"; }},
                                         {"result", [](auto& o) { o.result = "redone"; }},
                                         {"recordedAt", [](auto& o) { o.recordedAt = at(10); }}});
}

}  // namespace
}  // namespace velnor
