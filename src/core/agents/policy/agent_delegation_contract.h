/*
 * Carries a delegation down to a child agent and its outcome back up, as plain data types around
 * two entry points. A caller fills an AgentDelegationRequest and passes it to
 * AgentDelegationGuard::authorize, which returns an AgentChildAuthorization or throws an
 * AgentDelegationRefusal. Later, AgentResultReconciler::combine takes the children's
 * AgentChildResult records, together with what the agents claimed per topic, and returns a single
 * AgentReconciledResult. Child results, with their evidence, tool calls and usage, also have JSON
 * writers and readers.
 */
#pragma once

// Handing work to a child agent: the guard that authorises a delegation with a narrowed
// authority and budget or refuses it, and the child's report with the reconciliation of several
// children's reports into one outcome.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/agents/agent_identity.h"
#include "core/agents/agent_identity_registry.h"
#include "core/agents/policy/agent_capability_policy.h"
#include "core/agents/policy/agent_context_packet.h"
#include "core/agents/policy/agent_request_signals.h"
#include "core/foundation/error.h"
#include "core/models/hashing.h"

namespace velnor {

// ---- delegation guard -------------------------------------------------------------------------

struct AgentChildAuthorization {
    Uuid parentRunID;
    Uuid childRunID;
    Uuid parentTaskID;
    Uuid childAgentID;
    std::int64_t depth = 0;
    AgentCapabilityAuthority authority;
    AgentRunBudgetRemaining budget;
    AgentMethodConstraints constraints;
    AgentCancellationToken cancellationToken;
    bool operator==(const AgentChildAuthorization&) const = default;
};

// One exception type serves all kinds of refusal, so a handler catches it once and branches on
// kind(). The payload is one flat struct shared by the kinds; the parameters of a named factory
// show which fields go with its kind.
class AgentDelegationRefusal : public Error {
  public:
    enum class Kind {
        depthLimitReached,
        outsideDelegationBoundary,
        childNotSelectable,
        widerAuthorityRequested,
        constraintsWeakened,
        cancelled,
        crossWorkspace,
        parentDidNotAcceptInput,
        widerBudgetRequested,
    };
    struct Payload {
        std::int64_t depth = 0;
        std::int64_t limit = 0;
        std::string parent;  // display names
        std::string child;
        std::string reason;  // childNotSelectable; the detail of constraintsWeakened
        std::vector<std::string> capabilities;
        Uuid taskID;    // cancelled
        Uuid expected;  // crossWorkspace
        Uuid received;
        AgentInputType input = AgentInputType::naturalLanguageRequest;
        bool operator==(const Payload&) const = default;
    };

    AgentDelegationRefusal(Kind kind, Payload payload);

    static AgentDelegationRefusal depthLimitReached(std::int64_t depth, std::int64_t limit);
    static AgentDelegationRefusal outsideDelegationBoundary(std::string parent, std::string child);
    static AgentDelegationRefusal childNotSelectable(std::string child, std::string reason);
    static AgentDelegationRefusal widerAuthorityRequested(std::vector<std::string> capabilities);
    static AgentDelegationRefusal constraintsWeakened(std::string detail);
    static AgentDelegationRefusal cancelled(const Uuid& taskID);
    static AgentDelegationRefusal crossWorkspace(const Uuid& expected, const Uuid& received);
    static AgentDelegationRefusal parentDidNotAcceptInput(std::string child, AgentInputType input);
    static AgentDelegationRefusal widerBudgetRequested();

    Kind kind() const { return kind_; }
    // Returns a reference into the exception object, so copy the payload if it has to outlast the
    // handler.
    const Payload& payload() const { return payload_; }
    // By value: same case and equal payloads, lists in order.
    bool operator==(const AgentDelegationRefusal& other) const {
        // Compares the kind and payload alone; state held by the Error base takes no part.
        return kind_ == other.kind_ && payload_ == other.payload_;
    }
    std::string explanation() const { return userMessage(); }

  private:
    Kind kind_;
    Payload payload_;
};

// Parent and child are held by reference, so both identities must outlive the request. Build it
// for the call and do not store it. The reference members also rule out default construction and
// assignment.
struct AgentDelegationRequest {
    const AgentIdentity& parent;
    const AgentIdentity& child;
    Uuid parentRunID;
    Uuid childRunID;
    Uuid parentTaskID;
    std::int64_t depth = 0;  // the child's depth, as the caller counts it
    AgentCapabilityAuthority parentAuthority;
    AgentRunBudgetRemaining parentBudget;
    AgentMethodConstraints userConstraints;
    AgentCancellationToken cancellationToken;
    std::int64_t currentCancellationVersion = 0;
    AgentRunBudgetRemaining childBudgetShare;
    AgentInputType inputKind = AgentInputType::naturalLanguageRequest;
    Timestamp now{};
};

struct AgentDelegationGuard {
    // The static constant gives the starting value; depthLimit itself belongs to the instance, so
    // AgentDelegationGuard{1} sets a limit of 1 for that guard and leaves others at 3.
    static constexpr std::int64_t defaultDepthLimit = 3;
    std::int64_t depthLimit = defaultDepthLimit;

