// Reply scheduling: who answers a sent message and how (the model provider through the reply
// road, a skill, or the simulated reply), one reply per channel, and the answer streamed into one
// message with its run activity.

#include <algorithm>

#include "core/agents/first_party_agent_catalog.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/agent_run_texts.h"
#include "core/stores/workspace/provider_agent_reply_road.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

// The road's context window: the answer reads at most this many earlier messages.
constexpr std::size_t kReplyContextMessages = 24;

// Stands in for an answer that came back empty, where simulated output is allowed.
constexpr std::string_view kEmptyAnswerAcknowledgement =
    "On it. I'll pull the latest context from this channel, draft a first pass, and report back "
    "here with the result and anything that needs your call.";

}  // namespace

// Changes of the answer that reached the main thread together.
struct WorkspaceStore::ReplyBatch {
    std::vector<std::string> chunks;  // in the order written, each applied on its own
    std::optional<std::optional<std::string>> tool;
    std::vector<std::string> delegations;  // specialists brought in, in order
    std::optional<AgentReplySpend> usage;
    std::optional<std::string> budgetStop;
    std::optional<SkillRunOutcome> skillOutcome;  // with the last batch only
};

// The road's writer: collects what the worker writes and posts it to the main thread without
// waiting, one hop at a time; whatever arrives while a hop waits goes with it, and each chunk in
// it is still applied on its own, in order.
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

    void append(std::string_view text) override {
        if (text.empty())
            return;
        std::lock_guard lock(shared_->mutex);
        shared_->pending.chunks.emplace_back(text);
        scheduleLocked();
    }
    void usingTool(std::optional<std::string> toolName) override {
        std::lock_guard lock(shared_->mutex);
        shared_->pending.tool = std::move(toolName);
        scheduleLocked();
    }
    void delegationStarted(const std::string& specialist) override {
        std::lock_guard lock(shared_->mutex);
        shared_->pending.delegations.push_back(specialist);
        scheduleLocked();
    }
    void reportUsage(const AgentReplySpend& usage, std::optional<std::string> budgetStop) override {
        std::lock_guard lock(shared_->mutex);
        shared_->usage = usage;
        shared_->budgetStop = std::move(budgetStop);
        // A pass that was stopped still tells what it spent; its run is already closed.
        if (const auto run = shared_->cancelledRun)
            shared_->hop->post([store = shared_->store, run = *run, usage] {
                if (auto self = store.lock())
                    recordCancelledRunSpend(*self, run, usage);
            });
    }
    // Kept for the end of the reply: the store tells it once the answer is in place. A pass
    // whose reply was already cancelled still has it told.
    void reportSkillOutcome(const SkillRunOutcome& outcome) override {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->cancelledRun) {
            shared_->skillOutcome = outcome;
            return;
        }
        if (auto tell = std::exchange(shared_->lateOutcome, {}))
            shared_->hop->post([tell = std::move(tell), outcome] { tell(outcome); });
    }

    // The reply was cancelled: what it spent so far and the outcome its pass already stored,
    // and from now on what it reports still reaches the cancelled run, and an outcome stored
    // later goes to `lateOutcome` on the main thread.
    struct Cancelled {
        AgentReplySpend spent;
        std::optional<SkillRunOutcome> skillOutcome;
    };
    Cancelled cancelAs(const Uuid& runID,
                       std::function<void(const SkillRunOutcome&)> lateOutcome = {}) {
        std::lock_guard lock(shared_->mutex);
        shared_->cancelledRun = runID;
        auto outcome = std::exchange(shared_->skillOutcome, std::nullopt);
        if (!outcome)
            shared_->lateOutcome = std::move(lateOutcome);
        return {shared_->usage.value_or(AgentReplySpend{}), std::move(outcome)};
    }

    // After the road returned: the rest of the answer and how the stream ended, in one hop that
    // follows every hop already posted. The failure is moved, never copied: the thread that reads
    // it is then the one that releases it, and no count shared between threads decides who
    // destroys it.
    void finish(std::exception_ptr failure) {
        {
            std::lock_guard lock(shared_->mutex);
            auto rest = std::exchange(shared_->pending, ReplyBatch{});
            rest.usage = shared_->usage;
            rest.budgetStop = shared_->budgetStop;
            // Also kept: a reply stopped before this reaches the main thread still tells it.
            rest.skillOutcome = shared_->skillOutcome;
            shared_->ended = Ended{std::move(rest), std::move(failure)};
        }
        shared_->hop->post([shared = shared_]() mutable {
            auto ended = takeEnded(*shared);
            if (!ended)
                return;
            if (auto self = shared->store.lock())
                self->finishReply(shared->channelID, shared->generation, std::move(ended->rest),
                                  ended->failure);
        });
    }

    struct Ended {
        ReplyBatch rest;
        std::exception_ptr failure;
    };
    // The end of a stream that ended normally and whose hop has not run yet, taken from that
    // hop: the worker wrote nothing after it, so it holds every change not yet applied.
    std::optional<Ended> takeNormalEnd() {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->ended || shared_->ended->failure)
            return std::nullopt;
        return std::exchange(shared_->ended, std::nullopt);
    }

  private:
    // What a cancelled run spent, reported after it was closed: its record counts it. A run that
    // is no longer a cancelled record of this tenant's ledger is left alone.
    static void recordCancelledRunSpend(WorkspaceStore& store, const Uuid& runID,
                                        const AgentReplySpend& spend) {
        if (!store.isTenantWorkActive_)
            return;
        const auto& records = store.state_.agentUsageLedger.records;
        const auto it = std::ranges::find(records, runID, &AgentRunRecord::id);
        if (it == records.end() || it->status != AgentRunRecord::Status::cancelled)
            return;
        auto record = *it;
        record.promptTokens = std::max<std::int64_t>(spend.promptTokens, 0);
        record.completionTokens = std::max<std::int64_t>(spend.completionTokens, 0);
        if (record.promptTokens == it->promptTokens &&
            record.completionTokens == it->completionTokens)
            return;
        record.syncedAt.reset();  // the usage sync sends the new counts
        store.recordAgentRun(std::move(record));
    }

    struct Shared {
        std::shared_ptr<StoreHop> hop;
        std::weak_ptr<WorkspaceStore> store;
        Uuid channelID;
        std::uint64_t generation = 0;
        std::mutex mutex;
        ReplyBatch pending;
        bool isHopPosted = false;
        std::optional<AgentReplySpend> usage;
        std::optional<std::string> budgetStop;
        std::optional<SkillRunOutcome> skillOutcome;
        std::optional<Ended> ended;
        std::optional<Uuid> cancelledRun;
        std::function<void(const SkillRunOutcome&)> lateOutcome;
    };

    static std::optional<Ended> takeEnded(Shared& shared) {
        std::lock_guard lock(shared.mutex);
        return std::exchange(shared.ended, std::nullopt);
    }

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
    if (!state_.selectedChannelID || !canStopAgentRun())
        return;
    const auto it = pendingReplies_.find(*state_.selectedChannelID);
    if (it == pendingReplies_.end() || !it->second.runID)
        return;
    stopReply(it->first);
}

