// Reply scheduling: who answers a sent message and how (the model provider through the reply
// road, a skill, or the simulated reply), one reply per channel, and the answer streamed into one
// message with its run activity.

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/stores/workspace/agent_run_texts.h"
#include "core/stores/workspace/workspace_reply_rules.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

// The road's context window: the answer reads at most this many earlier messages.
constexpr std::size_t kReplyContextMessages = 24;

}  // namespace

// Changes of the answer that reached the main thread together.
struct WorkspaceStore::ReplyBatch {
    std::optional<WorkspaceMember> answerAs;
    std::string text;
    std::optional<std::optional<std::string>> tool;
};

// The road's writer: collects what the worker writes and posts it to the main thread, one hop at
// a time; whatever arrives while a hop waits goes with it.
class WorkspaceStore::ReplyStreamWriter final : public AgentReplyWriter {
  public:
    ReplyStreamWriter(std::shared_ptr<StoreHop> hop, std::weak_ptr<WorkspaceStore> store,
                      Uuid channelID, std::uint64_t generation)
        : shared_(std::make_shared<Shared>()) {
        shared_->hop = std::move(hop);
        shared_->store = std::move(store);
        shared_->channelID = channelID;
        shared_->generation = generation;
    }

    void answerAs(const WorkspaceMember& member) override {
        std::lock_guard lock(shared_->mutex);
        shared_->pending.answerAs = member;
        scheduleLocked();
    }
    void append(std::string_view text) override {
        if (text.empty())
            return;
        std::lock_guard lock(shared_->mutex);
        shared_->pending.text.append(text);
        scheduleLocked();
    }
    void usingTool(std::optional<std::string> toolName) override {
        std::lock_guard lock(shared_->mutex);
        shared_->pending.tool = std::move(toolName);
        scheduleLocked();
    }

    // After the road returned: the rest of the answer and how the run ended, in one hop that
    // follows every hop already posted.
    void finish(std::exception_ptr failure) {
        ReplyBatch rest;
        {
            std::lock_guard lock(shared_->mutex);
            rest = std::exchange(shared_->pending, ReplyBatch{});
        }
        shared_->hop->post([shared = shared_, rest = std::move(rest), failure]() mutable {
            if (auto self = shared->store.lock())
                self->finishReply(shared->channelID, shared->generation, std::move(rest), failure);
        });
    }

  private:
    struct Shared {
        std::shared_ptr<StoreHop> hop;
        std::weak_ptr<WorkspaceStore> store;
        Uuid channelID;
        std::uint64_t generation = 0;
        std::mutex mutex;
        ReplyBatch pending;
        bool isHopPosted = false;
    };

    void scheduleLocked() {
        if (shared_->isHopPosted)
            return;
        shared_->isHopPosted = true;
        shared_->hop->post([shared = shared_] {
            ReplyBatch batch;
            {
                std::lock_guard lock(shared->mutex);
                batch = std::exchange(shared->pending, ReplyBatch{});
                shared->isHopPosted = false;
            }
            if (auto self = shared->store.lock())
                self->applyReplyBatch(shared->channelID, shared->generation, std::move(batch));
        });
    }

    std::shared_ptr<Shared> shared_;
};

// ---- accessors and commands ----------------------------------------------------------------

bool WorkspaceStore::isShipItPresented() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isShipItPresented_;
}

void WorkspaceStore::dismissShipIt() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    observable_.set(isShipItPresented_, false,
                    WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::shipIt));
}

bool WorkspaceStore::hasAttemptedAgentRun() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return hasAttemptedAgentRun_;
}

bool WorkspaceStore::isReplyPending(const Uuid& channelID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return pendingReplies_.contains(channelID);
}

const std::map<Uuid, AgentRunActivity>& WorkspaceStore::activeAgentRuns() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return activeAgentRuns_;
}

const std::map<Uuid, AgentRunActivity>& WorkspaceStore::lastConcludedAgentRuns() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return lastConcludedAgentRuns_;
}

const std::optional<std::string>& WorkspaceStore::agentRunDiagnostic() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentRunDiagnostic_;
}

void WorkspaceStore::stopAgentRun() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!state_.selectedChannelID)
        return;
    const auto it = pendingReplies_.find(*state_.selectedChannelID);
    if (it == pendingReplies_.end() || !it->second.runID)
        return;
    concludeReply(it->first, AgentRunActivity::Outcome::cancelled);
}

// ---- scheduling ----------------------------------------------------------------------------

