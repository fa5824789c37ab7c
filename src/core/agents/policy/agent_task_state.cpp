/*
 * Decides whether a task may move between two states by looking up the source state in a fixed
 * table of targets. No state lists itself, so repeating a move is refused, and the three terminal
 * states list nothing.
 */
#include "core/agents/policy/agent_task_state.h"

#include <initializer_list>

namespace velnor {

bool canTransition(AgentTaskState from, AgentTaskState to) {
    using S = AgentTaskState;
    const auto among = [to](std::initializer_list<S> targets) {
        for (const S s : targets)
            if (s == to)
                return true;
        return false;
    };
    switch (from) {
        case S::queued:
            return among({S::leased, S::blocked, S::failed, S::cancelled});
        case S::leased:
            return among({S::queued, S::running, S::blocked, S::failed, S::cancelled});
        case S::running:
            return among({S::queued, S::waitingForApproval, S::blocked, S::retryScheduled,
                          S::completed, S::failed, S::cancelled});
        case S::waitingForApproval:
            return among({S::running, S::blocked, S::failed, S::cancelled});
        case S::blocked:
            return among({S::queued, S::running, S::failed, S::cancelled});
        // A scheduled retry cannot go straight to running; it has to return to queued first.
        case S::retryScheduled:
            return among({S::queued, S::failed, S::cancelled});
        case S::completed:
        case S::failed:
        case S::cancelled:
            return false;
    }
    // Reached only by a value outside the enumerators, which is refused.
    return false;
}

}  // namespace velnor
