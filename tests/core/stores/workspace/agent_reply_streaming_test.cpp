// The answer of a model-backed reply on the store's side: the placeholder, every way a reply
// ends, the run record and activity it leaves, replies in several channels, and tear-down.

#include <condition_variable>
#include <deque>
#include <variant>

#include "core/services/auth/access_token_provider.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/stores/workspace/agent_run_texts.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace std::chrono_literals;
using O = AgentRunActivity::Outcome;
using S = AgentRunRecord::Status;

// The text that takes the place of a blank answer when simulated output is allowed. In production
// a blank answer becomes a failure instead, as the two "empty" cases below show.
const std::string kAcknowledgement =
    "On it. I'll pull the latest context from this channel, draft a first pass, and report back "
    "here with the result and anything that needs your call.";

// Under this policy the store gets no simulated answers, so a blank reply fails and a missing
// model provider makes the runtime unavailable.
EnvironmentPolicy productionPolicy() {
    return {RuntimeDataMode::production("prod"), true};
}

// A road that writes its script at once and ends as scripted.
struct Script {
    std::vector<std::string> chunks;
    // None means that no spend is reported, and the run then records 0 tokens both ways.
    std::optional<AgentReplySpend> usage;
    // Why the run hit its limit. With text the answer stays and the runtime is degraded; without
    // text the run fails.
    std::optional<std::string> budgetStop;
    // Thrown after the chunks are written, so a script can have both: text with a failure is an
    // answer cut off midway.
    std::exception_ptr failure;
    // Names of agents brought in, reported before the first chunk.
    std::vector<std::string> delegations;
    std::string answeringAs;  // an agent member's name: the road answers as that agent
};

// The agent member named `name`, else the responder the store chose.
WorkspaceMember answeringAs(const AgentReplyRequest& request, const std::string& name) {
    // Only agents are considered and the name must match exactly; a person of the same name is
    // passed over.
    for (const auto& member : request.members)
        if (member.isAgent && member.name == name)
            return member;
    return request.responder;
}

// Ignores its stop token, since it never waits: the whole reply is written in one go. Use
// GatedRoad where a test must act while the answer is still running.
class ScriptedRoad final : public AgentReplyRoad {
  public:
    explicit ScriptedRoad(Script script) : script_(std::move(script)) {}
    bool hasModelProvider() const override { return true; }
    WorkspaceMember answeringMember(const AgentReplyRequest& request) const override {
        // Tells the store who answers, which it needs for the placeholder before respond() has
        // written anything.
        return answeringAs(request, script_.answeringAs);
    }
    void respond(const AgentReplyRequest&, AgentReplyWriter& writer, std::stop_token) override {
        for (const auto& name : script_.delegations)
            writer.delegationStarted(name);
        for (const auto& chunk : script_.chunks)
            writer.append(chunk);
        // A limit without a spend is reported with an empty spend. This comes before the failure
        // is thrown, or the usage of a failed reply would be lost.
        if (script_.usage || script_.budgetStop)
            writer.reportUsage(script_.usage.value_or(AgentReplySpend{}), script_.budgetStop);
        if (script_.failure)
            std::rethrow_exception(script_.failure);
    }

  private:
    Script script_;
};

// A road whose replies wait for the test, one queue of steps per channel.
class GatedRoad final : public AgentReplyRoad {
  public:
    GatedRoad() = default;
    explicit GatedRoad(std::string answeringAs) : answeringAs_(std::move(answeringAs)) {}
    bool hasModelProvider() const override { return true; }
    WorkspaceMember answeringMember(const AgentReplyRequest& request) const override {
        return answeringAs(request, answeringAs_);
    }
    // Runs on a worker while the test drives the main executor: it counts itself as started, then
    // takes one step at a time from its channel's queue until an empty step or a stop ends it.
    void respond(const AgentReplyRequest& request, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        {
            std::lock_guard lock(mutex_);
            // Counted before the first wait, so once waitStarted() returns true the reply is
            // running and waiting for input, or about to.
            ++started_[request.channelID];
        }
        // Tests and replies of all channels wait on the same condition, so everyone is woken and
        // checks its own predicate.
        changed_.notify_all();
        while (true) {
            std::unique_lock lock(mutex_);
            // The reference stays valid while the wait gives up the lock, because adding other
            // channels to a std::map does not move existing entries.
            auto& steps = steps_[request.channelID];
            // The wait returns the predicate's value. On a stop with an empty queue that is false
            // and the reply ends as cancelled; steps already queued are still handed out after a
            // stop.
            if (!changed_.wait(lock, stop, [&] { return !steps.empty(); }))
                throw CancelledError();
            auto step = std::move(steps.front());
            steps.pop_front();
            // The lock is released before writing, so feed() and replies in other channels are not
            // held up by whatever the writer does.
            lock.unlock();
            if (!step)
                return;
            writer.append(*step);
        }
    }
    // Text to write; none ends the reply.
    void feed(const Uuid& channelID, std::optional<std::string> step) {
        {
            // Steps can be queued before the reply has started; they wait in the channel's queue
            // until a reply asks for them.
            std::lock_guard lock(mutex_);
            steps_[channelID].push_back(std::move(step));
        }
        changed_.notify_all();
    }
    // Blocks the test thread in real time, for at most ten seconds, and returns false on timeout.
    // The count covers all replies the channel has had on this road, so a second reply is awaited
    // with 2.
    bool waitStarted(const Uuid& channelID, int count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return started_[channelID] >= count; });
    }

  private:
    std::string answeringAs_;
    std::mutex mutex_;
    // The _any variant is needed for the wait that takes a stop token; a plain condition_variable
    // has none.
    std::condition_variable_any changed_;
    // Keyed by channel, so two replies at once cannot take each other's steps. An empty optional
    // is the end mark.
    std::map<Uuid, std::deque<std::optional<std::string>>> steps_;
    std::map<Uuid, int> started_;
};

struct Streaming : WorkspaceStoreFixture {
    static const Uuid& pod() { return WorkspaceChannel::productDeliveryPodID(); }

    // The run must already be in the ledger, as the search result is dereferenced as it is. The
    // reference points into the store, so the tests fetch it again after the store has worked.
    static const AgentRunRecord& record(const WorkspaceStore& store, const Uuid& runID) {
        const auto& records = store.agentUsageLedger().records;
        return *std::ranges::find(records, runID, &AgentRunRecord::id);
    }
    // Returns the first message with the id, or null when the channel has none, which is how the
    // tests see that a placeholder was taken away. The pointer leads into the store's own list.
    static const WorkspaceMessage* messageByID(const WorkspaceStore& store, const Uuid& channel,
                                               const Uuid& id) {
        const auto& list = store.messages(channel);
        const auto it = std::ranges::find(list, id, &WorkspaceMessage::id);
        return it == list.end() ? nullptr : &*it;
    }
};

enum class Runtime { ready, degraded, failed };