void WorkspaceStore::scheduleReply(const WorkspaceMessage& message, const Uuid& channelID) {
    using K = WorkspaceStoreAspect::Kind;
    const auto gate = captureAgentExecutionValidityGate();
    if (!gate || !gate->isValid())
        return;
    const auto channel = std::ranges::find(state_.channels, channelID, &WorkspaceChannel::id);
    const auto responder =
        reply_rules::responder(channel == state_.channels.end() ? nullptr : &*channel,
                               state_.members, message.mentions, coordinatorID_);
    const auto plan = reply_rules::planReply({
        .text = message.text,
        .hasResponder = responder.has_value(),
        .hasSkill = pendingSkillID_.has_value(),
        .hasModelProvider = replyRoad_->hasModelProvider(),
        .stubRepliesEnabled = state_.stubRepliesEnabled,
        .allowsSimulatedOutput = environmentPolicy_.allowsSimulatedAgentOutput(),
        .shipItAvailable = capabilities_.isAvailable(FeatureKey::shipIt),
    });

    using P = reply_rules::ReplyPlan::Kind;
    if (plan.kind == P::shipIt) {
        observable_.set(isShipItPresented_, true, WorkspaceStoreAspect::of(K::shipIt));
        return;
    }
    if (plan.kind == P::ignored)
        return;
    hasAttemptedAgentRun_ = true;
    if (!responder) {
        setAgentRuntimeUnavailable();
        return;
    }
    auto skillID = std::exchange(pendingSkillID_, std::nullopt);
    const auto now = dateProvider_.now();
    switch (plan.kind) {
        case P::shipIt:
        case P::ignored:
        case P::unavailable:
            setAgentRuntimeUnavailable();
            return;
        case P::skill:
        case P::provider:
            observable_.set(
                agentRuntimeState_,
                FeatureState<AgentRuntimeStatus>::ready({"Model provider", false, std::nullopt},
                                                        Freshness::live(now, std::nullopt)),
                WorkspaceStoreAspect::of(K::agentRuntime));
            replaceReply(channelID, *responder);
            startRoadReply(message, channelID, plan.kind == P::skill ? skillID : std::nullopt,
                           *gate);
            return;
        case P::simulated:
            observable_.set(agentRuntimeState_,
                            FeatureState<AgentRuntimeStatus>::ready(
                                {"Simulated", true, std::nullopt}, Freshness::fixture(now)),
                            WorkspaceStoreAspect::of(K::agentRuntime));
            replaceReply(channelID, *responder);
            startSimulatedReply(channelID, plan.structured);
            return;
    }
}

void WorkspaceStore::setAgentRuntimeUnavailable() {
    const auto availability = capabilities_.availability(FeatureKey::agentRuntime);
    const auto reason = availability.reasonWhenClosed().value_or(AvailabilityReason::notLaunched);
    observable_.set(agentRuntimeState_, FeatureState<AgentRuntimeStatus>::unavailable(reason),
                    WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuntime));
    // The state may be the one the store started in, but that an agent was asked is new: the
    // conversation's notice starts to show now.
    observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuntime));
}

void WorkspaceStore::setPresence(const Uuid& memberID, WorkspaceMember::Presence presence) {
    bool changed = false;
    for (auto& member : state_.members)
        if (member.id == memberID && member.presence != presence) {
            member.presence = presence;
            changed = true;
        }
    if (changed)
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::members));
}

// A newer message supersedes only its own channel's answer: the other channels keep theirs.
WorkspaceStore::PendingReply& WorkspaceStore::replaceReply(const Uuid& channelID,
                                                           const WorkspaceMember& responder) {
    if (const auto it = pendingReplies_.find(channelID); it != pendingReplies_.end()) {
        if (it->second.runID)
            concludeReply(channelID, AgentRunActivity::Outcome::cancelled);
        pendingReplies_.erase(channelID);  // cancels the task; its worker runs out alone
    }
    auto& reply = pendingReplies_[channelID];
    reply.generation = ++workTicket_;
    reply.responder = responder;
    setPresence(responder.id, WorkspaceMember::Presence::working);
    observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));
    return reply;
}

const WorkspaceStore::PendingReply* WorkspaceStore::currentReply(const Uuid& channelID,
                                                                 std::uint64_t generation) const {
    if (!isTenantWorkActive_)
        return nullptr;
    const auto it = pendingReplies_.find(channelID);
    return it == pendingReplies_.end() || it->second.generation != generation ? nullptr
                                                                              : &it->second;
}

