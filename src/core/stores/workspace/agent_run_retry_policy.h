#pragma once

// The conversation's rules around an agent run that did not answer: which notice the runtime's
// state shows, which message a retry answers, which agent answers it, and when a failure's retry
// unlocks. Pure functions over the store's plain values.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/truth_state.h"

namespace velnor {

struct AgentRuntimeStatus;

namespace agent_run_retry {

// The last message when a retry may answer it: not seeded, a prompt or a message, not an
// agent's, a message only when the signed-in person wrote it, and not blank. None otherwise.
const WorkspaceMessage* retryTarget(const std::vector<WorkspaceMessage>& messages);
// The request that the answer at `answer` of `messages` answered: the nearest earlier message
// that is no agent's and no channel event, when a retry may answer it. None otherwise.
const WorkspaceMessage* requestAnsweredBy(const std::vector<WorkspaceMessage>& messages,
                                          std::size_t answer);

// The agent that answers a retry: the workspace's coordinator (by identity, so a renamed
// coordinator keeps its place and another agent given its name does not take it), else the first
// agent member; none without an agent.
std::optional<WorkspaceMember> responder(const std::vector<WorkspaceMember>& members,
                                         const Uuid& coordinatorID);

// No descriptor: never; no earliest time: at once; else from that instant on.
bool isUnlocked(const std::optional<RetryDescriptor>& retry, Timestamp now);

// The notice of the agent runtime's state once an agent run was attempted: unavailable and denied
// states, a run stopped by its budget, and a failure not yet retried (with "Try again" when
// `canRetry`). None for the other states.
std::optional<TruthStateNotice> runtimeNotice(const FeatureState<AgentRuntimeStatus>& state,
                                              const std::set<std::string>& retriedFailureIDs,
                                              bool canRetry);

}  // namespace agent_run_retry

}  // namespace velnor