// The stop cancels the reply's task and nothing else; the reply ends itself as cancelled in the
// hop after whatever it had already posted, and applies nothing more meanwhile. A stream that had
// already ended normally is past stopping: its answer stays.
void WorkspaceStore::stopReply(const Uuid& channelID) {
    const auto it = pendingReplies_.find(channelID);
    if (it == pendingReplies_.end() || it->second.isCancelled)
        return;
    if (finishEndedReply(channelID))
        return;
    auto& reply = it->second;
    reply.isCancelled = true;
    reply.task.cancel();
    hop_.get()->post([weak = weak_from_this(), channelID, generation = reply.generation] {
        if (auto self = weak.lock(); self && self->currentReply(channelID, generation))
            self->concludeReply(channelID);
    });
}

// The answer's end can wait for the main thread behind a stop or a newer message; cancelling it
// then would delete a complete answer, so it finishes as the end's own hop would have.
bool WorkspaceStore::finishEndedReply(const Uuid& channelID) {
    const auto it = pendingReplies_.find(channelID);
    if (it == pendingReplies_.end() || !it->second.runID || it->second.isCancelled ||
        !it->second.writer)
        return false;
    auto ended = it->second.writer->takeNormalEnd();
    if (!ended)
        return false;
    finishReply(channelID, it->second.generation, std::move(ended->rest), nullptr);
    return true;
}

// ---- scheduling ----------------------------------------------------------------------------