void WorkspaceStore::startSimulatedReply(const Uuid& channelID, bool structured) {
    auto& reply = pendingReplies_.at(channelID);
    reply.isSimulated = true;
    // A wait on the main thread's own clock: nothing to join, and a newer message or a tear-down
    // turns the generation check false.
    executor_.postAfter(stubReplyDelay_, [weak = weak_from_this(), channelID, structured,
                                          generation = reply.generation] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto* current = self->currentReply(channelID, generation);
        if (!current)
            return;
        const auto responder = current->responder;
        auto answer =
            reply_rules::cannedReply(channelID, responder, structured, self->clock_.now());
        const auto timestamp = answer.timestamp;
        self->pendingReplies_.erase(channelID);
        self->state_.messagesByChannel[channelID].push_back(std::move(answer));
        self->observable_.notify(WorkspaceStoreAspect::messages(channelID));
        self->observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));
        if (auto it = std::ranges::find(self->state_.channels, channelID, &WorkspaceChannel::id);
            it != self->state_.channels.end() && it->lastActivityAt != timestamp) {
            it->lastActivityAt = timestamp;
            self->observable_.notify(
                WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels));
        }
        self->setPresence(responder.id, WorkspaceMember::Presence::online);
        self->persist();
    });
}

void WorkspaceStore::startRoadReply(const WorkspaceMessage& message, const Uuid& channelID,
                                    std::optional<std::string> skillID,
                                    const AgentExecutionValidityGate& gate) {
    auto& reply = pendingReplies_.at(channelID);
    const auto& list = state_.messagesByChannel[channelID];

    AgentReplyRequest request;
    request.message = message;
    request.channelID = channelID;
    request.responder = reply.responder;
    request.skillID = std::move(skillID);
    const auto from = list.size() > kReplyContextMessages + 1
                          ? list.end() - static_cast<std::ptrdiff_t>(kReplyContextMessages + 1)
                          : list.begin();
    for (auto it = from; it != list.end(); ++it)
        if (it->id != message.id)
            request.channelMessages.push_back(*it);
    if (request.channelMessages.size() > kReplyContextMessages)
        request.channelMessages.erase(request.channelMessages.begin());
    request.members = state_.members;
    request.policy = environmentPolicy_;
    request.gate = gate;

    // The run exists from the start (the conversation shows the agent waiting); its message
    // only once there is text, so no empty answer is ever shown or saved.
    reply.messageID = Uuid::random();
    reply.runID = Uuid::random();
    activeAgentReplyMessageIDs_.insert(reply.messageID);
    activeAgentRuns_[*reply.runID] =
        AgentRunActivity(*reply.runID, reply.responder.id, reply.responder.name, channelID,
                         reply.messageID, dateProvider_.now());
    observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));

    auto writer = std::make_shared<ReplyStreamWriter>(hop_.get(), weak_from_this(), channelID,
                                                      reply.generation);
    reply.task = StoreTask::start([road = replyRoad_, request = std::move(request),
                                   writer](std::stop_token stop) {
        const auto unwanted = [&] { return stop.stop_requested() || !request.gate.isValid(); };
        std::exception_ptr failure;
        try {
            request.gate.check(stop);
            const bool answered = request.skillID && road->respondWithSkill(request, *writer, stop);
            if (!answered) {
                request.gate.check(stop);
                road->respond(request, *writer, stop);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // A reply nobody waits for any more ends here; its store has moved on.
        if (unwanted())
            return;
        writer->finish(failure);
    });
}

// ---- the answer on the main thread ---------------------------------------------------------

void WorkspaceStore::applyReplyBatch(const Uuid& channelID, std::uint64_t generation,
                                     ReplyBatch batch) {
    const auto* reply = currentReply(channelID, generation);
    if (!reply || !reply->runID)
        return;
    const auto runID = *reply->runID;
    const auto messageID = reply->messageID;
    const auto run = activeAgentRuns_.find(runID);
    if (run == activeAgentRuns_.end())
        return;
    auto& list = state_.messagesByChannel[channelID];
    // The answer is the newest message or close to it: look from the end.
    auto message = std::find_if(list.rbegin(), list.rend(),
                                [&](const WorkspaceMessage& m) { return m.id == messageID; });

    bool messageChanged = false;
    bool runChanged = false;
    if (batch.answerAs && message == list.rend() &&
        batch.answerAs->id != pendingReplies_.at(channelID).responder.id) {
        run->second.agentID = batch.answerAs->id;
        run->second.agentName = batch.answerAs->name;
        pendingReplies_.at(channelID).responder = *batch.answerAs;
        runChanged = true;
    }
    // An answer keeps what the record can save; text past the limit is dropped.
    const auto room = static_cast<std::int64_t>(reply_rules::kMaxMessageCharacters) -
                      run->second.charactersReceived;
    auto characters = static_cast<std::int64_t>(text::graphemeCount(batch.text));
    if (characters > room) {
        batch.text = room > 0 ? text::prefixGraphemes(batch.text, static_cast<std::size_t>(room))
                              : std::string();
        characters = std::max<std::int64_t>(room, 0);
    }
    if (!batch.text.empty()) {
        if (message == list.rend()) {
            WorkspaceMessage answer;
            answer.id = messageID;
            answer.channelID = channelID;
            answer.author = pendingReplies_.at(channelID).responder;
            answer.timestamp = clock_.now();
            answer.kind = WorkspaceMessage::Kind::message;
            list.push_back(std::move(answer));
            message = list.rbegin();
        }
        message->text += batch.text;
        run->second.charactersReceived += characters;
        messageChanged = runChanged = true;
    }
    if (batch.tool && run->second.toolName != *batch.tool) {
        run->second.toolName = *batch.tool;
        runChanged = true;
    }
    if (messageChanged)
        observable_.notify(WorkspaceStoreAspect::messages(channelID));
    if (runChanged)
        observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));
}

