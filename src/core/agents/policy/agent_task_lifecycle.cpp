/*
 * Keeps agent tasks in memory and moves them through queueing, leasing, running, retry and a final
 * state, writing an audit entry for every change of state. A worker leases a queued task, starts
 * it, extends the lease with heartbeats and then completes, fails, blocks or retries it. The
 * ledger methods look the record up under one mutex, check lease and transition, and change the
 * record after those checks pass; refusals are thrown as AgentTaskLedgerError. Leases that lapse
 * are put back in the queue by a separate recovery call. The rest turns the same value types into
 * JSON and back and hashes them.
 */
#include "core/agents/policy/agent_task_lifecycle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/agents/policy/policy_json.h"

namespace velnor {

// ---- values -----------------------------------------------------------------------------------

double AgentRetryPolicy::delay(std::int64_t forAttempt) const {
    // Attempts count from 1, so 0 or less is treated like the first attempt and gets the base
    // delay.
    if (forAttempt < 1)
        return baseDelaySeconds;
    // Doubles per attempt and is then capped: with a base of 2 and a maximum of 10, attempts 1 to
    // 4 give 2, 4, 8 and 10, the last being 16 before the cap. A very high attempt makes pow
    // infinite, which the cap also brings down to the maximum when the base is positive.
    const double product = baseDelaySeconds * std::pow(2.0, static_cast<double>(forAttempt - 1));
    return product > maximumDelaySeconds ? maximumDelaySeconds : product;
}

// Overspending reads as 0, never as a negative number: a maximum of 100 with 130 spent leaves 0.
// The three amounts are worked out independently, so running out of one does not affect the
// others.
AgentRunBudgetRemaining AgentTaskBudget::remaining(std::int64_t spentTokens,
                                                   std::int64_t spentToolCalls,
                                                   std::int64_t elapsedSeconds) const {
    // Saturating, so spending far outside the 64-bit range still gives a number in it.
    const auto left = [](std::int64_t maximum, std::int64_t spent) -> std::int64_t {
        std::int64_t difference = 0;
        // The sign of spent tells which way the subtraction overflowed. Taking away a negative
        // amount can only overflow upwards, so the result is the largest value; taking away a
        // positive one can only overflow downwards, so nothing is left.
        if (__builtin_sub_overflow(maximum, spent, &difference))
            return spent < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
        return std::max<std::int64_t>(0, difference);
    };
    return {left(maximumTokens, spentTokens), left(maximumToolCalls, spentToolCalls),
            left(maximumWallClockSeconds, elapsedSeconds)};
}

// Builds the record in its queued state but stores it nowhere; the caller passes it to enqueue for
// the ledger to know it.
AgentTaskRecord AgentTaskRecord::make(const Uuid& id, const Uuid& workspaceID,
                                      std::optional<Uuid> conversationID,
                                      std::optional<Uuid> parentTaskID, const Uuid& agentID,
                                      std::string request, AgentTaskBudget budget,
                                      AgentRetryPolicy retryPolicy,
                                      std::vector<std::string> connectorIDs, Timestamp createdAt) {
    AgentTaskRecord r;
    r.id = id;
    r.workspaceID = workspaceID;
    r.conversationID = conversationID;
    r.parentTaskID = parentTaskID;
    r.agentID = agentID;
    r.request = std::move(request);
    r.state = AgentTaskState::queued;
    // The token carries the task's own ID and starts at version 0; cancel raises the version by
    // one.
    r.cancellationToken = {id, 0};
    // The first audit entry has no from state, which is why that field is optional in the entry
    // and in its JSON.
    r.audit.push_back({createdAt, std::nullopt, AgentTaskState::queued, "system", "queued"});
    r.budget = budget;
    r.retryPolicy = retryPolicy;
    r.connectorIDs = std::move(connectorIDs);
    r.createdAt = createdAt;
    r.updatedAt = createdAt;
    return r;
}

// Moves a record that the caller owns directly; the ledger methods below use requireTransition and
// applyMove instead. All three checks come before the first write, so a refused move leaves the
// record as it was. There is no lease check here.
void AgentTaskRecord::transition(AgentTaskState to, Timestamp at, const std::string& actor,
                                 const std::string& note, const std::optional<std::string>& output,
                                 const std::optional<std::string>& failure,
                                 const std::optional<std::string>& blocked) {
    if (!canTransition(state, to))
        throw AgentTaskLedgerError::illegalTransition(state, to);
    // An empty string counts as no reason, and likewise as no output for a completed task, so
    // neither end state can be reached here without text that explains it.
    if (to == AgentTaskState::failed && (!failure || failure->empty()))
        throw AgentTaskLedgerError::failureWithoutReason(id);
    if (to == AgentTaskState::completed && (!output || output->empty()))
        throw AgentTaskLedgerError::completionWithoutOutput(id);
    // Must come before state is overwritten, because the entry records the old state as its from
    // value.
    audit.push_back({at, state, to, actor, note});
    state = to;
    updatedAt = at;
    // Output, failure and blocked are stored whenever they are given, whatever the target state;
    // leaving one out keeps the earlier value.
    if (output)
        terminalOutput = output;
    if (failure)
        failureReason = failure;
    if (blocked)
        blockedRequirement = blocked;
    // A finished task has no worker, so its lease goes. A move to a state that is not terminal
    // leaves the lease in place.
    if (isTerminal(to))
        lease.reset();
}

// The same four inputs give the same key, which is how performIdempotently recognises a step it
// has already done. The run ID is part of it, so the same step in a new run gets a new key and is
// performed again.
std::string AgentIdempotencyKey::make(const Uuid& taskID, const Uuid& runID,
                                      std::string_view stepName,
                                      std::string_view argumentsFingerprint) {
    std::string key = taskID.uuidString();
    key += ':';
    key += runID.uuidString();
    key += ':';
    key += stepName;
    key += ':';
    key += argumentsFingerprint;
    return key;
}

// ---- JSON -------------------------------------------------------------------------------------

OrderedJson toJson(const AgentTaskLease& v) {
    OrderedJson j = OrderedJson::object();
    j["workerID"] = v.workerID;
    j["acquiredAt"] = policy_json::dateText(v.acquiredAt);
    j["expiresAt"] = policy_json::dateText(v.expiresAt);
    j["lastHeartbeat"] = policy_json::dateText(v.lastHeartbeat);
    return j;
}

// Reads back the keys that toJson writes, so a key renamed in one must be renamed in the other.
// The same holds for the other pairs below.
void decodeJsonValue(const JsonValue& v, AgentTaskLease& out) {
    requireObject(v, "lease");
    out.workerID = required<std::string>(v, "workerID");
    out.acquiredAt = policy_json::requiredDate(v, "acquiredAt");
    out.expiresAt = policy_json::requiredDate(v, "expiresAt");
    out.lastHeartbeat = policy_json::requiredDate(v, "lastHeartbeat");
}

OrderedJson toJson(const AgentRetryPolicy& v) {
    OrderedJson j = OrderedJson::object();
    j["maximumAttempts"] = v.maximumAttempts;
    j["baseDelaySeconds"] = v.baseDelaySeconds;
    j["maximumDelaySeconds"] = v.maximumDelaySeconds;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentRetryPolicy& out) {
    requireObject(v, "retry policy");
    out.maximumAttempts = required<std::int64_t>(v, "maximumAttempts");
    out.baseDelaySeconds = policy_json::requiredFiniteDouble(v, "baseDelaySeconds");
    out.maximumDelaySeconds = policy_json::requiredFiniteDouble(v, "maximumDelaySeconds");
}

OrderedJson toJson(const AgentTaskBudget& v) {
    OrderedJson j = OrderedJson::object();
    j["maximumTokens"] = v.maximumTokens;
    j["maximumToolCalls"] = v.maximumToolCalls;
    j["maximumWallClockSeconds"] = v.maximumWallClockSeconds;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentTaskBudget& out) {
    requireObject(v, "task budget");
    out.maximumTokens = required<std::int64_t>(v, "maximumTokens");
    out.maximumToolCalls = required<std::int64_t>(v, "maximumToolCalls");
    out.maximumWallClockSeconds = required<std::int64_t>(v, "maximumWallClockSeconds");
}

OrderedJson toJson(const AgentTaskAuditEntry& v) {
    OrderedJson j = OrderedJson::object();
    j["at"] = policy_json::dateText(v.at);
    // Left out for a task's first entry, which has no earlier state; the decoder reads the key as
    // optional to match.
    if (v.from)
        j["from"] = enumName(*v.from);
    j["to"] = enumName(v.to);
    j["actor"] = v.actor;
    j["note"] = v.note;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentTaskAuditEntry& out) {
    requireObject(v, "audit entry");
    out.at = policy_json::requiredDate(v, "at");
    out.from = optional<AgentTaskState>(v, "from");
    out.to = required<AgentTaskState>(v, "to");
    out.actor = required<std::string>(v, "actor");
    out.note = required<std::string>(v, "note");
}

OrderedJson toJson(const AgentTaskRecord& v) {
    OrderedJson j = OrderedJson::object();
    j["id"] = v.id.uuidString();
    j["workspaceID"] = v.workspaceID.uuidString();
    policy_json::putOptionalUuid(j, "conversationID", v.conversationID);
    policy_json::putOptionalUuid(j, "parentTaskID", v.parentTaskID);
    j["agentID"] = v.agentID.uuidString();
    j["request"] = v.request;
    j["state"] = enumName(v.state);
    // The key is written only while a lease is set, so a task without one comes back without one.
    if (v.lease)
        j["lease"] = toJson(*v.lease);
    j["attempts"] = v.attempts;
    policy_json::putOptionalDate(j, "nextAttemptAt", v.nextAttemptAt);
    j["cancellationToken"] = toJson(v.cancellationToken);
    policy_json::putOptional(j, "terminalOutput", v.terminalOutput);
    policy_json::putOptional(j, "failureReason", v.failureReason);
    policy_json::putOptional(j, "blockedRequirement", v.blockedRequirement);
    OrderedJson audit = OrderedJson::array();
    for (const auto& entry : v.audit)
        audit.push_back(toJson(entry));
    j["audit"] = std::move(audit);
    j["budget"] = toJson(v.budget);
    j["retryPolicy"] = toJson(v.retryPolicy);
    j["connectorIDs"] = v.connectorIDs;
    j["createdAt"] = policy_json::dateText(v.createdAt);
    j["updatedAt"] = policy_json::dateText(v.updatedAt);
    policy_json::putOptionalDate(j, "completionNotifiedAt", v.completionNotifiedAt);
    return j;
}

// Fills out field by field, so if a reader throws part way, out is left partly overwritten. Decode
// into a fresh record when the old value must survive a failure.
void decodeJsonValue(const JsonValue& v, AgentTaskRecord& out) {
    requireObject(v, "task record");
    out.id = required<Uuid>(v, "id");
    out.workspaceID = required<Uuid>(v, "workspaceID");
    out.conversationID = optional<Uuid>(v, "conversationID");
    out.parentTaskID = optional<Uuid>(v, "parentTaskID");
    out.agentID = required<Uuid>(v, "agentID");
    out.request = required<std::string>(v, "request");
    out.state = required<AgentTaskState>(v, "state");
    out.lease = optional<AgentTaskLease>(v, "lease");
    out.attempts = required<std::int64_t>(v, "attempts");
    out.nextAttemptAt = policy_json::optionalDate(v, "nextAttemptAt");
    out.cancellationToken = required<AgentCancellationToken>(v, "cancellationToken");
    out.terminalOutput = optional<std::string>(v, "terminalOutput");
    out.failureReason = optional<std::string>(v, "failureReason");
    out.blockedRequirement = optional<std::string>(v, "blockedRequirement");
    out.audit = required<std::vector<AgentTaskAuditEntry>>(v, "audit");
    out.budget = required<AgentTaskBudget>(v, "budget");
    out.retryPolicy = required<AgentRetryPolicy>(v, "retryPolicy");
    out.connectorIDs = required<std::vector<std::string>>(v, "connectorIDs");
    out.createdAt = policy_json::requiredDate(v, "createdAt");
    out.updatedAt = policy_json::requiredDate(v, "updatedAt");
    out.completionNotifiedAt = policy_json::optionalDate(v, "completionNotifiedAt");
}

OrderedJson toJson(const AgentIdempotentOutcome& v) {
    OrderedJson j = OrderedJson::object();
    j["key"] = v.key;
    j["result"] = v.result;
    j["recordedAt"] = policy_json::dateText(v.recordedAt);
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentIdempotentOutcome& out) {
    requireObject(v, "idempotent outcome");
    out.key = required<std::string>(v, "key");
    out.result = required<std::string>(v, "result");
    out.recordedAt = policy_json::requiredDate(v, "recordedAt");
}

// ---- errors -----------------------------------------------------------------------------------

AgentTaskLedgerError::AgentTaskLedgerError(Kind kind)
    : Error("taskLedgerRefused", "The task could not be changed."), kind_(kind) {}

// The factories share one set of payload fields, and what those mean depends on the kind. Here id_
// is the task that was asked for.
AgentTaskLedgerError AgentTaskLedgerError::unknownTask(const Uuid& id) {
    AgentTaskLedgerError e(Kind::unknownTask);
    e.id_ = id;
    return e;
}
AgentTaskLedgerError AgentTaskLedgerError::illegalTransition(AgentTaskState from,
                                                             AgentTaskState to) {
    AgentTaskLedgerError e(Kind::illegalTransition);
    e.from_ = from;
    e.to_ = to;
    return e;
}
// text_ is the worker that was refused, not the one that holds the lease.
AgentTaskLedgerError AgentTaskLedgerError::leaseNotHeld(const Uuid& taskID, std::string workerID) {
    AgentTaskLedgerError e(Kind::leaseNotHeld);
    e.id_ = taskID;
    e.text_ = std::move(workerID);
    return e;
}
AgentTaskLedgerError AgentTaskLedgerError::leaseExpired(const Uuid& taskID) {
    AgentTaskLedgerError e(Kind::leaseExpired);
    e.id_ = taskID;
    return e;
}
AgentTaskLedgerError AgentTaskLedgerError::completionWithoutOutput(const Uuid& taskID) {
    AgentTaskLedgerError e(Kind::completionWithoutOutput);
    e.id_ = taskID;
    return e;
}
AgentTaskLedgerError AgentTaskLedgerError::failureWithoutReason(const Uuid& taskID) {
    AgentTaskLedgerError e(Kind::failureWithoutReason);
    e.id_ = taskID;
    return e;
}
// number_ is the count of attempts already started, not the allowed maximum.
AgentTaskLedgerError AgentTaskLedgerError::retriesExhausted(const Uuid& taskID,
                                                            std::int64_t attempts) {
    AgentTaskLedgerError e(Kind::retriesExhausted);
    e.id_ = taskID;
    e.number_ = attempts;
    return e;
}
// Here id_ is a workspace rather than a task, and number_ is the limit that was reached, not the
// current count.
AgentTaskLedgerError AgentTaskLedgerError::workspaceConcurrencyLimitReached(const Uuid& workspaceID,
                                                                            std::int64_t limit) {
    AgentTaskLedgerError e(Kind::workspaceConcurrencyLimitReached);
    e.id_ = workspaceID;
    e.number_ = limit;
    return e;
}
AgentTaskLedgerError AgentTaskLedgerError::connectorConcurrencyLimitReached(std::string connectorID,
                                                                            std::int64_t limit) {
    AgentTaskLedgerError e(Kind::connectorConcurrencyLimitReached);
    e.text_ = std::move(connectorID);
    e.number_ = limit;
    return e;
}
AgentTaskLedgerError AgentTaskLedgerError::cancelled(const Uuid& taskID) {
    AgentTaskLedgerError e(Kind::cancelled);
    e.id_ = taskID;
    return e;
}
// id_ is the expected workspace and otherID_ the received one, so swapping the arguments would
// turn the report round.
AgentTaskLedgerError AgentTaskLedgerError::crossWorkspaceTask(const Uuid& expected,
                                                              const Uuid& received) {
    AgentTaskLedgerError e(Kind::crossWorkspaceTask);
    e.id_ = expected;
    e.otherID_ = received;
    return e;
}

// ---- ledger -----------------------------------------------------------------------------------

namespace {
using S = AgentTaskState;

Timestamp plusSeconds(Timestamp at, double seconds) {
    // Far-out or non-finite durations saturate instead of wrapping the clock around.
    constexpr double limit = 1e15;  // milliseconds: some 31,000 years
    // Rounds to whole milliseconds: 1.5 seconds becomes 1500, and 0.0004 seconds becomes 0.
    double millis = std::round(seconds * 1000.0);
    // Only NaN differs from itself. It has to be caught before the clamp, which would pass it
    // through, and converting NaN to an integer is undefined. A NaN duration thus adds nothing.
    if (!(millis == millis))
        millis = 0;
    // Keeps the value well inside the 64-bit range, so the cast below is defined even for an
    // infinite duration.
    millis = std::clamp(millis, -limit, limit);
    return at + std::chrono::milliseconds(static_cast<std::int64_t>(millis));
}

// Throws without touching the record, so callers run it before their first write.
void requireTransition(const AgentTaskRecord& r, S to) {
    if (!canTransition(r.state, to))
        throw AgentTaskLedgerError::illegalTransition(r.state, to);
}

// The caller must hold the task's live lease.
void requireHeldLease(const AgentTaskRecord& r, const std::string& workerID, Timestamp at) {
    // The holder is checked before the expiry, so a worker whose lease was taken over or dropped
    // is told leaseNotHeld, while leaseExpired means that its own lease ran out.
    if (!r.lease || r.lease->workerID != workerID)
        throw AgentTaskLedgerError::leaseNotHeld(r.id, workerID);
    if (!r.lease->isValid(at))
        throw AgentTaskLedgerError::leaseExpired(r.id);
}

// Another worker's live lease stands in the way; a lapsed one, or none, does not.
void refuseForeignLease(const AgentTaskRecord& r, const std::string& workerID, Timestamp at) {
    // Looser than requireHeldLease: a caller with no lease passes as long as nobody else's is
    // live. That lets fail, block and scheduleRetry act on a task whose lease has lapsed or was
    // never taken.
    if (r.lease && r.lease->isValid(at) && r.lease->workerID != workerID)
        throw AgentTaskLedgerError::leaseNotHeld(r.id, workerID);
}

// Checks nothing itself and leaves the lease alone: callers must have settled that the move is
// allowed, and must drop or set the lease themselves. The audit entry is written first because it
// needs the old state.
void applyMove(AgentTaskRecord& r, S to, Timestamp at, const std::string& actor, std::string note) {
    r.audit.push_back({at, r.state, to, actor, std::move(note)});
    r.state = to;
    r.updatedAt = at;
}

// What counts against the concurrency limits. A lapsed lease frees its slot at once, even before
// recoverExpiredLeases runs, and a task waiting for approval takes no slot although it may still
// have a lease.
bool holdsLiveSlot(const AgentTaskRecord& r, Timestamp at) {
    return (r.state == S::leased || r.state == S::running) && r.lease && r.lease->isValid(at);
}

// Oldest first, with the ID deciding between equal creation times. IDs are the keys of records_,
// so no two stored records tie and the order does not depend on how the map iterates.
bool earlier(const AgentTaskRecord* a, const AgentTaskRecord* b) {
    return std::tie(a->createdAt, a->id) < std::tie(b->createdAt, b->id);
}

// Serves as audit actor and also as the worker name that requeue compares with the lease holder,
// so no real worker should use this name.
constexpr std::string_view schedulerActor = "scheduler";
}  // namespace

// The limits are compared with >=, so they are the number of live tasks allowed. A workspace limit
// of 0 refuses every lease; a connector limit of 0 refuses just the tasks that name a connector.
InMemoryAgentTaskLedger::InMemoryAgentTaskLedger(std::int64_t workspaceConcurrencyLimit,
                                                 std::int64_t connectorConcurrencyLimit,
                                                 double leaseDurationSeconds)
    : workspaceConcurrencyLimit_(workspaceConcurrencyLimit),
      connectorConcurrencyLimit_(connectorConcurrencyLimit),
      leaseDurationSeconds_(leaseDurationSeconds) {}

// The caller must hold mutex_ and must not let the reference outlive the lock; the public methods
// hand out copies for that reason.
AgentTaskRecord& InMemoryAgentTaskLedger::find(const Uuid& taskID) {
    const auto it = records_.find(taskID);
    if (it == records_.end())
        throw AgentTaskLedgerError::unknownTask(taskID);
    return it->second;
}

const AgentTaskRecord& InMemoryAgentTaskLedger::find(const Uuid& taskID) const {
    const auto it = records_.find(taskID);
    if (it == records_.end())
        throw AgentTaskLedgerError::unknownTask(taskID);
    return it->second;
}

// The pointers lead into records_, so they are for use under the lock that the caller already
// holds.
std::vector<AgentTaskRecord*> InMemoryAgentTaskLedger::recordsInOrder() {
    std::vector<AgentTaskRecord*> out;
    out.reserve(records_.size());
    for (auto& [_, record] : records_)
        out.push_back(&record);
    std::sort(out.begin(), out.end(), earlier);
    return out;
}

Timestamp InMemoryAgentTaskLedger::leaseEnd(Timestamp at) const {
    return plusSeconds(at, leaseDurationSeconds_);
}

// A record with a known ID replaces the stored one completely, including its state, lease and
// audit trail.
void InMemoryAgentTaskLedger::enqueue(AgentTaskRecord record) {
    std::lock_guard lock(mutex_);
    // Copied first so that the key does not depend on a record that is being moved from.
    const Uuid id = record.id;
    records_.insert_or_assign(id, std::move(record));
}

AgentTaskRecord InMemoryAgentTaskLedger::record(const Uuid& taskID) const {
    std::lock_guard lock(mutex_);
    return find(taskID);
}

std::vector<AgentTaskRecord> InMemoryAgentTaskLedger::allRecords() const {
    std::lock_guard lock(mutex_);
    // Sorts pointers and copies the records afterwards, so the sort does not shuffle whole records
    // with their strings and audit lists.
    std::vector<const AgentTaskRecord*> ordered;
    ordered.reserve(records_.size());
    for (const auto& [_, record] : records_)
        ordered.push_back(&record);
    std::sort(ordered.begin(), ordered.end(), earlier);
    std::vector<AgentTaskRecord> out;
    out.reserve(ordered.size());
    for (const auto* record : ordered)
        out.push_back(*record);
    return out;
}

// Grants the task to a worker if both limits, any live lease and the transition allow it. Nothing
// is written until all checks pass. The limits come first, so a full workspace is reported even
// for a task that could not be leased anyway.
AgentTaskRecord InMemoryAgentTaskLedger::lease(const Uuid& taskID, const std::string& workerID,
                                               Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    // Checked separately so that the worker learns of the cancellation instead of getting a
    // general illegalTransition.
    if (r.state == S::cancelled)
        throw AgentTaskLedgerError::cancelled(taskID);
    // Counts the other live tasks of this workspace, leaving out the task itself. With a limit of
    // 2, one other live task lets the lease through and two refuse it.
    std::int64_t sameWorkspace = 0;
    for (const auto& [id, other] : records_)
        if (id != taskID && other.workspaceID == r.workspaceID && holdsLiveSlot(other, at))
            ++sameWorkspace;
    if (sameWorkspace >= workspaceConcurrencyLimit_)
        throw AgentTaskLedgerError::workspaceConcurrencyLimitReached(r.workspaceID,
                                                                     workspaceConcurrencyLimit_);
    // Every connector of the task needs a free slot, and the first full one is the one reported.
    // Connectors are counted across all workspaces, unlike the check above.
    for (const auto& connector : r.connectorIDs) {
        std::int64_t using_ = 0;
        for (const auto& [id, other] : records_) {
            if (id == taskID || !holdsLiveSlot(other, at))
                continue;
            const auto& names = other.connectorIDs;
            // Searching the list counts a task once per connector, even if it names that connector
            // twice.
            if (std::find(names.begin(), names.end(), connector) != names.end())
                ++using_;
        }
        if (using_ >= connectorConcurrencyLimit_)
            throw AgentTaskLedgerError::connectorConcurrencyLimitReached(
                connector, connectorConcurrencyLimit_);
    }
    refuseForeignLease(r, workerID, at);
    requireTransition(r, S::leased);
    applyMove(r, S::leased, at, workerID, "lease acquired");
    // Replaces any lapsed lease that is still on the record, with the expiry counted from now.
    r.lease = AgentTaskLease{workerID, at, leaseEnd(at), at};
    return r;
}

// The attempt is counted here and not in lease, so a lease that lapses before the work begins uses
// up no attempt.
AgentTaskRecord InMemoryAgentTaskLedger::start(const Uuid& taskID, const std::string& workerID,
                                               Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    requireHeldLease(r, workerID, at);
    requireTransition(r, S::running);
    // Runs before the increment, hence the + 1: with 0 attempts so far the note says "attempt 1"
    // and the count then becomes 1.
    applyMove(r, S::running, at, workerID, "attempt " + std::to_string(r.attempts + 1));
    r.attempts += 1;
    r.nextAttemptAt.reset();
    return r;
}

AgentTaskRecord InMemoryAgentTaskLedger::heartbeat(const Uuid& taskID, const std::string& workerID,
                                                   Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    requireHeldLease(r, workerID, at);
    // The new expiry counts from this heartbeat, not from the old expiry: a 60-second lease taken
    // at second 0 and renewed at 40 ends at 100. Once lapsed it can no longer be renewed, and
    // neither updatedAt nor the audit trail changes.
    r.lease->expiresAt = leaseEnd(at);
    r.lease->lastHeartbeat = at;
    return r;
}

// Returns the requeued IDs, oldest task first. The attempts count is kept, so a run cut short by a
// lost worker still counts towards the retry limit.
std::vector<Uuid> InMemoryAgentTaskLedger::recoverExpiredLeases(Timestamp at) {
    std::lock_guard lock(mutex_);
    std::vector<Uuid> out;
    for (AgentTaskRecord* r : recordsInOrder()) {
        if (r->state != S::leased && r->state != S::running)
            continue;
        // A leased or running task with no lease at all falls through and is requeued too, since
        // nobody can be shown to hold it.
        if (r->lease && r->lease->isValid(at))
            continue;
        r->lease.reset();
        applyMove(*r, S::queued, at, "recovery", "lease expired; requeued");
        out.push_back(r->id);
    }
    return out;
}

// Runs perform at most once per key that has a stored outcome; later calls get the first result
// with its first time, and their own at is ignored. The mutex is held while perform runs, so other
// threads' ledger calls wait for it.
AgentIdempotentOutcome InMemoryAgentTaskLedger::performIdempotently(
    const std::string& key, Timestamp at, const std::function<std::string()>& perform) {
    std::lock_guard lock(mutex_);
    if (const auto it = outcomes_.find(key); it != outcomes_.end())
        return it->second;
    // If perform throws, nothing is stored and the next call with this key runs it again.
    AgentIdempotentOutcome outcome{key, perform(), at};
    outcomes_.emplace(key, outcome);
    return outcome;
}

std::optional<AgentIdempotentOutcome> InMemoryAgentTaskLedger::recordedOutcome(
    const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (const auto it = outcomes_.find(key); it != outcomes_.end())
        return it->second;
    return std::nullopt;
}

// Needs the live lease, and keeps it: the worker can go on sending heartbeats while it waits,
// though the task no longer counts as a live slot.
AgentTaskRecord InMemoryAgentTaskLedger::awaitApproval(const Uuid& taskID,
                                                       const std::string& workerID,
                                                       const std::string& action, Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    requireHeldLease(r, workerID, at);
    requireTransition(r, S::waitingForApproval);
    applyMove(r, S::waitingForApproval, at, workerID, "awaiting approval for " + action);
    return r;
}

AgentTaskRecord InMemoryAgentTaskLedger::block(const Uuid& taskID, const std::string& workerID,
                                               const std::string& missingRequirement,
                                               Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    refuseForeignLease(r, workerID, at);
    requireTransition(r, S::blocked);
    applyMove(r, S::blocked, at, workerID, "blocked: " + missingRequirement);
    // The lease is not dropped, so requeue is refused while another worker's lease on the blocked
    // task is still live.
    r.blockedRequirement = missingRequirement;
    return r;
}

// Either schedules another attempt or, when the policy allows none, fails the task for good. An
// empty reason is refused only in the second case, where it becomes the failure reason.
AgentTaskRecord InMemoryAgentTaskLedger::scheduleRetry(const Uuid& taskID,
                                                       const std::string& workerID,
                                                       const std::string& reason, Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    refuseForeignLease(r, workerID, at);
    const std::int64_t n = r.attempts;
    if (!r.retryPolicy.allowsAnotherAttempt(n)) {
        requireTransition(r, S::failed);
        if (reason.empty())
            throw AgentTaskLedgerError::failureWithoutReason(taskID);
        applyMove(r, S::failed, at, workerID,
                  "retries exhausted after " + std::to_string(n) + " attempts");
        r.failureReason = reason;
        r.lease.reset();
        // Unlike the other refusals, this one is thrown after the record has changed: the task is
        // already failed and its lease gone. The caller must not take the exception to mean that
        // nothing happened.
        throw AgentTaskLedgerError::retriesExhausted(taskID, n);
    }
    // Uses the attempts already started: with a base of 2 and a large enough maximum, a task that
    // has run 3 times waits 8 seconds.
    const double d = r.retryPolicy.delay(n);
    requireTransition(r, S::retryScheduled);
    applyMove(r, S::retryScheduled, at, workerID,
              "retry in " + policy_json::decimalText(d) + "s: " + reason);
    r.lease.reset();
    r.nextAttemptAt = plusSeconds(at, d);
    return r;
}

// Does not compare at with nextAttemptAt, so the caller decides when the retry is due. That time
// stays on the record until start clears it.
AgentTaskRecord InMemoryAgentTaskLedger::requeue(const Uuid& taskID, Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    // A worker still holding a live lease may be running the task: requeueing it under that
    // worker would let a second worker run it at the same time.
    refuseForeignLease(r, std::string(schedulerActor), at);
    requireTransition(r, S::queued);
    applyMove(r, S::queued, at, std::string(schedulerActor), "retry due");
    r.lease.reset();
    return r;
}

// Stricter than fail: the worker must hold the live lease, so a worker that lost the task cannot
// deliver a result over its successor's.
AgentTaskRecord InMemoryAgentTaskLedger::complete(const Uuid& taskID, const std::string& workerID,
                                                  const std::string& output, Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    requireHeldLease(r, workerID, at);
    requireTransition(r, S::completed);
    if (output.empty())
        throw AgentTaskLedgerError::completionWithoutOutput(taskID);
    applyMove(r, S::completed, at, workerID, "completed");
    r.terminalOutput = output;
    r.lease.reset();
    r.completionNotifiedAt = at;
    return r;
}

// A live lease of one's own is not needed, just the absence of somebody else's, so a task can also
// be failed after its lease has lapsed.
AgentTaskRecord InMemoryAgentTaskLedger::fail(const Uuid& taskID, const std::string& workerID,
                                              const std::string& reason, Timestamp at) {
    std::lock_guard lock(mutex_);
    AgentTaskRecord& r = find(taskID);
    refuseForeignLease(r, workerID, at);
    requireTransition(r, S::failed);
    if (reason.empty())
        throw AgentTaskLedgerError::failureWithoutReason(taskID);
    applyMove(r, S::failed, at, workerID, "failed");
    r.failureReason = reason;
    r.lease.reset();
    r.completionNotifiedAt = at;
    return r;
}

// Cancels the task and all its descendants and returns the IDs that changed, parents before
// children. Leases are not consulted, so a running worker is overridden and its next heartbeat or
// complete throws leaseNotHeld.
std::vector<Uuid> InMemoryAgentTaskLedger::cancel(const Uuid& taskID, Timestamp at,
                                                  const std::string& actor) {
    std::lock_guard lock(mutex_);
    // Called for its exception: an unknown ID is refused here, before anything is touched.
    find(taskID);
    // Children by parent, each list in creation order: one pass instead of one per visit.
    std::unordered_map<Uuid, std::vector<AgentTaskRecord*>> children;
    for (AgentTaskRecord* r : recordsInOrder())
        if (r->parentTaskID)
            children[*r->parentTaskID].push_back(r);

    std::vector<Uuid> out;
    std::unordered_set<Uuid> visited;
    std::vector<Uuid> stack{taskID};
    while (!stack.empty()) {
        const Uuid id = stack.back();
        stack.pop_back();
        // Parent links are not checked on enqueue and may form a cycle.
        if (!visited.insert(id).second)
            continue;
        const auto found = records_.find(id);
        if (found == records_.end())
            continue;
        // Pushed in reverse so that the oldest child is popped first. If A has children B and C,
        // and B has D, the order is A, B, D, C.
        if (const auto it = children.find(id); it != children.end())
            for (auto child = it->second.rbegin(); child != it->second.rend(); ++child)
                stack.push_back((*child)->id);
        AgentTaskRecord& r = found->second;
        // Comes after the children are pushed, so a finished task is left as it is while its
        // unfinished descendants are still cancelled.
        if (isTerminal(r.state))
            continue;
        // Raising the version sets the token apart from copies handed out earlier, for example 0
        // before and 1 after.
        r.cancellationToken = {r.id, r.cancellationToken.version + 1};
        applyMove(r, S::cancelled, at, actor, "cancelled");
        r.lease.reset();
        out.push_back(r.id);
    }
    return out;
}

// ---- hashing ----------------------------------------------------------------------------------

std::size_t AgentTaskLease::hashValue() const {
    // Equal values must hash alike, so a field that equality ignores must not be combined here.
    // The same goes for the hashes below.
    return Hasher()
        .combine(workerID)
        .combine(acquiredAt)
        .combine(expiresAt)
        .combine(lastHeartbeat)
        .value();
}

std::size_t AgentRetryPolicy::hashValue() const {
    return Hasher()
        .combine(maximumAttempts)
        .combine(baseDelaySeconds)
        .combine(maximumDelaySeconds)
        .value();
}

std::size_t AgentTaskBudget::hashValue() const {
    return Hasher()
        .combine(maximumTokens)
        .combine(maximumToolCalls)
        .combine(maximumWallClockSeconds)
        .value();
}

std::size_t AgentTaskAuditEntry::hashValue() const {
    return Hasher().combine(at).combine(from).combine(to).combine(actor).combine(note).value();
}

std::size_t AgentIdempotentOutcome::hashValue() const {
    return Hasher().combine(key).combine(result).combine(recordedAt).value();
}

}  // namespace velnor
