/*
 * Defines the data one agent is given for a single run: messages, facts with their provenance,
 * artifact references, limits, authority and a cancellation token, gathered into one packet. The
 * builder takes the recipient, the routing request, the plan and a Run with the remaining inputs,
 * and either returns a finished packet or throws a typed error. The parts are plain value types
 * with memberwise equality, and JSON functions are declared for the packet and its parts. The
 * delegation code uses the budget, provenance and artifact types too, so a change to them reaches
 * beyond the packet.
 */
#pragma once

// The self-contained hand-off one agent receives for one run of one task, and the builder that
// refuses a packet crossing a workspace, a depth limit, an exhausted budget or a credential, and
// otherwise keeps the newest messages and the most relevant facts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/agents/agent_identity.h"
#include "core/agents/policy/agent_capability_policy.h"
#include "core/agents/policy/agent_request_signals.h"
#include "core/agents/policy/agent_routing_policy.h"
#include "core/agents/policy/agent_task_state.h"
#include "core/foundation/error.h"
#include "core/models/hashing.h"

namespace velnor {

// Nothing in the language ties the name table below to the enumerators, so a new author kind needs
// its own pair there as well.
enum class AgentContextMessageAuthor { user, agent, system };
constexpr auto enumNames(AgentContextMessageAuthor) {
    return std::array{std::pair{AgentContextMessageAuthor::user, "user"},
                      std::pair{AgentContextMessageAuthor::agent, "agent"},
                      std::pair{AgentContextMessageAuthor::system, "system"}};
}

// Where a fact came from. As with the author enum, each enumerator added here needs a matching
// pair in the table that follows.
enum class AgentFactOrigin {
    channelMessage,
    workspaceDocument,
    agentMemory,
    connectorResult,
    userStatement,
    priorTaskResult,
};
constexpr auto enumNames(AgentFactOrigin) {
    return std::array{std::pair{AgentFactOrigin::channelMessage, "channelMessage"},
                      std::pair{AgentFactOrigin::workspaceDocument, "workspaceDocument"},
                      std::pair{AgentFactOrigin::agentMemory, "agentMemory"},
                      std::pair{AgentFactOrigin::connectorResult, "connectorResult"},
                      std::pair{AgentFactOrigin::userStatement, "userStatement"},
                      std::pair{AgentFactOrigin::priorTaskResult, "priorTaskResult"}};
}

struct AgentContextMessage {
    using Author = AgentContextMessageAuthor;
    std::string id;
    Author author = Author::user;
    std::string authorName;
    std::string text;
    Timestamp sentAt{};
    // Compares all fields, the time included, so the same text sent at two moments makes two
    // different messages. A new field joins this comparison by itself; hashValue must go on giving
    // equal messages equal values.
    bool operator==(const AgentContextMessage&) const = default;
    std::size_t hashValue() const;
};

struct AgentFactProvenance {
    using Origin = AgentFactOrigin;
    Origin origin = Origin::channelMessage;
    std::string sourceIdentifier;
    std::string sourceLabel;
    Timestamp observedAt{};
    // Held per fact and not just once per packet, so facts from different workspaces can be told
    // apart after they have been put in one list.
    Uuid workspaceID;
    bool operator==(const AgentFactProvenance&) const = default;
    std::size_t hashValue() const;
};

struct AgentRetrievedFact {
    std::string statement;
    AgentFactProvenance provenance;
    double relevance = 0;
    bool operator==(const AgentRetrievedFact&) const = default;
    std::size_t hashValue() const;
};

struct AgentArtifactReference {
    std::string identifier;
    std::string label;
    std::string kind;
    bool operator==(const AgentArtifactReference&) const = default;
    std::size_t hashValue() const;
};

// What is left to spend, counted on three separate scales. The defaults are all 0, so a budget
// nobody has filled in counts as exhausted.
struct AgentRunBudgetRemaining {
    std::int64_t tokens = 0;
    std::int64_t toolCalls = 0;
    std::int64_t wallClockSeconds = 0;
    bool operator==(const AgentRunBudgetRemaining&) const = default;
    std::size_t hashValue() const;

    // One scale below 1 is enough: 5000 tokens, 0 tool calls and 60 seconds is exhausted, while 1,
    // 1 and 1 is not. Negative amounts count as used up too.
    bool isExhausted() const { return tokens < 1 || toolCalls < 1 || wallClockSeconds < 1; }
    AgentRunBudgetRemaining narrowed(const AgentRunBudgetRemaining& other) const;
};

// Ties a cancellation version to one task. Versions are comparable only between tokens of the same
// task.
struct AgentCancellationToken {
    Uuid taskID;
    std::int64_t version = 0;
    bool operator==(const AgentCancellationToken&) const = default;
    std::size_t hashValue() const;

    // Strictly newer, and for the same task: version 3 supersedes version 2, but neither 3 over 3
    // nor 3 over another task's 2 gives true.
    bool supersedes(const AgentCancellationToken& other) const {
        return taskID == other.taskID && version > other.version;
    }
};

// Holds its contents by value, so a copy of the packet carries its own messages, facts and
// artifacts. The conversation and both parent identifiers are optional and start out empty.
struct AgentContextPacket {
    Uuid workspaceID;
    Uuid taskID;
    std::optional<Uuid> conversationID;
    Uuid recipientAgentID;
    std::string userRequest;
    std::vector<Uuid> explicitAgentIDs;
    AgentMethodConstraints constraints;
    // No sections and no requirements until the recipient's own contract is copied in.
    AgentOutputContract expectedResultSchema{{}, false, false, false, std::nullopt};
    std::vector<std::string> qualityGates;
    std::vector<AgentContextMessage> recentMessages;
    std::string rollingSummary;
    std::vector<AgentRetrievedFact> retrievedFacts;
    std::vector<AgentArtifactReference> artifacts;
    AgentTaskState taskStatus = AgentTaskState::queued;
    std::optional<Uuid> parentTaskID;
    std::optional<Uuid> parentRunID;
    Uuid runID;
    std::int64_t depth = 0;
    AgentRunBudgetRemaining remainingBudget;
    AgentCapabilityAuthority authority;
    AgentCancellationToken cancellationToken;
    Timestamp builtAt{};

