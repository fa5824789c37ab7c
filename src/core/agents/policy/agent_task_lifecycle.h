#pragma once

// Agent task records over their whole life: lease, retry policy, budget, audit trail and the
// guarded transition; the errors of the task ledger; and the in-memory ledger that leases, runs,
// retries, blocks, completes, fails and cancels tasks and runs idempotent steps once.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/agents/policy/agent_context_packet.h"
#include "core/agents/policy/agent_task_state.h"
#include "core/foundation/error.h"
#include "core/models/hashing.h"

namespace velnor {

struct AgentTaskLease {
    std::string workerID;
    Timestamp acquiredAt{};
    Timestamp expiresAt{};  // valid strictly before this instant
    Timestamp lastHeartbeat{};
    bool operator==(const AgentTaskLease&) const = default;
    std::size_t hashValue() const;
    bool isValid(Timestamp at) const { return at < expiresAt; }
};

struct AgentRetryPolicy {
    std::int64_t maximumAttempts = 0;
    double baseDelaySeconds = 0;
    double maximumDelaySeconds = 0;
    bool operator==(const AgentRetryPolicy&) const = default;
    std::size_t hashValue() const;

    // base × 2^(attempt − 1), capped; the base itself, uncapped, below attempt 1.
    double delay(std::int64_t forAttempt) const;
    bool allowsAnotherAttempt(std::int64_t after) const { return after < maximumAttempts; }
};

struct AgentTaskBudget {
    std::int64_t maximumTokens = 0;
    std::int64_t maximumToolCalls = 0;
    std::int64_t maximumWallClockSeconds = 0;
    bool operator==(const AgentTaskBudget&) const = default;
    std::size_t hashValue() const;
    // Never below zero.
    AgentRunBudgetRemaining remaining(std::int64_t spentTokens, std::int64_t spentToolCalls,
                                      std::int64_t elapsedSeconds) const;
};

struct AgentTaskAuditEntry {
    Timestamp at{};
    std::optional<AgentTaskState> from;  // absent only for the creation entry
    AgentTaskState to = AgentTaskState::queued;
    std::string actor;
    std::string note;
    bool operator==(const AgentTaskAuditEntry&) const = default;
    std::size_t hashValue() const;
};

struct AgentTaskRecord {
    Uuid id;
    Uuid workspaceID;
    std::optional<Uuid> conversationID;
    std::optional<Uuid> parentTaskID;
    Uuid agentID;
    std::string request;
    AgentTaskState state = AgentTaskState::queued;
    std::optional<AgentTaskLease> lease;
    std::int64_t attempts = 0;
    std::optional<Timestamp> nextAttemptAt;
    AgentCancellationToken cancellationToken;
    std::optional<std::string> terminalOutput;
    std::optional<std::string> failureReason;
    std::optional<std::string> blockedRequirement;
    std::vector<AgentTaskAuditEntry> audit;
    AgentTaskBudget budget;
    AgentRetryPolicy retryPolicy;
    std::vector<std::string> connectorIDs;
    Timestamp createdAt{};
    Timestamp updatedAt{};
    std::optional<Timestamp> completionNotifiedAt;

    bool operator==(const AgentTaskRecord&) const = default;

    // A new queued record with its creation entry and a token of version 0.
    static AgentTaskRecord make(const Uuid& id, const Uuid& workspaceID,
                                std::optional<Uuid> conversationID,
                                std::optional<Uuid> parentTaskID, const Uuid& agentID,
                                std::string request, AgentTaskBudget budget,
                                AgentRetryPolicy retryPolicy, std::vector<std::string> connectorIDs,
                                Timestamp createdAt);

    // Throws AgentTaskLedgerError and leaves the record unchanged when the move is refused.
    void transition(AgentTaskState to, Timestamp at, const std::string& actor,
                    const std::string& note, const std::optional<std::string>& output = {},
                    const std::optional<std::string>& failureReason = {},
                    const std::optional<std::string>& blockedRequirement = {});
};

struct AgentIdempotentOutcome {
    std::string key;
    std::string result;
    Timestamp recordedAt{};
    bool operator==(const AgentIdempotentOutcome&) const = default;
    std::size_t hashValue() const;
};

struct AgentIdempotencyKey {
    // "TASK-UUID:RUN-UUID:step:fingerprint"; nothing is escaped or trimmed.
    static std::string make(const Uuid& taskID, const Uuid& runID, std::string_view stepName,
                            std::string_view argumentsFingerprint);
};

OrderedJson toJson(const AgentTaskLease& v);
void decodeJsonValue(const JsonValue& v, AgentTaskLease& out);
OrderedJson toJson(const AgentRetryPolicy& v);
void decodeJsonValue(const JsonValue& v, AgentRetryPolicy& out);
OrderedJson toJson(const AgentTaskBudget& v);
void decodeJsonValue(const JsonValue& v, AgentTaskBudget& out);
OrderedJson toJson(const AgentTaskAuditEntry& v);
void decodeJsonValue(const JsonValue& v, AgentTaskAuditEntry& out);
OrderedJson toJson(const AgentTaskRecord& v);
void decodeJsonValue(const JsonValue& v, AgentTaskRecord& out);
OrderedJson toJson(const AgentIdempotentOutcome& v);
void decodeJsonValue(const JsonValue& v, AgentIdempotentOutcome& out);

class AgentTaskLedgerError : public Error {
  public:
    enum class Kind {
        unknownTask,
        illegalTransition,
        leaseNotHeld,
        leaseExpired,
        completionWithoutOutput,
        failureWithoutReason,
        retriesExhausted,
        workspaceConcurrencyLimitReached,
        connectorConcurrencyLimitReached,
        cancelled,
        crossWorkspaceTask,
    };

