/*
 * Works out a run's phase and length from its stored fields on each call, so neither is kept
 * separately.
 */
#include "core/models/agent_run_activity.h"

#include <chrono>

namespace velnor {

AgentRunActivity::AgentRunActivity(Uuid id, Uuid agentID, std::string agentName, Uuid channelID,
                                   Uuid messageID, Timestamp startedAt)
    : id(id),
      agentID(agentID),
      agentName(std::move(agentName)),
      channelID(channelID),
      messageID(messageID),
      startedAt(startedAt) {}

AgentRunActivity::Phase AgentRunActivity::phase() const {
    if (toolName)
        return UsingTool{*toolName};
    // A count of 0 still reads as waiting.
    if (charactersReceived >= 1)
        return Streaming{charactersReceived};
    return Waiting{};
}

std::optional<double> AgentRunActivity::measuredDuration() const {
    // Only endedAt decides this; outcome, which isFinished() reads, is a separate field.
    if (!endedAt)
        return std::nullopt;
    return std::chrono::duration<double>(*endedAt - startedAt).count();
}

}  // namespace velnor