void WorkspaceStore::scheduleReply(const WorkspaceMessage& message, const Uuid& channelID) {
    using K = WorkspaceStoreAspect::Kind;
    const auto gate = captureAgentExecutionValidityGate();
    if (!gate || !gate->isValid())
        return;
    const auto channel = std::ranges::find(state_.channels, channelID, &WorkspaceChannel::id);
    const bool withInstalledAgent = channel != state_.channels.end() &&
                                    channel->kind == WorkspaceChannel::Kind::directMessage &&
                                    channel->identity && channel->identity->agentInstallationID;
    const auto responder =
        withInstalledAgent
            ? directMessageResponder(*channel)
            : reply_rules::responder(channel == state_.channels.end() ? nullptr : &*channel,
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
    observable_.set(hasAttemptedAgentRun_, true, WorkspaceStoreAspect::of(K::agentRuntime));
    if (!responder) {
        setAgentRuntimeUnavailable();
        return;
    }
    auto skillID = pendingSkillID_;
    setPendingSkillID(std::nullopt);
    const auto now = dateProvider_.now();
    switch (plan.kind) {
        case P::shipIt:
        case P::ignored:
        case P::unavailable:
            setAgentRuntimeUnavailable();
            return;
        case P::skill:
        case P::provider:
            // A skill's reply starts without a word on the runtime; a plain one says it is ready.
            if (plan.kind == P::provider)
                observable_.set(
                    agentRuntimeState_,
                    FeatureState<AgentRuntimeStatus>::ready({"Model provider", false, std::nullopt},
                                                            Freshness::live(now, std::nullopt)),
                    WorkspaceStoreAspect::of(K::agentRuntime));
            if (plan.kind == P::skill)
                respondWithSkill(*skillID, message, channelID, *responder);
            else
                respondWithAgents(replyRoad_, message, *responder, channelID);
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

std::optional<WorkspaceMember> WorkspaceStore::directMessageResponder(
    const WorkspaceChannel& channel) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto subject = directMessageAgentSubject(channel);
    if (!subject || !agentInstallationSnapshot_)
        return std::nullopt;
    const AgentInstallationID installation(*subject);
    if (resolveAgentPassportSubject(installation).kind !=
        AgentInstallationResolution::Kind::resolved)
        return std::nullopt;
    const auto& records = agentInstallationSnapshot_->records;
    const auto record = std::ranges::find(records, installation, &AgentInstallationRecord::id);
    if (record == records.end())
        return std::nullopt;
    const auto member = std::ranges::find_if(state_.members, [&](const WorkspaceMember& m) {
        if (!m.isAgent)
            return false;
        const auto agent = FirstPartyAgentCatalog::resolve(m.id).agent;
        return agent && agent->agentKey == record->agentKey;
    });
    return member == state_.members.end() ? std::nullopt : std::optional(*member);
}

void WorkspaceStore::setAgentRuntimeUnavailable() {
    const auto availability = capabilities_.availability(FeatureKey::agentRuntime);
    const auto reason = availability.reasonWhenClosed().value_or(AvailabilityReason::notLaunched);
    observable_.set(agentRuntimeState_, FeatureState<AgentRuntimeStatus>::unavailable(reason),
                    WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuntime));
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

// Replies are kept per channel but presence per member: the same agent may still be writing in
// another channel, and then it stays working.
void WorkspaceStore::releasePresence(const Uuid& memberID) {
    const bool stillWriting = std::ranges::any_of(
        pendingReplies_, [&](const auto& entry) { return entry.second.responder.id == memberID; });
    if (!stillWriting)
        setPresence(memberID, WorkspaceMember::Presence::online);
}

// A newer message supersedes only its own channel's answer: the other channels keep theirs.
void WorkspaceStore::supersedeReply(const Uuid& channelID) {
    if (const auto it = pendingReplies_.find(channelID); it != pendingReplies_.end()) {
        // Cancelled: its message goes and its run says so, unless its stream had already ended.
        if (it->second.runID && !finishEndedReply(channelID))
            concludeReply(channelID);
        pendingReplies_.erase(channelID);  // cancels the task; its worker runs out alone
    }
}

WorkspaceStore::PendingReply& WorkspaceStore::replaceReply(const Uuid& channelID,
                                                           const WorkspaceMember& responder) {
    supersedeReply(channelID);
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
            self->channelsMayChange();
            it->lastActivityAt = timestamp;
            self->observable_.notify(
                WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels));
        }
        self->releasePresence(responder.id);
        self->persist();
        self->pushChannelToSync(channelID);
    });
}