// Distinguishes just the two troubled states. Whatever is neither degraded nor failed counts as
// ready, so this alone does not prove that a runtime is available.
Runtime runtimeOf(const FeatureState<AgentRuntimeStatus>& state) {
    if (std::holds_alternative<feature_state::Degraded<AgentRuntimeStatus>>(state.variant()))
        return Runtime::degraded;
    if (std::holds_alternative<feature_state::Failed>(state.variant()))
        return Runtime::failed;
    return Runtime::ready;
}

// One scripted ending and all it must leave behind: the message, the run's status in the ledger,
// the outcome of the concluded activity and the runtime state. Status and outcome are separate
// because they can differ: an answer at the run limit is completed in the ledger but
// budgetExhausted as an activity.
struct PathCase {
    std::string name;
    Script script;
    bool production = false;
    std::optional<std::string> answer;  // none: the placeholder is gone
    S status;
    O outcome;
    Runtime runtime;
    // Given for the cases whose runtime state is failed, and compared with the error code stored
    // there. A reply cut off after some text is degraded and has no code here.
    std::optional<std::string> failureCode;
    // Whether the store keeps a diagnostic of the run. It does when an exception ended the reply,
    // not when the answer was blank or the limit was reached.
    bool hasDiagnostic = false;
};

// Each case sends one question, checks the state while the reply is pending, then lets it end and
// checks everything it left.
TEST_F(Streaming, EveryWayAReplyEndsLeavesItsMessageRunAndRuntimeState) {
    const auto http502 = std::make_exception_ptr(KimiServiceError::http(502, "bad gateway"));
    const auto cancelled = std::make_exception_ptr(CancelledError());
    const std::vector<PathCase> cases = {
        {"answered",
         {{"Two risks: ", "scope."}, AgentReplySpend{120, 30}},
         false,
         "Two risks: scope.",
         S::completed,
         O::completed,
         Runtime::ready},
        {"answered at the run limit",
         {{"Partial plan."}, AgentReplySpend{5, 6}, std::string(300, 'x')},
         false,
         "Partial plan.",
         S::completed,
         O::budgetExhausted,
         Runtime::degraded},
        {"empty, simulated output allowed",
         {{"  \n"}},
         false,
         kAcknowledgement,
         S::completed,
         O::completed,
         Runtime::ready},
        {"empty in production",
         {{"  \n"}},
         true,
         std::nullopt,
         S::failed,
         O::failed,
         Runtime::failed,
         "agent_empty_response"},
        {"run limit before any answer",
         {{}, AgentReplySpend{1, 2}, "iteration limit"},
         true,
         std::nullopt,
         S::failed,
         O::failed,
         Runtime::failed,
         "agent_run_budget_exhausted"},
        {"failed before any text",
         {{}, std::nullopt, std::nullopt, http502},
         true,
         std::nullopt,
         S::failed,
         O::failed,
         Runtime::failed,
         "agent_provider_failure",
         true},
        // A provider failure is never dressed up as the simulated acknowledgement.
        {"failed before any text, simulated output allowed",
         {{}, std::nullopt, std::nullopt, http502},
         false,
         std::nullopt,
         S::failed,
         O::failed,
         Runtime::failed,
         "agent_provider_failure",
         true},
        // Cut off after some text: the text stays, and the run is no success.
        {"cut off after some text",
         {{"Here is the st"}, std::nullopt, std::nullopt, http502},
         true,
         "Here is the st",
         S::failed,
         O::interrupted,
         Runtime::degraded,
         std::nullopt,
         true},
        // A road that ends its stream with a cancellation of its own, nobody having stopped the
        // reply, has failed like any other.
        {"a cancellation of the road's own after some text",
         {{"Here is the st"}, std::nullopt, std::nullopt, cancelled},
         true,
         "Here is the st",
         S::failed,
         O::interrupted,
         Runtime::degraded,
         std::nullopt,
         true},
        {"a cancellation of the road's own before any text",
         {{}, std::nullopt, std::nullopt, cancelled},
         true,
         std::nullopt,
         S::failed,
         O::failed,
         Runtime::failed,
         "agent_provider_failure",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new repository for each case, so that the store does not restore what the case before
        // it saved.
        repository = std::make_shared<FakeWorkspaceStateRepository>();
        const auto store = makeAnsweringStore(std::make_shared<ScriptedRoad>(c.script),
                                              c.production ? productionPolicy() : qaPolicy());
        auto pod = Streaming::pod();
        if (c.production) {
            // No fixtures there: a channel and an agent of its own.
            WorkspaceMember agent;
            agent.id = Uuid::random();
            agent.name = "Soline";
            agent.role = "Agent";
            agent.isAgent = true;
            // The answer must be written by an agent, so one has to exist before the question is
            // sent.
            store->addMembers({agent});
            pod = store->addChannel("launch").id;
            // sendMessage() takes no channel and writes to the selected one, so the new channel
            // must be opened first.
            store->openChannel(pod);
            ASSERT_EQ(store->selectedChannelID(), pod);
        }
        // Counted before the question, so the sums below include both the question and what became
        // of the answer.
        const auto before = store->messages(pod).size();
        store->sendMessage("What are the risks?");
        // The placeholder is there at once, authored by the agent, and it is the run's message.
        const auto& placeholder = store->messages(pod).back();
        EXPECT_EQ(placeholder.text, WorkspaceStore::kReplyPlaceholderText);
        ASSERT_TRUE(placeholder.author && placeholder.author->isAgent);
        // The ids are copied now, because the placeholder is a reference into the message list and
        // the reply may rewrite or remove that entry once the executor runs.
        const auto messageID = placeholder.id;
        const auto agentID = placeholder.author->id;
        ASSERT_TRUE(store->activeRunForMessage(messageID));
        const auto runID = store->activeRunForMessage(messageID)->id;
        EXPECT_TRUE(store->isAgentReplyInFlight(placeholder));
        EXPECT_EQ(record(*store, runID).status, S::running);

        // The reply's text and end reach the store through the main executor, so nothing changes
        // in it until the executor is run here.
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod); }));
        const auto* message = messageByID(*store, pod, messageID);
        if (c.answer) {
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text, *c.answer);
            // Question and answer make two more messages. The answer is the placeholder rewritten
            // under the same id, not a further message.
            EXPECT_EQ(store->messages(pod).size(), before + 2);
        } else {
            EXPECT_EQ(message, nullptr);
            // The placeholder is gone and only the question is left.
            EXPECT_EQ(store->messages(pod).size(), before + 1);
        }
        const auto& run = record(*store, runID);
        EXPECT_EQ(run.status, c.status);
        // Usage is kept for failed runs too: the case that hits its limit before any answer still
        // records 1 prompt and 2 completion tokens.
        EXPECT_EQ(run.promptTokens, c.script.usage ? c.script.usage->promptTokens : 0);
        EXPECT_EQ(run.completionTokens, c.script.usage ? c.script.usage->completionTokens : 0);
        EXPECT_EQ(store->lastConcludedRun(pod)->outcome, c.outcome);
        // However the reply ended, nothing may still look busy: no active run, no message in
        // flight and no agent at work.
        EXPECT_TRUE(store->activeAgentRuns().empty());
        EXPECT_TRUE(store->activeAgentReplyMessageIDs().empty());
        EXPECT_FALSE(store->isWorking(agentID));
        EXPECT_EQ(runtimeOf(store->agentRuntimeState()), c.runtime);
        if (c.failureCode) {
            const auto& failed =
                std::get<feature_state::Failed>(store->agentRuntimeState().variant());
            EXPECT_EQ(failed.error.code, *c.failureCode);
            EXPECT_EQ(failed.error.correlationID.size(), 16u);
            // The failure offers a first retry with no earliest time, since none of these errors
            // says how long to wait.
            EXPECT_EQ(failed.retry, (RetryDescriptor{1, std::nullopt}));
        }
        EXPECT_EQ(store->agentRunDiagnostic().has_value(), c.hasDiagnostic);
        if (c.outcome == O::budgetExhausted) {
            const auto& degraded = std::get<feature_state::Degraded<AgentRuntimeStatus>>(
                store->agentRuntimeState().variant());
            // The stop reason is cut for display: of the 300 letters the first 240 are kept,
            // followed by an ellipsis and the mark "(truncated)".
            EXPECT_EQ(degraded.value->budgetStop,
                      std::string(240, 'x') + "\xE2\x80\xA6 (truncated)");
        }
    }
}

