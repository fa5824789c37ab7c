#pragma once

// The agent reply road's entry: where the workspace store hands over a message that an agent
// answers through a model provider, and how the answer comes back. The store decides who answers
// and when (reply scheduling); the road decides how (orchestrator, tools, skills) and writes the
// answer through an AgentReplyWriter, which posts every change to the main thread and applies it
// to one reply message.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/models/tenant_id.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/runtime/agent_execution_validity_gate.h"

namespace velnor {

class AccessTokenProviding;
struct SkillRunOutcome;  // provider_agent_reply_road.h

// One reply to answer, captured on the main thread when the reply was scheduled. The road reads
// it from its worker and never reaches back into the store.
struct AgentReplyRequest {
    WorkspaceMessage message;  // the user's message being answered
    Uuid channelID;
    WorkspaceMember responder;           // the agent the store chose
    std::optional<std::string> skillID;  // a skill chosen in the composer
    // The channel as it was, oldest first, without `message`.
    std::vector<WorkspaceMessage> channelMessages;
    std::vector<WorkspaceMember> members;
    EnvironmentPolicy policy;
    AgentExecutionValidityGate gate = AgentExecutionValidityGate::alwaysValid();
    // The store's workspace and backend token provider when the reply began: the connector the
    // run may call is resolved for them.
    std::optional<TenantID<WorkspaceScope>> workspaceID;
    std::shared_ptr<AccessTokenProviding> accessTokens;
};

// What one reply's model run spent.
struct AgentReplySpend {
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    bool operator==(const AgentReplySpend&) const = default;
};

// Where the road writes its answer. Called from the road's worker, in order, never blocking: each
// call is posted to the main thread, and changes that arrive before the main thread gets to them
// are applied together.
class AgentReplyWriter {
  public:
    virtual ~AgentReplyWriter() = default;
    // More text of the answer; empty text changes nothing.
    virtual void append(std::string_view text) = 0;
    // The run is using a tool now; none: it stopped using one.
    virtual void usingTool(std::optional<std::string> toolName) = 0;
    // The answering agent brought a specialist in; the channel shows it.
    virtual void delegationStarted(const std::string& specialist) { (void)specialist; }
    // What the run spent, and the run budget's reason when it stopped the run early; after the
    // last text, at most once. A run that reports nothing is recorded with no tokens.
    virtual void reportUsage(const AgentReplySpend& usage, std::optional<std::string> budgetStop) {
        (void)usage;
        (void)budgetStop;
    }
    // How a skill's pass ended; after its answer, at most once. The store tells it on the main
    // thread once the reply has ended as answered.
    virtual void reportSkillOutcome(const SkillRunOutcome& outcome) { (void)outcome; }
};

// Answers messages through the configured model provider.
class AgentReplyRoad {
  public:
    virtual ~AgentReplyRoad() = default;

    // Whether a model provider stands behind the road. Without one the store answers with a
    // simulated reply where simulated output is allowed, and otherwise not at all.
    virtual bool hasModelProvider() const = 0;

    // The member the answer to `request` is written under: the agent the run will settle on when
    // it is a member, else the request's responder. Pure; the store asks on the main thread
    // before the reply's placeholder and run begin, so the run is never under another agent.
    virtual WorkspaceMember answeringMember(const AgentReplyRequest& request) const {
        return request.responder;
    }

    // Runs on the reply's worker. Returns when the answer is complete; throws CancelledError when
    // `stop` is requested or the request's gate turns false, and the provider's error when the
    // run fails: a failure is never turned into answer text (text already written stays, and the
    // run counts as failed, interrupted).
    virtual void respond(const AgentReplyRequest& request, AgentReplyWriter& writer,
                         std::stop_token stop) = 0;

    // Runs the request's skill; false when no skill took the turn (the store then answers with
    // respond()). Same threading and failures as respond().
    virtual bool respondWithSkill(const AgentReplyRequest& request, AgentReplyWriter& writer,
                                  std::stop_token stop);

    // A road without a model provider.
    static std::shared_ptr<AgentReplyRoad> none();
};

}  // namespace velnor