void WorkspaceStore::respondWithAgents(const std::shared_ptr<AgentReplyRoad>& road,
                                       const WorkspaceMessage& message,
                                       const WorkspaceMember& responder, const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto gate = captureAgentExecutionValidityGate();
    if (!road || !gate || !gate->isValid())
        return;
    const auto effective =
        ChiefOfStaffIdentity::mentionedAgent(message.mentions, state_.members).value_or(responder);
    auto request = replyRequest(message, channelID, effective, *gate);
    // The placeholder, the presence and the run are the answering agent's from the start.
    const auto answering = road->answeringMember(request);
    streamAgentReply(RoadReplyProvider{road, std::move(request), message.id, {}}, answering,
                     channelID);
}

void WorkspaceStore::streamAgentReply(std::shared_ptr<AgentReplyProviding> provider,
                                      const WorkspaceMember& responder, const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto gate = captureAgentExecutionValidityGate();
    if (!provider || !gate || !gate->isValid())
        return;
    // An answer still streaming in the channel goes first: the message answered is the last one
    // the channel holds without it.
    supersedeReply(channelID);
    WorkspaceMessage answered;
    answered.channelID = channelID;
    std::optional<Uuid> excluding;
    if (const auto it = state_.messagesByChannel.find(channelID);
        it != state_.messagesByChannel.end() && !it->second.empty()) {
        answered = it->second.back();
        excluding = answered.id;
    }
    // The provider's own reply, as `responder`: a model that could also run the orchestrator
    // would otherwise settle on an agent of its own.
    auto road = std::make_shared<ProviderAgentReplyRoad>(nullptr, std::move(provider));
    streamAgentReply(
        RoadReplyProvider{
            std::move(road), replyRequest(answered, channelID, responder, *gate), excluding, {}},
        responder, channelID);
}

void WorkspaceStore::setReplyStreamObserver(
    std::function<void(const WorkspaceMember& responder, const Uuid& channelID)> observer) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    replyStreamObserver_ = std::move(observer);
}

void WorkspaceStore::respondWithAgents(const std::string& userText,
                                       const std::optional<Uuid>& excluding, const Uuid& channelID,
                                       const WorkspaceMember& responder,
                                       std::shared_ptr<AgentCompleting> provider,
                                       AgentReplyServices::Confirm confirm,
                                       std::shared_ptr<ConnectorExecuting> connector,
                                       std::optional<AgentExecutionValidityGate> validityGate) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!provider)
        return;
    if (!validityGate)
        validityGate = captureAgentExecutionValidityGate();
    if (!validityGate || !validityGate->isValid())
        return;
    // A road of its own over the given model, prompt and connector.
    auto services = std::make_shared<AgentReplyServices>(std::move(confirm));
    services->setConnector(std::move(connector));
    auto road =
        std::make_shared<ProviderAgentReplyRoad>(std::move(provider), nullptr, std::move(services));
    WorkspaceMessage message;
    message.id = excluding.value_or(Uuid::random());
    message.channelID = channelID;
    message.text = userText;
    auto request = replyRequest(message, channelID, responder, *validityGate);
    const auto answering = road->answeringMember(request);
    streamAgentReply(RoadReplyProvider{std::move(road), std::move(request), excluding, {}},
                     answering, channelID);
}

void WorkspaceStore::respondWithSkill(const std::string& skillID, const WorkspaceMessage& message,
                                      const Uuid& channelID, const WorkspaceMember& responder,
                                      std::function<void(const SkillRunOutcome&)> onOutcome) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // A skill that cannot run leaves the message to the agent road, mention lookup and all.
    const auto road = std::dynamic_pointer_cast<ProviderAgentReplyRoad>(replyRoad_);
    if (!road || !road->canRunSkill(skillID)) {
        respondWithAgents(replyRoad_, message, responder, channelID);
        return;
    }
    const auto gate = captureAgentExecutionValidityGate();
    if (!gate || !gate->isValid())
        return;
    auto request = replyRequest(message, channelID, responder, *gate);
    request.skillID = skillID;
    // The agent the skill runs as, with no mention looked up.
    const auto answering = road->answeringMember(request);
    streamAgentReply(
        RoadReplyProvider{replyRoad_, std::move(request), message.id, std::move(onOutcome)},
        answering, channelID);
}

