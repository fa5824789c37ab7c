// Agent run bookkeeping: the durable run records of the usage ledger and the live run activities
// the conversation reads, with their queries.

#include <algorithm>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

// Sync key marked as touched when a finished or recorded run changes the ledger. Starting a run
// changes the ledger without marking it.
constexpr std::string_view kLedgerKey = "agentUsageLedger";

// Picks the matching run with the latest start. The comparison is strict, so of equal starts the
// first in id order wins: with starts of 10, 12 and 12, the first of the two at 12 is returned.
// The result is a copy, so it stays usable after the run has left the map.
template <typename Match>
std::optional<AgentRunActivity> latestStarted(const std::map<Uuid, AgentRunActivity>& runs,
                                              Match match) {
    const AgentRunActivity* best = nullptr;
    for (const auto& [id, run] : runs)
        if (match(run) && (!best || run.startedAt > best->startedAt))
            best = &run;
    return best ? std::optional(*best) : std::nullopt;
}

}  // namespace

// The returned id is what finishAgentRun needs to find the record again. While tenant work is
// inactive the id is random and no record stands behind it, so callers need no special case:
// finishing such a run does nothing.
Uuid WorkspaceStore::beginAgentRun(const std::string& agentName,
                                   const std::optional<Uuid>& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return Uuid::random();
    const WorkspaceChannel* channel = nullptr;
    // The given channel goes before the selected one. An id that matches no channel is passed over
    // like an absent one, so an unknown channel falls back to the selection; when neither is
    // found, the record has no channel id and carries the name "workspace".
    for (const auto& id : {channelID, state_.selectedChannelID}) {
        if (!id)
            continue;
        const auto it = std::ranges::find(state_.channels, *id, &WorkspaceChannel::id);
        if (it != state_.channels.end()) {
            channel = &*it;
            break;
        }
    }
    AgentRunRecord record(Uuid::random(), agentName,
                          channel ? std::optional(channel->id) : std::nullopt,
                          channel ? channel->name : std::string("workspace"), dateProvider_.now(),
                          0, 0, 0, AgentRunRecord::Status::running);
    const auto id = record.id;
    auto ledger = state_.agentUsageLedger;
    ledger.upsert(std::move(record));
    set(&WorkspaceStoreState::agentUsageLedger, std::move(ledger),
        WorkspaceStoreAspect::Kind::usage);
    return id;
}

// Closes a record made by beginAgentRun and then pushes the user state. An id that is not in the
// ledger is ignored, so nothing is created here.
void WorkspaceStore::finishAgentRun(const Uuid& runID, AgentRunRecord::Status status,
                                    std::int64_t promptTokens, std::int64_t completionTokens) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    const auto& records = state_.agentUsageLedger.records;
    const auto it = std::ranges::find(records, runID, &AgentRunRecord::id);
    if (it == records.end())
        return;
    // Working on a copy of the stored record keeps its agent, channel and start time; the status,
    // token counts and duration are replaced.
    auto record = *it;
    record.status = status;
    record.promptTokens = std::max<std::int64_t>(promptTokens, 0);
    record.completionTokens = std::max<std::int64_t>(completionTokens, 0);
    // Whole seconds, cut rather than rounded: 2.9 s becomes 2. If the clock was set back during
    // the run the difference is negative, and it is stored as 0, as negative token counts are.
    record.durationSeconds = std::max<std::int64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(dateProvider_.now() - record.startedAt)
            .count(),
        0);
    auto ledger = state_.agentUsageLedger;
    ledger.upsert(std::move(record));
    set(&WorkspaceStoreState::agentUsageLedger, std::move(ledger),
        WorkspaceStoreAspect::Kind::usage);
    // The new ledger is in the state before the key is marked and the push begins, so the push has
    // the finished record to read.
    touchSyncKey(std::string(kLedgerKey));
    pushUserStateToSync();
}

// Takes a complete record made elsewhere and stores it as given: the lower bounds that
// finishAgentRun puts on tokens and duration are not applied here.
void WorkspaceStore::recordAgentRun(AgentRunRecord record) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    auto ledger = state_.agentUsageLedger;
    ledger.upsert(std::move(record));
    set(&WorkspaceStoreState::agentUsageLedger, std::move(ledger),
        WorkspaceStoreAspect::Kind::usage);
    touchSyncKey(std::string(kLedgerKey));
    pushUserStateToSync();
}