    static AgentTaskLedgerError unknownTask(const Uuid& id);
    static AgentTaskLedgerError illegalTransition(AgentTaskState from, AgentTaskState to);
    static AgentTaskLedgerError leaseNotHeld(const Uuid& taskID, std::string workerID);
    static AgentTaskLedgerError leaseExpired(const Uuid& taskID);
    static AgentTaskLedgerError completionWithoutOutput(const Uuid& taskID);
    static AgentTaskLedgerError failureWithoutReason(const Uuid& taskID);
    static AgentTaskLedgerError retriesExhausted(const Uuid& taskID, std::int64_t attempts);
    static AgentTaskLedgerError workspaceConcurrencyLimitReached(const Uuid& workspaceID,
                                                                 std::int64_t limit);
    static AgentTaskLedgerError connectorConcurrencyLimitReached(std::string connectorID,
                                                                 std::int64_t limit);
    static AgentTaskLedgerError cancelled(const Uuid& taskID);
    static AgentTaskLedgerError crossWorkspaceTask(const Uuid& expected, const Uuid& received);

    Kind kind() const { return kind_; }
    bool operator==(const AgentTaskLedgerError& other) const {
        return kind_ == other.kind_ && id_ == other.id_ && otherID_ == other.otherID_ &&
               text_ == other.text_ && number_ == other.number_ && from_ == other.from_ &&
               to_ == other.to_;
    }

  private:
    explicit AgentTaskLedgerError(Kind kind);
    Kind kind_;
    Uuid id_;                  // the task, or the workspace, or the expected workspace
    Uuid otherID_;             // the received workspace
    std::string text_;         // worker or connector
    std::int64_t number_ = 0;  // attempts or limit
    AgentTaskState from_ = AgentTaskState::queued;
    AgentTaskState to_ = AgentTaskState::queued;
};

class AgentTaskLedger {
  public:
    virtual ~AgentTaskLedger() = default;
    virtual bool isDurable() const = 0;
};

// Every operation holds one lock from start to finish and does no I/O under it; the current time
// is always passed in. Records handed out are copies.
class InMemoryAgentTaskLedger final : public AgentTaskLedger {
  public:
    InMemoryAgentTaskLedger(std::int64_t workspaceConcurrencyLimit,
                            std::int64_t connectorConcurrencyLimit, double leaseDurationSeconds);

    bool isDurable() const override { return false; }

    void enqueue(AgentTaskRecord record);
    AgentTaskRecord record(const Uuid& taskID) const;
    // Oldest first; equal creation times by identifier.
    std::vector<AgentTaskRecord> allRecords() const;

    AgentTaskRecord lease(const Uuid& taskID, const std::string& workerID, Timestamp at);
    AgentTaskRecord start(const Uuid& taskID, const std::string& workerID, Timestamp at);
    AgentTaskRecord heartbeat(const Uuid& taskID, const std::string& workerID, Timestamp at);
    // The tasks put back in the queue, by creation time, then identifier.
    std::vector<Uuid> recoverExpiredLeases(Timestamp at);

    // `perform` runs under the ledger's lock and must not call back into the ledger.
    AgentIdempotentOutcome performIdempotently(const std::string& key, Timestamp at,
                                               const std::function<std::string()>& perform);
    std::optional<AgentIdempotentOutcome> recordedOutcome(const std::string& key) const;

    AgentTaskRecord awaitApproval(const Uuid& taskID, const std::string& workerID,
                                  const std::string& action, Timestamp at);
    AgentTaskRecord block(const Uuid& taskID, const std::string& workerID,
                          const std::string& missingRequirement, Timestamp at);
    AgentTaskRecord scheduleRetry(const Uuid& taskID, const std::string& workerID,
                                  const std::string& reason, Timestamp at);
    AgentTaskRecord requeue(const Uuid& taskID, Timestamp at);
    AgentTaskRecord complete(const Uuid& taskID, const std::string& workerID,
                             const std::string& output, Timestamp at);
    AgentTaskRecord fail(const Uuid& taskID, const std::string& workerID, const std::string& reason,
                         Timestamp at);
    // The task and its descendants, each visited once; those actually cancelled, in order.
    std::vector<Uuid> cancel(const Uuid& taskID, Timestamp at, const std::string& actor);

  private:
    AgentTaskRecord& find(const Uuid& taskID);
    const AgentTaskRecord& find(const Uuid& taskID) const;
    std::vector<AgentTaskRecord*> recordsInOrder();
    Timestamp leaseEnd(Timestamp at) const;

    mutable std::mutex mutex_;
    std::unordered_map<Uuid, AgentTaskRecord> records_;
    std::unordered_map<std::string, AgentIdempotentOutcome> outcomes_;
    const std::int64_t workspaceConcurrencyLimit_;
    const std::int64_t connectorConcurrencyLimit_;
    const double leaseDurationSeconds_;
};

}  // namespace velnor