AgentReplyRequest WorkspaceStore::replyRequest(const WorkspaceMessage& message,
                                               const Uuid& channelID,
                                               const WorkspaceMember& responder,
                                               const AgentExecutionValidityGate& gate) const {
    AgentReplyRequest request;
    request.message = message;
    request.channelID = channelID;
    request.responder = responder;
    request.members = state_.members;
    request.policy = environmentPolicy_;
    request.gate = gate;
    request.workspaceID = teamAccessWorkspaceID_;
    request.accessTokens = backendAccessTokenProvider_;
    return request;
}

void WorkspaceStore::streamAgentReply(RoadReplyProvider provider, const WorkspaceMember& responder,
                                      const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The reply's own gate, from the store's fence: the road's gate (a caller may give its own)
    // only stops the road, whose stream then ends with a cancellation the reply closes its run on.
    const auto gate = captureAgentExecutionValidityGate();
    if (!provider.road || !gate || !gate->isValid())
        return;
    auto road = std::move(provider.road);
    auto request = std::move(provider.request);
    request.channelID = channelID;
    const auto& excluding = provider.excluding;
    // The channel's earlier answer goes first: it is no part of what the new one reads.
    supersedeReply(channelID);
    const auto& list = state_.messagesByChannel[channelID];
    const auto from = list.size() > kReplyContextMessages + 1
                          ? list.end() - static_cast<std::ptrdiff_t>(kReplyContextMessages + 1)
                          : list.begin();
    for (auto it = from; it != list.end(); ++it)
        if (!excluding || it->id != *excluding)
            request.channelMessages.push_back(*it);
    if (request.channelMessages.size() > kReplyContextMessages)
        request.channelMessages.erase(request.channelMessages.begin());
    auto& reply = replaceReply(channelID, responder);
    reply.gate = *gate;
    reply.onOutcome = std::move(provider.onOutcome);

    using K = WorkspaceStoreAspect::Kind;
    // A run-limit warning of an earlier reply gives way to the new one.
    if (std::holds_alternative<feature_state::Degraded<AgentRuntimeStatus>>(
            agentRuntimeState_.variant()))
        observable_.set(agentRuntimeState_,
                        FeatureState<AgentRuntimeStatus>::ready(
                            {"Model provider", false, std::nullopt},
                            Freshness::live(dateProvider_.now(), std::nullopt)),
                        WorkspaceStoreAspect::of(K::agentRuntime));
    observable_.set(agentRunDiagnostic_, std::optional<std::string>(),
                    WorkspaceStoreAspect::of(K::agentRuntime));

    // The answer's placeholder shows the agent at work until its first text replaces it.
    WorkspaceMessage placeholder;
    placeholder.id = Uuid::random();
    placeholder.channelID = channelID;
    placeholder.author = reply.responder;
    placeholder.text = std::string(kReplyPlaceholderText);
    placeholder.timestamp = clock_.now();  // messages are stamped by the store's clock
    placeholder.kind = WorkspaceMessage::Kind::message;
    // Unfinished until it finishes: saved meanwhile by another change and never finished, it
    // comes back as cut.
    placeholder.answerEnd = WorkspaceMessage::AnswerEnd::interrupted;
    reply.messageID = placeholder.id;
    state_.messagesByChannel[channelID].push_back(std::move(placeholder));
    activeAgentReplyMessageIDs_.insert(reply.messageID);
    const auto runID = beginAgentRun(reply.responder.name, channelID);
    reply.runID = runID;
    activeAgentRuns_[runID] = AgentRunActivity(runID, reply.responder.id, reply.responder.name,
                                               channelID, reply.messageID, dateProvider_.now());
    observable_.notify(WorkspaceStoreAspect::messages(channelID));
    observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));

    auto writer = std::make_shared<ReplyStreamWriter>(hop_.get(), weak_from_this(), channelID,
                                                      reply.generation);
    reply.writer = writer;
    reply.task = StoreTask::start(
        [road = std::move(road), request = std::move(request), writer,
         fence = *gate](std::stop_token stop) {
            const auto unwanted = [&] { return stop.stop_requested() || !fence.isValid(); };
            std::exception_ptr failure;
            try {
                request.gate.check(stop);
                // Whether the skill runs was settled before the reply began.
                if (request.skillID)
                    road->respondWithSkill(request, *writer, stop);
                else
                    road->respond(request, *writer, stop);
            } catch (...) {
                failure = std::current_exception();
            }
            // A reply nobody waits for any more ends here; its store has moved on.
            if (unwanted())
                return;
            writer->finish(std::move(failure));
        });
    if (replyStreamObserver_)
        replyStreamObserver_(reply.responder, channelID);
}

