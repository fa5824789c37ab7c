/*
 * Caches each member's computed stats and recomputes them only when asked for under a changed key.
 * The store observer does no more than raise generation_, which makes the cached entries stale at
 * once. activityFeed() is built anew on each call, while skillRows() starts from the cached stats.
 */
#include "core/stores/workspace/agent_statistics.h"

#include "core/agents/chief_of_staff_identity.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

constexpr std::int64_t kMillisPerDay = 86'400'000;

// UTC calendar day: the day every machine decides usage in.
Timestamp utcDay(Timestamp t) {
    auto ms = millisSinceEpoch(t);
    // Integer division rounds toward zero, so times before 1970 need one day less: -1 ms gives day
    // -1, not 0.
    auto day = ms / kMillisPerDay - (ms % kMillisPerDay < 0 ? 1 : 0);
    return timestampFromMillis(day * kMillisPerDay);
}

}  // namespace

Uuid AgentStatistics::defaultCoordinatorID() {
    return ChiefOfStaffIdentity::stableID();
}

// token_ is built from store_, not from the moved-from parameter, so store_ has to be initialised
// first.
AgentStatistics::AgentStatistics(std::shared_ptr<WorkspaceStore> store, Uuid coordinatorID)
    : store_(std::move(store)),
      coordinatorID_(std::move(coordinatorID)),
      token_(store_->observe({WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::members),
                              WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::usage)},
                             [this] { ++generation_; })) {}

const AgentStats& AgentStatistics::stats(const WorkspaceMember& member) {
    const auto now = store_->currentDate();
    // The day makes stats recompute after UTC midnight without any store change; the member itself
    // covers a caller passing altered values.
    Key key{generation_, utcDay(now), member};
    auto it = entries_.find(member.id);
    if (it != entries_.end() && it->second.key == key)
        return it->second.stats;
    ++recomputations_;
    auto stats = AgentStats::compute(member, store_->agentUsageLedger(), now);
    // The returned reference points into the cache, and a later recomputation for the same member
    // overwrites what it refers to.
    auto& entry = entries_[member.id];
    entry = Entry{std::move(key), std::move(stats)};
    return entry.stats;
}

AgentActivityFeed AgentStatistics::activityFeed(
    const std::optional<AgentConversationSubject>& subject, std::size_t limit,
    const AgentActivityTimeZone& zone) const {
    return AgentActivityFeed::build(subject, store_->agentUsageLedger(), limit, zone,
                                    store_->currentDate());
}

std::vector<PassportSkillRow> AgentStatistics::skillRows(const WorkspaceMember& agent,
                                                         bool connectorMounted) {
    const auto& s = stats(agent);
    return PassportSkillRow::rows(
        s.skillIDs, s.skills,
        SkillRunGate::governingDefinitions(agent, store_->members(), coordinatorID_,
                                           store_->environmentPolicy()),
        connectorMounted);
}

}  // namespace velnor