TEST_F(Streaming, ASpecialistBroughtInShowsInTheChannel) {
    // The names are the script's fifth field, so the road reports both before writing "Done.".
    const auto store = makeAnsweringStore(std::make_shared<ScriptedRoad>(Script{
        {"Done."}, std::nullopt, std::nullopt, nullptr, {"research agent", "Outside Expert"}}));
    const auto before = store->messages(pod()).size();
    store->sendMessage("Dig into the numbers");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    const auto& list = store->messages(pod());
    // Question, answer and one notice for each of the two names make four new messages.
    ASSERT_EQ(list.size(), before + 4);
    std::vector<std::string> brought;
    // The answer keeps its place, above the notices that came while it was written.
    EXPECT_EQ((list.end() - 3)->text, "Done.");
    // The last two messages are the notices, each carrying exactly one agent, in the order they
    // were reported.
    for (auto it = list.end() - 2; it != list.end(); ++it) {
        ASSERT_TRUE(it->channelMembershipEvent);
        const auto& agents = it->channelMembershipEvent->agents;
        ASSERT_EQ(agents.size(), 1u);
        brought.push_back(agents[0].name);
        EXPECT_TRUE(agents[0].isAgent);
    }
    // A member of that name (in any letter case) is the member; another name a passing agent.
    EXPECT_EQ(brought, (std::vector<std::string>{"Research Agent", "Outside Expert"}));
}

// The road answers as another agent than the one the store chose: the placeholder, the agent
// at work, the run and its record in the usage ledger name that agent from the start, so a stop
// before anything was written leaves the cancelled run under the agent that was answering.
TEST_F(Streaming, AnAnswerWrittenAsAnotherAgentIsThatAgentsFromTheStart) {
    // Looks the member up by name and returns a copy, to compare its id with the agent the store
    // says is at work.
    const auto answering = [](const WorkspaceStore& store) {
        return *std::ranges::find(store.members(), "Research Agent", &WorkspaceMember::name);
    };
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped at once" : "answered");
        // Gated: the stop comes while the answer still streams.
        auto road = std::make_shared<GatedRoad>("Research Agent");
        // The road names Research Agent as answering member, which overrides the responder the
        // store chose.
        const auto store = makeAnsweringStore(road);
        store->openChannel(pod());
        store->sendMessage("Dig into the numbers");
        // A copy, as the placeholder may be rewritten or removed before the test ends.
        const auto placeholder = store->messages(pod()).back();
        ASSERT_TRUE(placeholder.author);
        EXPECT_EQ(placeholder.author->name, "Research Agent");
        // Run and ledger are checked before the road was fed anything, so the name cannot have
        // come from the answer itself.
        const auto runID = store->activeRunInChannel(pod())->id;
        EXPECT_EQ(store->activeRunInChannel(pod())->agentName, "Research Agent");
        EXPECT_EQ(record(*store, runID).agentName, "Research Agent");
        EXPECT_TRUE(store->isWorking(answering(*store).id));
        if (stopped) {
            // The road is waiting on an empty queue, so the stop makes it throw its cancellation
            // without having written a word.
            store->stopAgentRun();
        } else {
            road->feed(pod(), "Found it.");
            road->feed(pod(), std::nullopt);
        }
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
        settle(*store);
        // The agent's name must survive both endings, in the concluded activity as well as in the
        // ledger.
        EXPECT_EQ(store->lastConcludedRun(pod())->agentName, "Research Agent");
        EXPECT_EQ(record(*store, runID).agentName, "Research Agent");
        EXPECT_EQ(record(*store, runID).status, stopped ? S::cancelled : S::completed);
        EXPECT_FALSE(store->isWorking(answering(*store).id));
        if (!stopped) {
            const auto& answer = store->messages(pod()).back();
            EXPECT_EQ(answer.text, "Found it.");
            EXPECT_EQ(answer.author->name, "Research Agent");
        }
    }
}

// Follows one reply through placeholder, two chunks and end, watching the visible text, the
// character count and what is saved at each stage.
TEST_F(Streaming, ChunksReplaceThePlaceholderAndCountUserPerceivedCharacters) {
    auto road = std::make_shared<GatedRoad>();
    const auto store = makeAnsweringStore(road);
    store->sendMessage("hello");
    ASSERT_TRUE(road->waitStarted(pod()));
    // The last message is the placeholder at this point. Its id stays that of the answer, so the
    // later checks can find it both in the store and in the saved record.
    const auto messageID = store->messages(pod()).back().id;
    const auto runID = store->activeRunInChannel(pod())->id;
    // A save while the answer runs writes its message as it stands: the placeholder.
    ASSERT_TRUE(store->persist().succeeded());
    store->flushPersistence();
    const auto saved = repository->record()->userMessages;
    const auto placeholder = std::ranges::find(saved, messageID, &WorkspaceMessage::id);
    ASSERT_NE(placeholder, saved.end());
    EXPECT_EQ(placeholder->text, WorkspaceStore::kReplyPlaceholderText);
    // The baseline after the explicit save; any higher number while the answer streams would mean
    // that chunks trigger saves.
    const auto saves = repository->saveCalls();

    road->feed(pod(), "abc");
    ASSERT_TRUE(executor.runUntil([&] { return store->messages(pod()).back().text == "abc"; }));
    EXPECT_EQ(store->activeAgentRuns().at(runID).charactersReceived, 3);
    // A family emoji of seven code points is one character.
    road->feed(pod(), "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    // The emoji is three pictures joined into one, 18 bytes long, yet it raises the count from 3
    // to 4. Counting bytes would give 21.
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->activeAgentRuns().at(runID).charactersReceived == 4; }));
    // Nothing is saved while the answer streams; it is, once answered.
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), saves);
    road->feed(pod(), std::nullopt);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    settle(*store);
    // The end of the answer does cause a save, which replaces the placeholder saved earlier: the
    // id is found once in the record, not twice.
    EXPECT_GT(repository->saveCalls(), saves);
    EXPECT_EQ(
        std::ranges::count(repository->record()->userMessages, messageID, &WorkspaceMessage::id),
        1);
    EXPECT_TRUE(messageByID(*store, pod(), messageID)->text.starts_with("abc"));
    EXPECT_EQ(store->lastConcludedRun(pod())->charactersReceived, 4);
}