// ---- the answer on the main thread ---------------------------------------------------------

void WorkspaceStore::applyReplyBatch(const Uuid& channelID, std::uint64_t generation,
                                     ReplyBatch batch) {
    auto* reply = const_cast<PendingReply*>(currentReply(channelID, generation));
    // A cancelled reply applies nothing more: it ends as cancelled.
    if (!reply || !reply->runID || reply->isCancelled)
        return;
    const auto runID = *reply->runID;
    const auto run = activeAgentRuns_.find(runID);
    if (run == activeAgentRuns_.end())
        return;
    auto& list = state_.messagesByChannel[channelID];
    // The first message of the answer's id gets its text. Other code may have removed it; then
    // the text goes nowhere and the run still counts it.
    auto message = std::ranges::find(list, reply->messageID, &WorkspaceMessage::id);

    bool messageChanged = false;
    bool runChanged = false;
    // The channel shows every specialist the answering agent brought in.
    for (const auto& name : batch.delegations) {
        const auto folded = text::caseFolded(name);
        auto specialist = std::ranges::find_if(state_.members, [&](const WorkspaceMember& m) {
            return m.isAgent && text::caseFolded(m.name) == folded;
        });
        WorkspaceMember member;
        if (specialist != state_.members.end()) {
            member = *specialist;
        } else {
            // Not a member of this workspace: shown for the event only, not added.
            member.id = Uuid::random();
            member.name = name;
            member.role = "Agent";
            member.avatarStyle = WorkspaceMember::AvatarStyle::neutral;
            member.presence = WorkspaceMember::Presence::online;
            member.isAgent = true;
        }
        recordChannelMembershipEvent(ChannelMembershipEvent::Action::added, reply->responder,
                                     {member}, channelID);
    }
    if (!batch.delegations.empty())
        message = std::ranges::find(list, reply->messageID, &WorkspaceMessage::id);
    // Every chunk makes the message read the whole reply so far, and counts its own characters.
    for (auto& chunk : batch.chunks) {
        const auto characters = static_cast<std::int64_t>(text::graphemeCount(chunk));
        // An answer keeps what the record can save, counted in code points so that no character
        // of many marks passes; text past the limit is dropped, though it was received all the
        // same.
        const auto codePoints =
            chunk.empty() || reply->isCutAtLimit ? 0 : text::codePointCount(chunk);
        const auto room = reply_rules::kMaxMessageCharacters - reply->keptCodePoints;
        if (codePoints > 0 && codePoints <= room) {
            if (!reply->hasText)
                reply->hasText = !text::trimmed(chunk).empty();
            if (message != list.end()) {
                // The first text replaces the placeholder; the message holds the reply so far.
                if (reply->keptCodePoints == 0)
                    message->text = std::move(chunk);
                else
                    message->text += chunk;
                messageChanged = true;
            }
            reply->keptCodePoints += codePoints;
        } else if (codePoints > room) {
            // The cut may end a character that began in the text kept so far, so it is made
            // over both.
            reply->isCutAtLimit = true;
            std::string kept =
                reply->keptCodePoints > 0 && message != list.end() ? message->text : std::string();
            const auto limit = text::codePointCount(kept) + room;
            kept += std::string_view(chunk).substr(0, text::codePointPrefixLength(chunk, room + 1));
            kept = text::sanitized(
                std::string_view(kept).substr(0, reply_rules::keptAnswerLength(kept, limit)));
            if (!reply->hasText)
                reply->hasText = !text::trimmed(kept).empty();
            // The message says it keeps only its first part.
            if (message != list.end()) {
                message->text = std::move(kept);
                message->isCutAtLimit = true;
                messageChanged = true;
            }
        }
        // Both changes of the chunk are in place before anyone hears of either.
        noteRunActivityOutput(runID, characters);
        if (std::exchange(messageChanged, false))
            observable_.notify(WorkspaceStoreAspect::messageChanged(channelID, reply->messageID));
    }
    if (batch.tool && run->second.toolName != *batch.tool) {
        run->second.toolName = *batch.tool;
        runChanged = true;
    }
    // Only the answer changed here (a delegation above announced its own rows): observers that
    // follow rows update that one.
    if (messageChanged)
        observable_.notify(WorkspaceStoreAspect::messageChanged(channelID, reply->messageID));
    if (runChanged)
        observable_.notify(WorkspaceStoreAspect::agentRunChanged(channelID, reply->messageID));
}

