#pragma once

// The agents' statistics of one mounted workspace, computed once per change of what they read
// (the members, the usage ledger and the current UTC day) and kept until then, so a page that
// asks for them many times per frame computes them once. Main thread only.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/concurrency/observable.h"
#include "core/services/agents/skill_run_gate.h"
#include "core/services/usage/agent_stats.h"

namespace velnor {

class WorkspaceStore;

class AgentStatistics {
  public:
    // `coordinatorID`: the workspace's coordinator, which answers a message naming no agent.
    explicit AgentStatistics(std::shared_ptr<WorkspaceStore> store,
                             Uuid coordinatorID = defaultCoordinatorID());
    AgentStatistics(const AgentStatistics&) = delete;
    AgentStatistics& operator=(const AgentStatistics&) = delete;

    const AgentStats& stats(const WorkspaceMember& member);
    AgentActivityFeed activityFeed(const std::optional<AgentConversationSubject>& subject,
                                   std::size_t limit, const AgentActivityTimeZone& zone) const;
    // The rows of the passport's Skills tab: the roster's skills under the definitions of the
    // agent shown and of the agent that would answer a plain message.
    std::vector<PassportSkillRow> skillRows(const WorkspaceMember& agent, bool connectorMounted);

    // How many times statistics were computed: a read with nothing changed adds none.
    std::size_t recomputations() const { return recomputations_; }

  private:
    static Uuid defaultCoordinatorID();

    struct Key {
        std::uint64_t generation = 0;
        Timestamp day{};
        WorkspaceMember member;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        AgentStats stats;
    };

    std::shared_ptr<WorkspaceStore> store_;
    Uuid coordinatorID_;
    ObservationToken token_;
    std::uint64_t generation_ = 0;
    std::map<Uuid, Entry> entries_;
    std::size_t recomputations_ = 0;
};

}  // namespace velnor