// Stores a batch with one write of the ledger instead of one for each record. The sync key is
// marked, but unlike recordAgentRun no push is started here. An empty batch marks nothing.
void WorkspaceStore::recordAgentRuns(const std::vector<AgentRunRecord>& records) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || records.empty())
        return;
    auto ledger = state_.agentUsageLedger;
    for (const auto& record : records)
        ledger.upsert(record);
    set(&WorkspaceStoreState::agentUsageLedger, std::move(ledger),
        WorkspaceStoreAspect::Kind::usage);
    touchSyncKey(std::string(kLedgerKey));
}

// Counts below 1 are dropped without a notification. Output for a run that has already concluded
// is dropped too, because concludeRunActivity has taken it out of the active map.
void WorkspaceStore::noteRunActivityOutput(const Uuid& runID, std::int64_t characterCount) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (characterCount < 1)
        return;
    const auto it = activeAgentRuns_.find(runID);
    if (it == activeAgentRuns_.end())
        return;
    it->second.charactersReceived += characterCount;
    observable_.notify(
        WorkspaceStoreAspect::agentRunChanged(it->second.channelID, it->second.messageID));
}

void WorkspaceStore::concludeRunActivity(const Uuid& runID, AgentRunActivity::Outcome outcome) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Extracting moves the run out of the active map in one step, so a second conclusion of the
    // same run finds no node and cannot overwrite the stored outcome or end time.
    auto node = activeAgentRuns_.extract(runID);
    if (!node) {
        // Observers hear a conclusion even of a run they never saw: whatever they show of the
        // runs is read again.
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuns));
        return;
    }
    auto& activity = node.mapped();
    activity.outcome = outcome;
    activity.toolName.reset();
    activity.endedAt = dateProvider_.now();
    // Copied before the activity is moved into the map, since the id is needed both as the key of
    // that move and for the notification after it.
    const auto channelID = activity.channelID;
    lastConcludedAgentRuns_[channelID] = std::move(activity);
    observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));
}

std::optional<AgentRunActivity> WorkspaceStore::activeRunInChannel(
    const std::optional<Uuid>& channelID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!channelID)
        return std::nullopt;
    return latestStarted(activeAgentRuns_,
                         [&](const AgentRunActivity& run) { return run.channelID == *channelID; });
}

std::optional<AgentRunActivity> WorkspaceStore::activeRunForAgent(
    const std::optional<Uuid>& agentID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!agentID)
        return std::nullopt;
    return latestStarted(activeAgentRuns_,
                         [&](const AgentRunActivity& run) { return run.agentID == *agentID; });
}

std::optional<AgentRunActivity> WorkspaceStore::activeRunForMessage(const Uuid& messageID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return latestStarted(activeAgentRuns_,
                         [&](const AgentRunActivity& run) { return run.messageID == messageID; });
}

// One run is kept for each channel, the one concluded last and not the one started last. If A runs
// from 10 to 30 and B from 20 to 25, A is returned once both have ended.
std::optional<AgentRunActivity> WorkspaceStore::lastConcludedRun(
    const std::optional<Uuid>& channelID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!channelID)
        return std::nullopt;
    const auto it = lastConcludedAgentRuns_.find(*channelID);
    return it == lastConcludedAgentRuns_.end() ? std::nullopt : std::optional(it->second);
}

// Looks at the selected channel alone: a run in another channel does not make this true, and
// neither does having no channel selected.
bool WorkspaceStore::canStopAgentRun() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return activeRunInChannel(state_.selectedChannelID).has_value();
}

bool WorkspaceStore::isWorking(const std::optional<Uuid>& memberID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!memberID)
        return false;
    const auto it = std::ranges::find(state_.members, *memberID, &WorkspaceMember::id);
    return it != state_.members.end() && it->presence == WorkspaceMember::Presence::working;
}

// Both halves are needed: the message must still be listed as an active reply, and its author must
// be working now. Presence is looked up by id in the current members, not read from the author
// stored with the message.
bool WorkspaceStore::isAgentReplyInFlight(const WorkspaceMessage& message) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return activeAgentReplyMessageIDs_.contains(message.id) && message.author &&
           isWorking(message.author->id);
}

// With several agents at work, the first in member order is returned, whichever started first.
std::optional<WorkspaceMember> WorkspaceStore::workingAgent() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto it = std::ranges::find_if(state_.members, [](const WorkspaceMember& member) {
        return member.isAgent && member.presence == WorkspaceMember::Presence::working;
    });
    return it == state_.members.end() ? std::nullopt : std::optional(*it);
}

// A reference to the live set, which changes as the store updates it; a caller that needs a fixed
// view has to copy it.
const std::set<Uuid>& WorkspaceStore::activeAgentReplyMessageIDs() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return activeAgentReplyMessageIDs_;
}

}  // namespace velnor
