/*
 * Sends a message that is already in a channel through the agent reply path once more. The checks
 * for a model provider, a valid execution gate and the message itself come before the runtime
 * status is published, so a refused request does not announce an attempt.
 */
#include <algorithm>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

bool WorkspaceStore::hasAgentReplyProvider() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return replyRoad_->hasModelProvider();
}

bool WorkspaceStore::respondAgain(const Uuid& messageID, const WorkspaceMember& responder,
                                  const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!replyRoad_->hasModelProvider())
        return false;
    const auto gate = captureAgentExecutionValidityGate();
    if (!gate || !gate->isValid())
        return false;
    const auto& list = messages(channelID);
    const auto message = std::ranges::find(list, messageID, &WorkspaceMessage::id);
    if (message == list.end())
        return false;
    // A copy: the answer is written into the same list.
    const WorkspaceMessage target = *message;
    observable_.set(hasAttemptedAgentRun_, true,
                    WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuntime));
    observable_.set(
        agentRuntimeState_,
        FeatureState<AgentRuntimeStatus>::ready({"Model provider", false, std::nullopt},
                                                Freshness::live(dateProvider_.now(), std::nullopt)),
        WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuntime));
    // True from here says that the request was handed over, not that an answer arrived; the result
    // of the reply does not come back through this call.
    respondWithAgents(replyRoad_, target, responder, channelID);
    return true;
}

}  // namespace velnor