// Chunks that reach the main thread together are still applied one by one, in order: each makes
// the message read the whole reply so far, and counts its own characters.
TEST_F(Streaming, ChunksThatArriveTogetherAreEachAppliedOnTheirOwn) {
    const auto store = makeAnsweringStore(
        std::make_shared<ScriptedRoad>(Script{{"Two ", "risks: ", "scope."}, AgentReplySpend{}}));
    // The store's start-up work is run first, so that it does not blur the count of pending hops
    // taken below.
    executor.runUntilIdle();
    repository->hold();  // no save reports back meanwhile
    // A baseline to count from: the test then waits for two more hops, without running any of
    // them.
    const auto waiting = executor.pendingCount();
    store->sendMessage("What are the risks?");
    const auto messageID = store->messages(pod()).back().id;
    // The whole reply and its end wait for the main thread, in the text's hop and the end's.
    ASSERT_TRUE(executor.waitForPending(waiting + 2));
    std::vector<std::string> texts;
    std::vector<std::int64_t> characters;
    // Notes the message's text whenever it differs from the last one noted, so repeated wakes for
    // the same text add nothing. If the chunks were merged before being applied, one entry would
    // be left.
    auto onMessages = store->observe({WorkspaceStoreAspect::messages(pod())}, [&] {
        if (const auto* message = messageByID(*store, pod(), messageID);
            message && (texts.empty() || texts.back() != message->text))
            texts.push_back(message->text);
    });
    // Notes the running count on each wake of the channel's runs while the run is still active.
    // The chunks have 4, 7 and 6 characters, which gives 4, 11 and 17.
    auto onRuns = store->observe({WorkspaceStoreAspect::agentRuns(pod())}, [&] {
        if (const auto run = store->activeRunForMessage(messageID))
            characters.push_back(run->charactersReceived);
    });
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(texts, (std::vector<std::string>{"Two ", "Two risks: ", "Two risks: scope."}));
    EXPECT_EQ(characters, (std::vector<std::int64_t>{4, 11, 17}));
    repository->release();
}

// Two messages sharing the answer's id (an older copy came in meanwhile): the text goes into the
// first of them; when the answer goes, both go.
TEST_F(Streaming, AnAnswersTextGoesToTheFirstMessageOfItsIdAndItsRemovalTakesThemAll) {
    auto road = std::make_shared<GatedRoad>();
    const auto store = makeAnsweringStore(road);
    const auto before = store->messages(pod()).size();
    store->sendMessage("hello");
    ASSERT_TRUE(road->waitStarted(pod()));
    auto copy = store->messages(pod()).back();
    copy.text = "a copy";
    // A day older, so it is placed before the placeholder and becomes the first message with this
    // id.
    copy.timestamp = kReference - 24h;
    store->insertMessage(copy);
    ASSERT_EQ(std::ranges::find(store->messages(pod()), copy.id, &WorkspaceMessage::id)->text,
              "a copy");
    road->feed(pod(), "abc");
    const auto withID = [&] {
        std::vector<std::string> texts;
        for (const auto& m : store->messages(pod()))
            if (m.id == copy.id)
                texts.push_back(m.text);
        return texts;
    };
    // Waits for the count and not for the last message's text, because that one keeps the
    // placeholder while the copy receives "abc".
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->activeRunInChannel(pod())->charactersReceived == 3; }));
    EXPECT_EQ(withID(), (std::vector<std::string>{
                            "abc", std::string(WorkspaceStore::kReplyPlaceholderText)}));
    store->stopAgentRun();
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    // Removal goes by id and takes the copy as well, unlike the writing of text, which touches the
    // first match alone.
    EXPECT_TRUE(withID().empty());
    // Only the question remains from this exchange.
    EXPECT_EQ(store->messages(pod()).size(), before + 1);
}

// The label says how long the agent worked, from the run's start to its answer.
TEST_F(Streaming, AnAnswerIsLabelledWithTheTimeTheAgentWorked) {
    // A run of under a second gets no label. The time is shortened to one unit: 61 seconds read "1
    // min" and 7200 seconds "2 hours".
    const struct {
        std::chrono::milliseconds worked;
        std::optional<std::string> label;
    } cases[] = {
        {900ms, std::nullopt},
        {59s, "Worked for 59 seconds"},
        {61s, "Worked for 1 min"},
        {7200s, "Worked for 2 hours"},
    };
    // Reads the executor's clock, so advancing that clock also moves the store's dates.
    const SystemWorkspaceDateProvider clockDates(executor.clock());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.worked.count());
        auto road = std::make_shared<GatedRoad>();
        // Built by hand so that the dates and the clock come from the same source, which the test
        // controls.
        const auto store = WorkspaceStore::create(
            {.stateRepository = repository,
             .executor = executor,
             .dateProvider = clockDates,
             .environmentPolicy = qaPolicy(),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .agentProviderFactory = WorkspaceStore::fixedAgentProvider(road)});
        store->sendMessage("hello");
        ASSERT_TRUE(road->waitStarted(pod()));
        const auto messageID = store->messages(pod()).back().id;
        road->feed(pod(), "Done.");
        // The text must have been applied before the clock moves, so that the time is added while
        // the agent is still at work on the answer.
        ASSERT_TRUE(
            executor.runUntil([&] { return store->messages(pod()).back().text == "Done."; }));
        // No real time passes; the clock simply jumps by the wanted duration between the text and
        // the end.
        executor.clock().advance(c.worked);
        road->feed(pod(), std::nullopt);
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
        EXPECT_EQ(messageByID(*store, pod(), messageID)->workedDuration, c.label);
    }
}