    // builtAt takes part as well, so two packets alike in everything but their build time compare
    // unequal.
    bool operator==(const AgentContextPacket&) const = default;
    bool isTenantConsistent() const;
    bool hasCompleteProvenance() const;
};

// Each type has an encoder and a decoder that fills an existing object. The provenance and
// artifact overloads are also needed by the delegation code, which nests those types in its own
// JSON.
OrderedJson toJson(const AgentOutputContract& v);
void decodeJsonValue(const JsonValue& v, AgentOutputContract& out);
OrderedJson toJson(const AgentContextMessage& v);
void decodeJsonValue(const JsonValue& v, AgentContextMessage& out);
OrderedJson toJson(const AgentFactProvenance& v);
void decodeJsonValue(const JsonValue& v, AgentFactProvenance& out);
OrderedJson toJson(const AgentRetrievedFact& v);
void decodeJsonValue(const JsonValue& v, AgentRetrievedFact& out);
OrderedJson toJson(const AgentArtifactReference& v);
void decodeJsonValue(const JsonValue& v, AgentArtifactReference& out);
OrderedJson toJson(const AgentRunBudgetRemaining& v);
void decodeJsonValue(const JsonValue& v, AgentRunBudgetRemaining& out);
OrderedJson toJson(const AgentCancellationToken& v);
void decodeJsonValue(const JsonValue& v, AgentCancellationToken& out);
OrderedJson toJson(const AgentContextPacket& v);
void decodeJsonValue(const JsonValue& v, AgentContextPacket& out);

// The kind tells a handler which accessors mean something: depth() and limit() belong to
// depthLimitExceeded, and stay 0 where no numbers were set.
class AgentContextPacketError : public Error {
  public:
    enum class Kind {
        crossWorkspaceFact,
        crossWorkspaceAuthority,
        secretInContext,
        unknownRecipient,
        depthLimitExceeded,
        budgetExhausted,
    };

    static AgentContextPacketError crossWorkspaceFact(std::string sourceIdentifier,
                                                      const Uuid& factWorkspace);
    static AgentContextPacketError crossWorkspaceAuthority(const Uuid& authorityWorkspace);
    static AgentContextPacketError secretInContext(std::string match);
    static AgentContextPacketError unknownRecipient(const Uuid& id);
    static AgentContextPacketError depthLimitExceeded(std::int64_t depth, std::int64_t limit);
    static AgentContextPacketError budgetExhausted();

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }  // source identifier, or the label
    const Uuid& workspace() const { return id_; }      // the foreign workspace, or the recipient
    std::int64_t depth() const { return depth_; }
    std::int64_t limit() const { return limit_; }

    // Compares the kind and the carried values, not the message held by the base class.
    bool operator==(const AgentContextPacketError& other) const {
        return kind_ == other.kind_ && text_ == other.text_ && id_ == other.id_ &&
               depth_ == other.depth_ && limit_ == other.limit_;
    }

  private:
    // Private, so outside code has to go through the named factories. It takes the kind alone;
    // whatever else a case carries has to be set after construction.
    explicit AgentContextPacketError(Kind kind);
    Kind kind_;
    std::string text_;
    Uuid id_;
    std::int64_t depth_ = 0;
    std::int64_t limit_ = 0;
};

struct AgentContextPacketBuilder {
    static constexpr std::int64_t defaultRecentMessageLimit = 12;
    static constexpr std::int64_t defaultFactLimit = 20;
    static constexpr std::int64_t defaultDepthLimit = 3;

    // Every limit is given: a builder never quietly takes the standard ones. Stored as given; a
    // negative count limit keeps nothing, as 0 does.
    AgentContextPacketBuilder(std::int64_t recentMessageLimit, std::int64_t factLimit,
                              std::int64_t depthLimit)
        : recentMessageLimit(recentMessageLimit), factLimit(factLimit), depthLimit(depthLimit) {}

    // The limits are public and can be changed between builds; build() is const and leaves them as
    // they are.
    std::int64_t recentMessageLimit;
    std::int64_t factLimit;
    std::int64_t depthLimit;

    // The inputs of one build that do not come from the identity, the request or the plan. History
    // and facts are candidates here, while the packet has separate lists for what it finally
    // carries.
    struct Run {
        Uuid runID;
        std::optional<Uuid> parentTaskID;
        std::optional<Uuid> parentRunID;
        std::int64_t depth = 0;
        std::vector<AgentContextMessage> conversationHistory;
        std::string rollingSummary;
        std::vector<AgentRetrievedFact> candidateFacts;
        std::vector<AgentArtifactReference> artifacts;
        AgentTaskState taskStatus = AgentTaskState::queued;
        AgentRunBudgetRemaining remainingBudget;
        AgentCapabilityAuthority authority;
        AgentCancellationToken cancellationToken;
    };

    // Throws AgentContextPacketError; the earliest failing check decides.
    AgentContextPacket build(const AgentIdentity& recipient, const AgentRoutingRequest& request,
                             const AgentRoutingPlan& plan, const Run& run) const;
};

}  // namespace velnor