void WorkspaceStore::finishReply(const Uuid& channelID, std::uint64_t generation, ReplyBatch batch,
                                 std::exception_ptr failure) {
    using K = WorkspaceStoreAspect::Kind;
    using O = AgentRunActivity::Outcome;
    using S = AgentRunRecord::Status;
    const auto* current = currentReply(channelID, generation);
    if (!current || !current->runID)
        return;
    // Cancelled while it still streamed, however much had arrived: it ends as cancelled. A stream
    // that ended with a cancellation of its own, the reply not stopped, ends as any failed stream.
    if (current->isCancelled) {
        concludeReply(channelID);
        return;
    }
    const auto usage = batch.usage.value_or(AgentReplySpend{});
    const auto budgetStop = batch.budgetStop;
    auto skillOutcome = std::move(batch.skillOutcome);
    applyReplyBatch(channelID, generation, std::move(batch));

    auto node = pendingReplies_.extract(channelID);
    auto& reply = node.mapped();
    reply.task.cancel();
    const auto runID = *reply.runID;
    const auto now = dateProvider_.now();
    auto& list = state_.messagesByChannel[channelID];
    auto message = std::ranges::find(list, reply.messageID, &WorkspaceMessage::id);
    const auto started =
        activeAgentRuns_.contains(runID) ? activeAgentRuns_.at(runID).startedAt : now;
    const bool acknowledges =
        !reply.hasText && !failure && environmentPolicy_.allowsSimulatedAgentOutput();

    if (!reply.hasText && !acknowledges) {
        // A failed run never shows as the agent's answer: nothing of it stays in the channel, and
        // the agent runtime state says what went wrong.
        if (std::erase_if(list, [&](const WorkspaceMessage& m) { return m.id == reply.messageID; }))
            observable_.notify(WorkspaceStoreAspect::messages(channelID));
        const auto report = AgentRunTexts::agentRunFailure(failure, budgetStop, now);
        observable_.set(
            agentRunDiagnostic_,
            failure ? std::optional(AgentRunTexts::redactedRunDiagnostic(failure)) : std::nullopt,
            WorkspaceStoreAspect::of(K::agentRuntime));
        observable_.set(agentRuntimeState_,
                        FeatureState<AgentRuntimeStatus>::failed(report.error, report.retry),
                        WorkspaceStoreAspect::of(K::agentRuntime));
        finishAgentRun(runID, S::failed, usage.promptTokens, usage.completionTokens);
        releasePresence(reply.responder.id);
        activeAgentReplyMessageIDs_.erase(reply.messageID);
        concludeRunActivity(runID, O::failed);
        return;
    }

    O outcome = O::completed;
    if (acknowledges) {
        if (message != list.end()) {
            message->text = std::string(kEmptyAnswerAcknowledgement);
            message->answerEnd.reset();
            observable_.notify(WorkspaceStoreAspect::messages(channelID));
        }
        finishAgentRun(runID, S::completed, usage.promptTokens, usage.completionTokens);
    } else if (failure) {
        // Cut off after some text: the text stays as received and marked as cut, the run counts
        // as failed and was interrupted, and the runtime says what cut it.
        if (message != list.end() &&
            message->answerEnd != WorkspaceMessage::AnswerEnd::interrupted) {
            message->answerEnd = WorkspaceMessage::AnswerEnd::interrupted;
            observable_.notify(WorkspaceStoreAspect::messages(channelID));
        }
        finishAgentRun(runID, S::failed, usage.promptTokens, usage.completionTokens);
        observable_.set(agentRunDiagnostic_,
                        std::optional(AgentRunTexts::redactedRunDiagnostic(failure)),
                        WorkspaceStoreAspect::of(K::agentRuntime));
        observable_.set(agentRuntimeState_,
                        FeatureState<AgentRuntimeStatus>::degraded(
                            AgentRuntimeStatus{"Model provider", false, std::nullopt}, std::nullopt,
                            std::nullopt),
                        WorkspaceStoreAspect::of(K::agentRuntime));
        outcome = O::interrupted;
    } else {
        if (message != list.end() && message->answerEnd) {
            message->answerEnd.reset();
            observable_.notify(WorkspaceStoreAspect::messages(channelID));
        }
        finishAgentRun(runID, S::completed, usage.promptTokens, usage.completionTokens);
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(now - started).count();
        if (const auto label = AgentRunTexts::workedDurationLabel(seconds);
            label && message != list.end()) {
            message->workedDuration = label;
            observable_.notify(WorkspaceStoreAspect::messages(channelID));
        }
        if (budgetStop) {
            observable_.set(agentRuntimeState_,
                            FeatureState<AgentRuntimeStatus>::degraded(
                                AgentRuntimeStatus{"Model provider", false,
                                                   AgentRunTexts::cleaned(*budgetStop)},
                                std::nullopt, std::nullopt),
                            WorkspaceStoreAspect::of(K::agentRuntime));
            outcome = O::budgetExhausted;
        }
    }
    if (auto channel = std::ranges::find(state_.channels, channelID, &WorkspaceChannel::id);
        channel != state_.channels.end()) {
        const auto activity = clock_.now();
        if (channel->lastActivityAt != activity) {
            channelsMayChange();
            channel->lastActivityAt = activity;
            notifyChannels();
        }
    }
    releasePresence(reply.responder.id);
    persist();
    pushChannelToSync(channelID);
    activeAgentReplyMessageIDs_.erase(reply.messageID);
    concludeRunActivity(runID, outcome);
    // The skill's reply has ended and is in place: its outcome is told while the tenant work it
    // began under is current.
    if (skillOutcome && reply.onOutcome && reply.gate && reply.gate->isValid())
        reply.onOutcome(*skillOutcome);
}