void WorkspaceStore::finishReply(const Uuid& channelID, std::uint64_t generation, ReplyBatch batch,
                                 std::exception_ptr failure) {
    const auto* reply = currentReply(channelID, generation);
    if (!reply)
        return;
    applyReplyBatch(channelID, generation, std::move(batch));
    using O = AgentRunActivity::Outcome;
    if (!failure) {
        concludeReply(channelID, O::completed);
        persist();
        return;
    }
    const auto& list = messages(channelID);
    const auto message = std::ranges::find(list, reply->messageID, &WorkspaceMessage::id);
    const bool hasText = message != list.end() && !message->text.empty();
    const auto name = reply->responder.name;
    agentRunDiagnostic_ = AgentRunTexts::redactedRunDiagnostic(failure);
    observable_.set(
        agentRuntimeState_,
        FeatureState<AgentRuntimeStatus>::degraded(
            AgentRuntimeStatus{"Model provider", false, std::nullopt}, std::nullopt, std::nullopt),
        WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuntime));
    // A failed run never shows as the agent's answer; text it had already written stays, as an
    // answer cut short.
    concludeReply(channelID, hasText ? O::interrupted : O::failed);
    const auto summary = AgentRunTexts::failureSummary(failure);
    showToast(name + (hasText ? " stopped before finishing" : " couldn't answer") +
              (summary ? ": " + *summary : std::string()) + ".");
    if (hasText)
        persist();
}

// Ends the channel's run: its activity moves to the last concluded run, the answer's message
// (if any text came) keeps its text, and the agent is back online.
// Takes the channel by value: callers pass the key of the entry it erases.
void WorkspaceStore::concludeReply(Uuid channelID, AgentRunActivity::Outcome outcome) {
    const auto it = pendingReplies_.find(channelID);
    if (it == pendingReplies_.end())
        return;
    auto reply = std::move(it->second);
    pendingReplies_.erase(it);
    reply.task.cancel();
    if (!reply.runID)
        return;
    activeAgentReplyMessageIDs_.erase(reply.messageID);

    auto& list = state_.messagesByChannel[channelID];
    const auto message = std::ranges::find(list, reply.messageID, &WorkspaceMessage::id);
    if (auto run = activeAgentRuns_.extract(*reply.runID)) {
        auto& activity = run.mapped();
        activity.outcome = outcome;
        activity.toolName.reset();
        activity.endedAt = dateProvider_.now();
        if (outcome == AgentRunActivity::Outcome::completed && message != list.end()) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     *activity.endedAt - activity.startedAt)
                                     .count();
            message->workedDuration = AgentRunTexts::workedDurationLabel(seconds);
        }
        lastConcludedAgentRuns_[channelID] = activity;
    }
    if (message != list.end()) {
        if (auto channel = std::ranges::find(state_.channels, channelID, &WorkspaceChannel::id);
            channel != state_.channels.end() && channel->lastActivityAt != message->timestamp) {
            channel->lastActivityAt = message->timestamp;
            observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels));
        }
    }
    if (message != list.end())
        observable_.notify(WorkspaceStoreAspect::messages(channelID));
    observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));
    setPresence(reply.responder.id, WorkspaceMember::Presence::online);
}

void WorkspaceStore::endSendAndReplyWork() {
    std::set<Uuid> channels;
    for (const auto& [channelID, reply] : pendingReplies_)
        channels.insert(channelID);
    pendingReplies_.clear();  // cancels every answer; late hops find no reply
    deliveryTasks_.clear();
    deliveryTickets_.clear();
    for (const auto& [id, run] : activeAgentRuns_)
        channels.insert(run.channelID);
    activeAgentRuns_.clear();
    for (const auto& channelID : channels)
        observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));
}

}  // namespace velnor