// A stop cancels the reply's task; the reply then ends itself as cancelled: its message goes and
// its run is cancelled, however much of the answer had arrived while it still streamed.
TEST_F(Streaming, AStoppedReplyIsRemovedAndCancelledHoweverMuchOfItHadArrived) {
    // The stop comes either before any text or after a part of it was applied. Both must end the
    // same way, with nothing kept of the answer.
    enum class Arrived { nothing, someText };
    for (const auto arrived : {Arrived::nothing, Arrived::someText}) {
        SCOPED_TRACE(static_cast<int>(arrived));
        auto road = std::make_shared<GatedRoad>();
        const auto store = makeAnsweringStore(road);
        const auto before = store->messages(pod()).size();
        executor.runUntilIdle();
        repository->hold();  // no save reports back meanwhile
        store->sendMessage("hello");
        ASSERT_TRUE(road->waitStarted(pod()));
        const auto messageID = store->messages(pod()).back().id;
        const auto agentID = store->messages(pod()).back().author->id;
        const auto runID = store->activeRunInChannel(pod())->id;
        if (arrived == Arrived::someText) {
            road->feed(pod(), "Half an");
            // The text has to be visible before the stop, or this would repeat the case without
            // text.
            ASSERT_TRUE(executor.runUntil(
                [&] { return messageByID(*store, pod(), messageID)->text == "Half an"; }));
        }
        // Read after the question was sent, so the question's own effect on the channel's activity
        // is already in it and only a change made by the stop would show.
        const auto activity =
            std::ranges::find(store->channels(), pod(), &WorkspaceChannel::id)->lastActivityAt;
        ASSERT_TRUE(store->canStopAgentRun());
        store->stopAgentRun();
        // The stop only cancels; the reply concludes its own run.
        EXPECT_TRUE(store->activeAgentRuns().contains(runID));
        // The road sees the stop, throws its cancellation, and the end this causes is applied once
        // the executor runs.
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
        executor.runUntilIdle();
        EXPECT_EQ(messageByID(*store, pod(), messageID), nullptr);
        // The question stays; the partial answer is removed with its message.
        EXPECT_EQ(store->messages(pod()).size(), before + 1);
        EXPECT_EQ(record(*store, runID).status, S::cancelled);
        EXPECT_EQ(store->lastConcludedRun(pod())->outcome, O::cancelled);
        EXPECT_TRUE(store->activeAgentRuns().empty());
        EXPECT_TRUE(store->activeAgentReplyMessageIDs().empty());
        EXPECT_FALSE(store->isWorking(agentID));
        EXPECT_FALSE(store->canStopAgentRun());
        // A cancelled reply does not count as activity in the channel.
        EXPECT_EQ(
            std::ranges::find(store->channels(), pod(), &WorkspaceChannel::id)->lastActivityAt,
            activity);
        repository->release();
    }
}

// The whole answer had arrived, its stream ended and the end still queued for the main thread,
// when a stop came or a newer message in the channel: the answer is kept, saved, and its run
// completed.
TEST_F(Streaming, AStopOrANewerMessageAfterTheStreamEndedKeepsTheWholeAnswer) {
    // Both ways to cut off a running reply are tried at the moment when there is nothing left to
    // cut off.
    for (const bool byNewerMessage : {false, true}) {
        SCOPED_TRACE(byNewerMessage ? "newer message" : "stop");
        auto road = std::make_shared<GatedRoad>();
        const auto store = makeAnsweringStore(road);
        // No save in flight reports back from here on: the answer's hops are all that is posted.
        settle(*store);
        repository->hold();
        store->sendMessage("hello");
        ASSERT_TRUE(road->waitStarted(pod()));
        const auto messageID = store->messages(pod()).back().id;
        const auto runID = store->activeRunInChannel(pod())->id;
        // Taken while the road waits on its queue, so the two hops expected next can only be the
        // reply's.
        const auto waiting = executor.pendingCount();
        road->feed(pod(), "All done.");
        road->feed(pod(), std::nullopt);
        // Both hops are waited for but not run: the stream is over while the store still shows the
        // placeholder.
        ASSERT_TRUE(executor.waitForPending(waiting + 2));  // the text's hop and the end's
        if (byNewerMessage)
            store->sendMessage("and another thing");
        else
            store->stopAgentRun();
        // A lambda, because the same facts must hold twice. A failed ASSERT leaves only the
        // lambda, not the test.
        const auto kept = [&] {
            const auto* answer = messageByID(*store, pod(), messageID);
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->text, "All done.");
            // No mark of an early end: the answer counts as complete.
            EXPECT_EQ(answer->answerEnd, std::nullopt);
            EXPECT_EQ(record(*store, runID).status, S::completed);
            const auto concluded = store->lastConcludedRun(pod());
            ASSERT_TRUE(concluded);
            EXPECT_EQ(concluded->id, runID);
            EXPECT_EQ(concluded->outcome, O::completed);
        };
        // Checked before the executor runs again, so the stop or the newer message must itself
        // apply the waiting text and conclude the run.
        kept();
        // After a stop nothing is pending any more; after a newer message the channel waits for
        // that message's reply, which can be stopped in its turn.
        EXPECT_EQ(store->isReplyPending(pod()), byNewerMessage);
        EXPECT_EQ(store->canStopAgentRun(), byNewerMessage);
        // The end's own hop, run late, changes nothing.
        executor.runUntilIdle();
        kept();
        repository->release();
        settle(*store);
        // The answer went through two endings, the early one and its late hop, and must still be
        // saved just once.
        EXPECT_EQ(std::ranges::count(repository->record()->userMessages, messageID,
                                     &WorkspaceMessage::id),
                  1);
        if (byNewerMessage) {
            // The newer message's reply goes on after the kept answer.
            road->feed(pod(), "Another.");
            road->feed(pod(), std::nullopt);
            ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
            EXPECT_EQ(store->messages(pod()).back().text, "Another.");
            // The second reply must not replace or remove the first answer.
            EXPECT_NE(messageByID(*store, pod(), messageID), nullptr);
        }
    }
}

