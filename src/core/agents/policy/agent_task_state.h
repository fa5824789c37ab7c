#pragma once

// The nine states of an agent task and the fixed table of moves between them.

#include <array>
#include <utility>

#include "core/foundation/enum_names.h"

namespace velnor {

enum class AgentTaskState {
    queued,
    leased,
    running,
    waitingForApproval,
    blocked,
    retryScheduled,
    completed,
    failed,
    cancelled,
};
// The wire form: snake case for the two-word states.
constexpr auto enumNames(AgentTaskState) {
    return std::array{std::pair{AgentTaskState::queued, "queued"},
                      std::pair{AgentTaskState::leased, "leased"},
                      std::pair{AgentTaskState::running, "running"},
                      std::pair{AgentTaskState::waitingForApproval, "waiting_for_approval"},
                      std::pair{AgentTaskState::blocked, "blocked"},
                      std::pair{AgentTaskState::retryScheduled, "retry_scheduled"},
                      std::pair{AgentTaskState::completed, "completed"},
                      std::pair{AgentTaskState::failed, "failed"},
                      std::pair{AgentTaskState::cancelled, "cancelled"}};
}

constexpr bool isTerminal(AgentTaskState s) {
    return s == AgentTaskState::completed || s == AgentTaskState::failed ||
           s == AgentTaskState::cancelled;
}
constexpr bool isSuccess(AgentTaskState s) {
    return s == AgentTaskState::completed;
}
bool canTransition(AgentTaskState from, AgentTaskState to);

}  // namespace velnor