    // Throws AgentDelegationRefusal; the first failing check decides.
    AgentChildAuthorization authorize(const AgentDelegationRequest& request) const;
    // Throws constraintsWeakened unless `proposed` keeps every constraint the user pinned.
    void verifyConstraintsPreserved(const AgentMethodConstraints& user,
                                    const AgentMethodConstraints& proposed) const;
};

// ---- child results ----------------------------------------------------------------------------

enum class AgentChildStatus { completed, partial, blocked, failed, timedOut, cancelled, refused };
// The unnamed parameter just selects the overload by enum type. A new status needs a row here as
// well, and the text can differ from the enumerator, as timedOut and "timed_out" do.
constexpr auto enumNames(AgentChildStatus) {
    return std::array{std::pair{AgentChildStatus::completed, "completed"},
                      std::pair{AgentChildStatus::partial, "partial"},
                      std::pair{AgentChildStatus::blocked, "blocked"},
                      std::pair{AgentChildStatus::failed, "failed"},
                      std::pair{AgentChildStatus::timedOut, "timed_out"},
                      std::pair{AgentChildStatus::cancelled, "cancelled"},
                      std::pair{AgentChildStatus::refused, "refused"}};
}
// A partial result is not a success here, although some work was done: completed is the one status
// that passes.
constexpr bool isSuccess(AgentChildStatus status) {
    return status == AgentChildStatus::completed;
}

struct AgentEvidenceItem {
    std::string claim;
    AgentFactProvenance provenance;
    bool operator==(const AgentEvidenceItem&) const = default;
    // Must stay in step with the defaulted operator==: items that compare equal have to give the
    // same hash, or unordered containers lose them.
    std::size_t hashValue() const;
};

struct AgentToolCallRecord {
    std::string toolName;
    std::optional<std::string> capabilityID;
    std::string idempotencyKey;
    bool succeeded = false;
    Timestamp at{};
    bool operator==(const AgentToolCallRecord&) const = default;
    std::size_t hashValue() const;
};

// Adding {100, 20, 2, 30} and {50, 10, 1, 45} gives {150, 30, 3, 45}: tokens and tool calls are
// summed, while the 45 seconds are the longer of the two runs.
struct AgentRunUsage {
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    std::int64_t toolCalls = 0;
    std::int64_t wallClockSeconds = 0;
    bool operator==(const AgentRunUsage&) const = default;
    std::size_t hashValue() const;

    // A starting value for a running sum: zero counts add nothing, and zero seconds lose to any
    // longer run.
    static AgentRunUsage zero() { return {}; }
    // Prompt and completion tokens together, so 1200 and 300 give 1500; tool calls are counted
    // apart.
    std::int64_t totalTokens() const { return promptTokens + completionTokens; }
    // Counts add up; wall-clock time is the longest, since children run side by side.
    AgentRunUsage operator+(const AgentRunUsage& other) const;
};

// An open aggregate, so the rule that an unfinished run has an empty result is applied by make and
// not by the type. Code that fills the fields directly has to keep that rule itself.
struct AgentChildResult {
    Uuid runID;
    std::optional<Uuid> parentRunID;
    Uuid taskID;
    Uuid agentID;
    std::string agentDisplayName;
    // Starts as completed, so a producer must set the status for any other ending or the record
    // reads as a success.
    AgentChildStatus status = AgentChildStatus::completed;
    std::string result;  // empty unless completed
    std::vector<AgentEvidenceItem> evidence;
    std::vector<AgentArtifactReference> artifacts;
    std::vector<AgentToolCallRecord> toolCalls;
    std::vector<std::string> approvalsConsumed;
    AgentRunUsage usage;
    std::vector<std::string> warnings;
    std::vector<std::string> unresolvedQuestions;
    std::string recommendedNextAction;
    std::optional<std::string> blockingRequirement;
    Timestamp finishedAt{};

    bool operator==(const AgentChildResult&) const = default;

    // Only a completed run carries its answer: any other status stores an empty result.
    static AgentChildResult make(AgentChildResult fields);
    // The ways the result falls short of its producer's output contract; empty when it fits.
    std::vector<std::string> satisfies(const AgentOutputContract& contract) const;
};

// The overloads come in pairs: a writer returns a new object and a reader fills `out`. A field
// added to one of these structs belongs in both halves, or it is lost on a round trip.
OrderedJson toJson(const AgentEvidenceItem& v);
void decodeJsonValue(const JsonValue& v, AgentEvidenceItem& out);
OrderedJson toJson(const AgentToolCallRecord& v);
void decodeJsonValue(const JsonValue& v, AgentToolCallRecord& out);
OrderedJson toJson(const AgentRunUsage& v);
void decodeJsonValue(const JsonValue& v, AgentRunUsage& out);
OrderedJson toJson(const AgentChildResult& v);
void decodeJsonValue(const JsonValue& v, AgentChildResult& out);

struct AgentDisagreement {
    std::string topic;
    std::string leftAgent;
    std::string leftClaim;
    std::int64_t leftEvidenceCount = 0;
    std::string rightAgent;
    std::string rightClaim;
    std::int64_t rightEvidenceCount = 0;
    bool operator==(const AgentDisagreement&) const = default;
    // The return is optional, so callers must handle the case where neither agent is named.
    std::optional<std::string> betterEvidencedAgent() const;
};

// Holds its results by value, so it stays valid after the list given to combine is gone.
struct AgentReconciledResult {
    std::vector<AgentChildResult> usableResults;
    std::vector<AgentChildResult> nonSuccesses;
    std::vector<AgentDisagreement> disagreements;
    bool requiresEscalation = false;
    AgentRunUsage combinedUsage;
    std::vector<std::string> warnings;
    bool operator==(const AgentReconciledResult&) const = default;
    std::string executionSummary() const;
};

class AgentResultReconciler {
  public:
    // Topic to the claim each agent made on it.
    using ContradictionTopics = std::map<std::string, std::map<Uuid, std::string>>;
    // Both levels of the topic argument are ordered maps: iteration goes by topic text and then by
    // agent ID, whatever the insertion order, and an agent has at most one claim per topic.
    static AgentReconciledResult combine(const std::vector<AgentChildResult>& results,
                                         const ContradictionTopics& contradictionTopics,
                                         const AgentIdentityRegistry* registry);
};

}  // namespace velnor