TEST_F(Streaming, TwoChannelsReplyAtOnceAndANewerMessageReplacesOnlyItsOwnChannelsReply) {
    auto road = std::make_shared<GatedRoad>();
    const auto store = makeAnsweringStore(road);
    const auto a = pod();
    store->sendMessage("first in A");
    ASSERT_TRUE(road->waitStarted(a));
    // Any second channel will do, as long as the user may view it; it is needed to have two
    // replies running side by side.
    const auto other = std::ranges::find_if(store->channels(), [&](const WorkspaceChannel& c) {
        return c.id != a && store->canView(c);
    });
    ASSERT_NE(other, store->channels().end());
    const auto b = other->id;
    // Opening B moves the selection, which decides where the next message goes. The reply in A
    // keeps running in the background.
    store->openChannel(b);
    store->sendMessage("first in B");
    ASSERT_TRUE(road->waitStarted(b));
    EXPECT_TRUE(store->isReplyPending(a));
    EXPECT_TRUE(store->isReplyPending(b));

    // The same agent answers in both: ending one answer leaves it working on the other.
    const auto agentA = *store->messages(a).back().author;
    // Copies, since the message in B is rewritten by its answer while the test still needs the
    // placeholder's id and author.
    const auto replyB = store->messages(b).back();
    // The rest of the test depends on one agent answering in both channels, so this is a hard
    // check.
    ASSERT_EQ(replyB.author->id, agentA.id);
    road->feed(a, "answer A");
    road->feed(a, std::nullopt);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(a); }));
    EXPECT_TRUE(store->isReplyPending(b));
    // Whether an agent is working must be decided over all its running replies. Clearing it at the
    // first end would show the agent idle while B is still open.
    EXPECT_TRUE(store->isWorking(agentA.id));
    EXPECT_TRUE(store->isAgentReplyInFlight(replyB));
    ASSERT_NE(store->workingAgent(), std::nullopt);
    EXPECT_EQ(store->workingAgent()->id, agentA.id);

    road->feed(b, "answer B");
    road->feed(b, std::nullopt);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(b); }));
    // With its last reply ended the agent is idle again.
    EXPECT_FALSE(store->isWorking(agentA.id));
    EXPECT_EQ(store->messages(a).back().text, "answer A");
    EXPECT_EQ(store->messages(b).back().text, "answer B");
    EXPECT_EQ(store->lastConcludedRun(a)->outcome, O::completed);
    EXPECT_EQ(store->lastConcludedRun(b)->outcome, O::completed);
}

TEST_F(Streaming, ATearDownAtAnySuspensionWritesNothingMore) {
    // Tears down once while the reply waits for its first text and once between two pieces of
    // text.
    for (const int fedBefore : {0, 1}) {
        SCOPED_TRACE(fedBefore);
        auto road = std::make_shared<GatedRoad>();
        const auto store = makeAnsweringStore(road);
        store->sendMessage("hello");
        ASSERT_TRUE(road->waitStarted(pod()));
        if (fedBefore) {
            road->feed(pod(), "half");
            ASSERT_TRUE(
                executor.runUntil([&] { return store->messages(pod()).back().text == "half"; }));
        }
        // A copy from before the tear-down, so the comparison below also catches a run being
        // closed in the ledger by the tear-down itself.
        const auto ledger = store->agentUsageLedger();
        store->tearDownTenantWork();
        // The tear-down's own flush lands first; only what comes after it counts.
        settle(*store);
        const auto saves = repository->saveCalls();
        const auto messages = store->messages(pod());
        // Text and end offered after the tear-down must not reach the messages, the ledger or the
        // repository, whether or not the road still takes them.
        road->feed(pod(), "late");
        road->feed(pod(), std::nullopt);
        executor.runUntilIdle();
        EXPECT_EQ(store->messages(pod()), messages);
        EXPECT_EQ(store->agentUsageLedger(), ledger);
        EXPECT_EQ(repository->saveCalls(), saves);
        // The run was abandoned and not concluded, so no outcome is recorded for the channel.
        EXPECT_FALSE(store->lastConcludedRun(pod()));
    }
}

// Calls the store's run records directly, without sending a message, so that unknown ids, negative
// counts and restored runs can be tried.
TEST_F(Streaming, RunBookkeepingRecordsAndReconcilesRuns) {
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    // No such channel and a selection: the selected channel.
    const auto selected = *store->selectedChannelID();
    // A random id names no channel, so the run is booked on the one that is selected.
    const auto id = store->beginAgentRun("Soline", Uuid::random());
    EXPECT_EQ(record(*store, id).channelID, selected);
    EXPECT_EQ(record(*store, id).status, S::running);
    // Negative token counts are stored as 0: -5 becomes 0, while 7 is kept.
    store->finishAgentRun(id, S::completed, -5, 7);
    EXPECT_EQ(record(*store, id).promptTokens, 0);
    EXPECT_EQ(record(*store, id).completionTokens, 7);
    // Finishing a run also stamps the ledger for sync.
    EXPECT_EQ(store->syncKeyStamps().count("agentUsageLedger"), 1u);
    const auto ledger = store->agentUsageLedger();
    // Finishing an unknown run is ignored and must not add a record.
    store->finishAgentRun(Uuid::random(), S::failed, 1, 1);
    EXPECT_EQ(store->agentUsageLedger(), ledger);

    // A run left running by a quit is failed at the next restore, and its earlier sync no longer
    // stands; a finished run keeps its sync.
    const auto interrupted = Uuid::random();
    const auto confirmed = Uuid::random();
    // The last argument is the time of an earlier sync. It is set on both records, so that the
    // restore can be seen to clear it on the one still running and to keep it on the completed
    // one.
    store->recordAgentRun(AgentRunRecord(interrupted, "Soline", pod(), "pod", kReference, 0, 1, 1,
                                         S::running, kReference));
    store->recordAgentRun(AgentRunRecord(confirmed, "Soline", pod(), "pod", kReference, 3, 1, 1,
                                         S::completed, kReference));
    ASSERT_TRUE(store->persist().succeeded());
    store->flushPersistence();
    // A second store on the same repository plays the part of the next launch and reads what was
    // just saved.
    const auto restored = makeAnsweringStore(AgentReplyRoad::none());
    const auto& records = restored->agentUsageLedger().records;
    const auto it = std::ranges::find(records, interrupted, &AgentRunRecord::id);
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->status, S::failed);
    EXPECT_FALSE(it->syncedAt);
    EXPECT_EQ(std::ranges::find(records, confirmed, &AgentRunRecord::id)->syncedAt, kReference);
    EXPECT_EQ(std::ranges::find(records, id, &AgentRunRecord::id)->status, S::completed);

    // Concluding a run nobody holds still wakes the observers of runs; counting output for it,
    // or counting nothing, changes nothing.
    int wakes = 0;
    // Observes the runs of all channels, as the unknown runs below belong to none.
    auto token = restored->observe(
        {WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentRuns)}, [&] { ++wakes; });
    restored->noteRunActivityOutput(Uuid::random(), 5);
    EXPECT_EQ(wakes, 0);
    restored->concludeRunActivity(Uuid::random(), O::cancelled);
    EXPECT_EQ(wakes, 1);
    // The wake carries no new outcome: a run that nobody holds is not added to the concluded ones.
    EXPECT_TRUE(restored->lastConcludedAgentRuns().empty());

    // Outside tenant work nothing is recorded.
    restored->tearDownTenantWork();
    // Read after the tear-down, so the comparison covers nothing but the attempt to begin a run.
    const auto before = restored->agentUsageLedger();
    restored->beginAgentRun("Soline", pod());
    EXPECT_EQ(restored->agentUsageLedger(), before);
}

