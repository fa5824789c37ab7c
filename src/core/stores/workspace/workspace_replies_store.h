#pragma once

// What a conversation reads of the agents' answers and asks of them: which answers are pending
// or running, how the last run of each channel ended, the runtime's state, and answering again.
// The workspace store implements it.

#include <map>

#include "core/models/agent_run_activity.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceRepliesStore : public virtual WorkspaceStoreReading {
  public:
    virtual const std::map<Uuid, AgentRunActivity>& lastConcludedAgentRuns()
        const = 0;  // by channel
    virtual bool isReplyPending(const Uuid& channelID) const = 0;
    virtual bool hasAgentReplyProvider() const = 0;
    virtual bool hasAttemptedAgentRun() const = 0;
    // The message is still being written by an agent that is working.
    virtual bool isAgentReplyInFlight(const WorkspaceMessage& message) const = 0;
    virtual const FeatureState<AgentRuntimeStatus>& agentRuntimeState() const = 0;
    // Runs `responder` again on `messageID`; false when nothing started.
    virtual bool respondAgain(const Uuid& messageID, const WorkspaceMember& responder,
                              const Uuid& channelID) = 0;
};

}  // namespace velnor