// Ends the channel's reply as cancelled: its message goes, whatever it had written, and its run
// is recorded cancelled with what it spent so far. Nothing is saved or pushed for it.
// Takes the channel by value: callers pass the key of the entry it erases.
void WorkspaceStore::concludeReply(Uuid channelID) {
    const auto it = pendingReplies_.find(channelID);
    if (it == pendingReplies_.end())
        return;
    auto reply = std::move(it->second);
    pendingReplies_.erase(it);
    reply.task.cancel();
    if (!reply.runID)
        return;
    // A skill pass that had stored its outcome before the stop still tells it, once the reply
    // has ended, while the tenant work it began under is current.
    std::function<void(const SkillRunOutcome&)> tell;
    if (reply.onOutcome && reply.gate)
        tell = [weak = weak_from_this(), onOutcome = reply.onOutcome,
                gate = *reply.gate](const SkillRunOutcome& outcome) {
            if (weak.lock() && gate.isValid())
                onOutcome(outcome);
        };
    auto cancelled =
        reply.writer ? reply.writer->cancelAs(*reply.runID, tell) : ReplyStreamWriter::Cancelled{};
    const auto& spent = cancelled.spent;
    const auto savedBefore = persistGeneration_;
    finishAgentRun(*reply.runID, AgentRunRecord::Status::cancelled, spent.promptTokens,
                   spent.completionTokens);
    auto& list = state_.messagesByChannel[channelID];
    // Every message of its id goes.
    if (std::erase_if(list, [&](const WorkspaceMessage& m) { return m.id == reply.messageID; })) {
        observable_.notify(WorkspaceStoreAspect::messages(channelID));
        // The run's ledger entry was saved with the stopped answer still in its list: without a
        // save of the removal, a restart after a crash would bring the stopped answer back.
        if (persistGeneration_ != savedBefore)
            persist();
    }
    releasePresence(reply.responder.id);
    concludeRunActivity(*reply.runID, AgentRunActivity::Outcome::cancelled);
    activeAgentReplyMessageIDs_.erase(reply.messageID);
    if (cancelled.skillOutcome && tell)
        tell(*cancelled.skillOutcome);
}

void WorkspaceStore::endSendAndReplyWork() {
    std::set<Uuid> channels;
    for (const auto& [channelID, reply] : pendingReplies_)
        channels.insert(channelID);
    pendingReplies_.clear();  // cancels every answer; late hops find no reply
    deliveryTasks_.clear();
    deliveryTickets_.clear();
    publications_.clear();
    for (const auto& channelID : channels)
        observable_.notify(WorkspaceStoreAspect::agentRuns(channelID));
}

}  // namespace velnor