TEST_F(Streaming, TheRuntimeStateFollowsTheRoadAndTheDataModeAndARefreshSaysSo) {
    // Gives the label of a ready runtime, or "unavailable" when the state holds no ready value.
    const auto label = [](const WorkspaceStore& store) {
        const auto* ready = store.agentRuntimeState().readyValue();
        return ready ? ready->label : std::string("unavailable");
    };
    // Three stores for three situations: a road with a model, no model where simulation is
    // allowed, and no model in production. Only the last closes the feature.
    const auto withModel = makeAnsweringStore(std::make_shared<ScriptedRoad>(Script{}));
    withModel->refreshAgentRuntimeState();
    EXPECT_EQ(label(*withModel), "Model provider");

    const auto simulated = makeAnsweringStore(AgentReplyRoad::none());
    simulated->refreshAgentRuntimeState();
    EXPECT_EQ(label(*simulated), "Simulated");
    EXPECT_FALSE(simulated->disabledReason(FeatureKey::shipIt));
    EXPECT_TRUE(simulated->canPresentShipIt());

    const auto production = makeAnsweringStore(AgentReplyRoad::none(), productionPolicy());
    production->refreshAgentRuntimeState();
    EXPECT_EQ(label(*production), "unavailable");
    EXPECT_EQ(production->disabledReason(FeatureKey::shipIt), AvailabilityReason::notLaunched);
    EXPECT_FALSE(production->canPresentShipIt());
    // Nothing is said about the runtime before anyone tried to use it.
    EXPECT_FALSE(production->shouldSurfaceAgentRuntimeState());

    // Optional, to tell "not called yet" from a refresh that reported false.
    std::optional<bool> refreshed;
    simulated->refreshWorkspace([&](bool ok) { refreshed = ok; });
    ASSERT_TRUE(executor.runUntil([&] { return refreshed.has_value(); }));
    EXPECT_TRUE(*refreshed);
    EXPECT_FALSE(simulated->isRefreshing());
    EXPECT_EQ(simulated->lastRefreshedAt(), kReference);
    EXPECT_EQ(simulated->toastMessage(), "Workspace refreshed");
    simulated->tearDownTenantWork();
    simulated->refreshWorkspace([&](bool ok) { refreshed = ok; });
    // A store that was torn down answers at once and with false; the executor is not run in
    // between.
    EXPECT_EQ(refreshed, false);
}

// Each runtime refresh builds the provider anew for the store's workspace and tokens: a key that
// becomes usable during the session is picked up, one that goes is dropped, and a reply already
// running keeps the provider it started with.
TEST_F(Streaming, EachRuntimeRefreshBuildsTheProviderAnewAndARunningReplyKeepsItsOwn) {
    const auto label = [](const WorkspaceStore& store) {
        const auto* ready = store.agentRuntimeState().readyValue();
        return ready ? ready->label : std::string("unavailable");
    };
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    const auto workspace = TenantID<WorkspaceScope>(Uuid::random());
    const std::shared_ptr<AccessTokenProviding> tokens =
        std::make_shared<UnavailableAccessTokenProvider>();
    // Captured by reference, so a new value assigned here is what the factory returns at the next
    // refresh.
    std::shared_ptr<AgentReplyRoad> answer;  // what the factory builds; none at first
    std::vector<std::optional<TenantID<WorkspaceScope>>> askedFor;
    // Checks on each call that the store passes on its token provider, and notes the workspace it
    // was asked for.
    store->setAgentProviderFactory([&](const std::optional<TenantID<WorkspaceScope>>& workspaceID,
                                       const std::shared_ptr<AccessTokenProviding>& given) {
        askedFor.push_back(workspaceID);
        EXPECT_EQ(given, tokens);
        return answer;
    });
    store->setTeamAccessWorkspaceID(workspace);
    store->setBackendAccessTokenProvider(tokens);
    store->refreshAgentRuntimeState();
    EXPECT_EQ(label(*store), "Simulated");
    // A factory that returns nothing does not leave the store without a provider; it holds one
    // that has no model.
    EXPECT_FALSE(store->agentReplyProvider()->hasModelProvider());

    const auto first = std::make_shared<GatedRoad>();
    answer = first;
    store->refreshAgentRuntimeState();
    EXPECT_EQ(label(*store), "Model provider");
    EXPECT_EQ(store->agentReplyProvider(), first);
    store->sendMessage("hello");
    ASSERT_TRUE(first->waitStarted(pod()));

    const auto second = std::make_shared<GatedRoad>();
    answer = second;
    store->refreshAgentRuntimeState();
    // The store's provider is replaced at once, although the first one is still writing a reply.
    EXPECT_EQ(store->agentReplyProvider(), second);
    // Fed through the first road: if the refresh had moved the running reply to the second, this
    // text would never arrive.
    first->feed(pod(), "From the first provider.");
    first->feed(pod(), std::nullopt);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().text, "From the first provider.");

    answer = nullptr;
    store->refreshAgentRuntimeState();
    EXPECT_FALSE(store->agentReplyProvider()->hasModelProvider());
    EXPECT_EQ(label(*store), "Simulated");
    // Four refreshes, four calls. Setting the factory, the workspace or the tokens does not build
    // a provider by itself.
    EXPECT_EQ(askedFor, (std::vector<std::optional<TenantID<WorkspaceScope>>>(4, workspace)));
}

// A capability fetch on a worker: applied while the same tenant work holds, fail-closed on error.
class ScriptedCapabilities final : public CapabilityRepository {
  public:
    // The store reads single snapshots only.
    AsyncChannel<CapabilitySnapshot> updates(const TenantID<WorkspaceScope>&) override {
        return {};
    }
    // Without an answer, snapshot() throws, which stands for a backend that cannot be reached.
    explicit ScriptedCapabilities(std::optional<CapabilitySnapshot> answer)
        : answer_(std::move(answer)) {}
    CapabilitySnapshot snapshot(const TenantID<WorkspaceScope>&, std::stop_token) override {
        if (!answer_)
            throw std::runtime_error("capabilities unreachable");
        return *answer_;
    }

  private:
    std::optional<CapabilitySnapshot> answer_;
};

TEST_F(Streaming, CapabilitiesAreFetchedForTheMountAndFailClosed) {
    const TenantID<WorkspaceScope> workspace{Uuid::random()};
    auto open = CapabilitySnapshot::failClosed(workspace);
    // The revision and the opened default make this snapshot differ from the fail-closed one, so
    // the waits below cannot succeed before the fetch has landed.
    open.revision = 3;
    open.defaultAvailability = FeatureAvailability::available();

    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    store->refreshCapabilities(std::make_shared<ScriptedCapabilities>(open), workspace);
    ASSERT_TRUE(executor.runUntil([&] { return store->capabilities() == open; }));
    EXPECT_FALSE(store->closedReason(FeatureKey::shipIt));

    store->refreshCapabilities(std::make_shared<ScriptedCapabilities>(std::nullopt), workspace);
    // The error replaces the open capabilities fetched before: a failed refresh closes features
    // again instead of keeping the last good answer.
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->capabilities() == CapabilitySnapshot::failClosed(workspace); }));
    EXPECT_EQ(store->closedReason(FeatureKey::shipIt), AvailabilityReason::notLaunched);

    // No workspace: fail-closed at once.
    store->setCapabilities(open);
    store->refreshCapabilities(std::make_shared<ScriptedCapabilities>(open), std::nullopt);
    // Compared without running the executor: with no workspace there is nothing to fetch, so the
    // open answer offered above is not used.
    EXPECT_EQ(store->capabilities(), CapabilitySnapshot::failClosed(std::nullopt));
}

// Holds its answer until released (or stopped).
class HeldCapabilities final : public CapabilityRepository {
  public:
    // The store reads single snapshots only.
    AsyncChannel<CapabilitySnapshot> updates(const TenantID<WorkspaceScope>&) override {
        return {};
    }
    explicit HeldCapabilities(CapabilitySnapshot answer) : answer_(std::move(answer)) {}
    CapabilitySnapshot snapshot(const TenantID<WorkspaceScope>&, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        // Returns on release or on a stop, and the answer is given either way. Waiting with the
        // stop token lets a stopped fetch finish although nobody released it.
        changed_.wait(lock, stop, [&] { return released_; });
        return answer_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a fetch that is just checking the flag cannot miss the wake-up.
        // The flag stays set, and later fetches pass without waiting.
        released_ = true;
        changed_.notify_all();
    }

  private:
    CapabilitySnapshot answer_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool released_ = false;
};

// Fetches run side by side: a later one does not stop an earlier one, whose answer still lands.
// The registration observer is told once, when the first fetch is registered.
TEST_F(Streaming, CapabilityFetchesRunSideBySideAndTheObserverIsToldOnce) {
    const TenantID<WorkspaceScope> workspace{Uuid::random()};
    // The two snapshots differ in their revision alone, which is enough to tell whose answer the
    // store holds.
    auto first = CapabilitySnapshot::failClosed(workspace);
    first.revision = 1;
    auto second = first;
    second.revision = 2;
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    int told = 0;
    store->setTenantChildTaskRegistrationObserver([&] { ++told; });
    const auto held = std::make_shared<HeldCapabilities>(first);
    store->refreshCapabilities(held, workspace);
    // The observer is told during the call itself, before any fetch has answered.
    EXPECT_EQ(told, 1);
    store->refreshCapabilities(std::make_shared<ScriptedCapabilities>(second), workspace);
    EXPECT_EQ(told, 1);
    // The later fetch lands while the earlier one is still held, so neither waits for the other.
    ASSERT_TRUE(executor.runUntil([&] { return store->capabilities() == second; }));
    held->release();
    // The last answer to arrive wins, whatever its revision: 1 replaces 2 here.
    ASSERT_TRUE(executor.runUntil([&] { return store->capabilities() == first; }));
    store->tearDownTenantWork();
}

// Feeds the report builder directly with an error, a stop reason and a fixed time. An error
// decides the report even when a stop reason is given; without an error, the reason separates a
// reached limit from an empty answer.
TEST(AgentRunFailure, ReportsSayWhatHappenedInFixedWords) {
    const auto now = kReference;
    struct Case {
        std::exception_ptr error;
        std::optional<std::string> stop;
        std::string code;
        std::string message;
        // The exact end of the wait the provider asked for. The message gives whole seconds,
        // rounded down but at least 1, so 0.4 and 1.9 both read "1 second" while the times are 400
        // and 1900 ms ahead.
        std::optional<Timestamp> earliest;
    };
    const std::vector<Case> cases = {
        {nullptr, std::nullopt, "agent_empty_response",
         "The agent finished without producing an answer. Nothing was saved."},
        {nullptr, "token limit, Bearer abc.def", "agent_run_budget_exhausted",
         "The agent run stopped at this workspace's run limit (token limit, "
         "\xC2\xABredacted\xC2\xBB) "
         "before it produced an answer. Nothing was saved."},
        {std::make_exception_ptr(KimiServiceError::rateLimited(0.4)), "ignored",
         "agent_rate_limited",
         "The model provider is rate limiting this workspace, so the agent run stopped. Nothing "
         "was saved. It asked to wait 1 second.",
         now + 400ms},
        {std::make_exception_ptr(KimiServiceError::rateLimited(1.9)), std::nullopt,
         "agent_rate_limited",
         "The model provider is rate limiting this workspace, so the agent run stopped. Nothing "
         "was saved. It asked to wait 1 second.",
         now + 1900ms},
        {std::make_exception_ptr(KimiServiceError::rateLimited(2.0)), std::nullopt,
         "agent_rate_limited",
         "The model provider is rate limiting this workspace, so the agent run stopped. Nothing "
         "was saved. It asked to wait 2 seconds.",
         now + 2000ms},
        {std::make_exception_ptr(KimiServiceError::rateLimited(90.5)), std::nullopt,
         "agent_rate_limited",
         "The model provider is rate limiting this workspace, so the agent run stopped. Nothing "
         "was saved. It asked to wait 90 seconds.",
         now + 90500ms},
        {std::make_exception_ptr(KimiServiceError::http(429, "")), std::nullopt,
         "agent_rate_limited",
         "The model provider is rate limiting this workspace, so the agent run stopped. Nothing "
         "was saved. It did not say how long the limit lasts."},
        {std::make_exception_ptr(KimiServiceError::timeout()), std::nullopt,
         "agent_provider_failure",
         "The agent run failed because the model provider timed out. Nothing was saved."},
        {std::make_exception_ptr(std::runtime_error("odd")), std::nullopt, "agent_provider_failure",
         "The agent couldn't complete that run. Nothing was saved."},
    };
    // Gathers the correlation ids, to show at the end that no two reports share one.
    std::set<std::string> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The reason text is cleaned before it is shown: in the second case the part that looks
        // like a credential is replaced by a redaction mark.
        const auto report = AgentRunTexts::agentRunFailure(c.error, c.stop, now);
        EXPECT_EQ(report.error.code, c.code);
        EXPECT_EQ(report.error.message, c.message);
        EXPECT_TRUE(report.error.isRetryable);
        EXPECT_EQ(report.retry.attempt, 1);
        EXPECT_EQ(report.retry.earliestRetry, c.earliest);
        EXPECT_EQ(report.error.correlationID.size(), 16u);
        // Correlation ids are 16 upper-case hexadecimal digits.
        EXPECT_TRUE(std::ranges::all_of(report.error.correlationID, [](char ch) {
            return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F');
        }));
        ids.insert(report.error.correlationID);
    }
    EXPECT_EQ(ids.size(), cases.size());
    // A text of exactly 240 characters is still within the limit and comes back unchanged, without
    // the truncation mark.
    EXPECT_EQ(AgentRunTexts::cleaned(std::string(240, 'y')), std::string(240, 'y'));
}

}  // namespace
}  // namespace velnor::testing_workspace
