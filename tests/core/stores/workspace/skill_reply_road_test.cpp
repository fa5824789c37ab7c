// A skill chosen in the composer, answered through the store: one bounded pass of the skill as the
// answering agent over the channel, written into the channel in one piece, its spend recorded.

#include <atomic>
#include <semaphore>

#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/runtime/agent_run_services.h"
#include "core/stores/workspace/provider_agent_reply_road.h"
#include "tests/core/services/runtime/runtime_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using testing_support::call;
using testing_support::callsMessage;
using testing_support::ScriptedProvider;
using testing_support::usage;

std::set<std::string> toolNames(const std::vector<ToolSpec>& tools) {
    std::set<std::string> names;
    for (const auto& t : tools)
        names.insert(t.name);
    return names;
}

bool isSkillMode(const testing_support::ProviderRequest& request) {
    return std::ranges::any_of(request.messages, [](const AgentMessage& m) {
        return m.role == AgentRole::system &&
               m.content.value_or("").find("SKILL MODE") != std::string::npos;
    });
}

// The tool result the model read back in `request`.
std::string toolResult(const testing_support::ProviderRequest& request) {
    for (const auto& m : request.messages)
        if (m.role == AgentRole::tool)
            return m.content.value_or("");
    return {};
}

struct SkillRoad : WorkspaceStoreFixture {
    static const Uuid& pod() { return WorkspaceChannel::productDeliveryPodID(); }

    std::shared_ptr<ScriptedProvider> model = std::make_shared<ScriptedProvider>();
    std::shared_ptr<AgentReplyServices> services = std::make_shared<AgentReplyServices>();
    std::shared_ptr<WorkspaceStore> store =
        makeAnsweringStore(std::make_shared<ProviderAgentReplyRoad>(model, nullptr, services));

    void answer(const std::string& text, const std::string& skillID) {
        ASSERT_TRUE(store->sendMessage(text, {}, skillID));
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
        settle(*store);
    }
    const AgentRunRecord& run() const { return store->agentUsageLedger().records.front(); }
    bool hasMembershipEvent() const {
        return std::ranges::any_of(store->messages(pod()), [](const WorkspaceMessage& m) {
            return m.channelMembershipEvent.has_value();
        });
    }
};

// One tool round, then the model is asked for its answer without tools: a pass of one
// iteration. The skill reads the channel's last 24 messages, the one it answers among them.
TEST_F(SkillRoad, OnePassReadsTheLast24MessagesAndAnswersInOnePiece) {
    for (int i = 0; i < 30; ++i)
        store->insertMessage(message(pod(), "note " + std::to_string(i), i));
    model->answer(callsMessage({call("r1", "read_channel", R"({"limit":50})")}), usage(300, 20));
    model->answer(AgentMessage::assistant("Summary: all calm."), usage(100, 10));
    answer("Summarize the channel", "summarize-channel");

    ASSERT_EQ(model->requests.size(), 2u);
    EXPECT_TRUE(isSkillMode(model->requests[0]));
    EXPECT_EQ(toolNames(model->requests[0].tools), std::set<std::string>{"read_channel"});
    EXPECT_TRUE(model->requests[1].tools.empty());
    const auto transcript = toolResult(model->requests[1]);
    EXPECT_EQ(std::ranges::count(transcript, '\n'), 23);
    EXPECT_TRUE(transcript.starts_with("Someone: note 7\n")) << transcript;
    EXPECT_TRUE(transcript.ends_with(": Summarize the channel")) << transcript;

    EXPECT_EQ(store->messages(pod()).back().text, "Summary: all calm.");
    EXPECT_EQ(run().status, AgentRunRecord::Status::completed);
    EXPECT_EQ(run().promptTokens, 400);
    EXPECT_EQ(run().completionTokens, 30);
}

// What the runner answers by itself reaches the channel as the reply: its refusal to guess an
// input (no model call), and its word on a pass that came back with nothing.
TEST_F(SkillRoad, TheRunnersOwnAnswersAreTheReply) {
    answer("When are we all free?", "find-time");
    EXPECT_TRUE(model->requests.empty());
    EXPECT_TRUE(store->messages(pod()).back().text.starts_with(
        "Find a Time needs 2 inputs before it can run:"))
        << store->messages(pod()).back().text;
    EXPECT_EQ(run().status, AgentRunRecord::Status::completed);

    model->answer(AgentMessage::assistant(" \n "), usage(50, 0));
    answer("Summarize the channel", "summarize-channel");
    EXPECT_NE(store->messages(pod()).back().text.find(
                  " ran its one pass and came back with nothing to show."),
              std::string::npos)
        << store->messages(pod()).back().text;
}

// A skill the catalogue does not know does not take the turn: the agent answers it.
TEST_F(SkillRoad, AnUnknownSkillLeavesTheTurnToTheAgent) {
    model->answer(AgentMessage::assistant("Here is the plan."));
    answer("Plan the launch", "no-such-skill");
    ASSERT_EQ(model->requests.size(), 1u);
    EXPECT_FALSE(isSkillMode(model->requests[0]));
    EXPECT_EQ(store->messages(pod()).back().text, "Here is the plan.");
    EXPECT_FALSE(store->pendingSkillID());
}

// A skill that cannot run leaves the message to the agent road, which answers as the agent the
// message mentions, not as the member the skill was asked of.
TEST_F(SkillRoad, ASkillThatCannotRunIsAnsweredByTheMentionedAgent) {
    std::vector<WorkspaceMember> agents;
    std::ranges::copy_if(store->members(), std::back_inserter(agents), &WorkspaceMember::isAgent);
    ASSERT_GE(agents.size(), 2u);
    const auto& asked = agents[0];
    const auto& mentioned = agents[1];
    auto plan = message(pod(), "Plan the launch", 1);
    plan.mentions = std::vector<MessageMention>{{mentioned.id, mentioned.name}};
    store->insertMessage(plan);
    model->otherwise(AgentMessage::assistant("Here is the plan."));
    store->respondWithSkill("no-such-skill", plan, pod(), asked);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    settle(*store);
    ASSERT_EQ(model->requests.size(), 1u);
    EXPECT_FALSE(isSkillMode(model->requests[0]));
    const auto& answer = store->messages(pod()).back();
    EXPECT_EQ(answer.text, "Here is the plan.");
    ASSERT_TRUE(answer.author);
    EXPECT_EQ(answer.author->id, mentioned.id) << answer.author->name;
}

// A pass that fails leaves no answer in the channel and records what it spent before the failure.
TEST_F(SkillRoad, AFailedPassRecordsWhatItSpent) {
    const auto before = store->messages(pod()).size();
    model->answer(callsMessage({call("r1", "read_channel")}), usage(300, 20));
    model->then([](const auto&) -> CompletionResult { throw KimiServiceError::timeout(); });
    answer("Summarize the channel", "summarize-channel");
    EXPECT_EQ(store->messages(pod()).size(), before + 1);  // the user's message only
    EXPECT_EQ(run().status, AgentRunRecord::Status::failed);
    EXPECT_EQ(run().promptTokens, 300);
    EXPECT_EQ(run().completionTokens, 20);
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome, AgentRunActivity::Outcome::failed);
}

// Scheduling a skill's reply leaves the agent runtime state as it was; a reply without a skill
// says the model provider is ready.
TEST_F(SkillRoad, ASkillsReplyIsScheduledWithoutTouchingTheRuntimeState) {
    model->otherwise(AgentMessage::assistant("Summary."));
    const auto before = store->agentRuntimeState().variant().index();
    ASSERT_FALSE(store->agentRuntimeState().isReady());
    ASSERT_TRUE(store->sendMessage("Summarize the channel", {}, std::string("summarize-channel")));
    EXPECT_EQ(store->agentRuntimeState().variant().index(), before);
    EXPECT_FALSE(store->agentRuntimeState().isReady());
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));

    ASSERT_TRUE(store->sendMessage("And what next?"));
    ASSERT_TRUE(store->agentRuntimeState().isReady());
    EXPECT_EQ(store->agentRuntimeState().readyValue()->label, "Model provider");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
}

// Stopped while its final answer is being written: the run is cancelled and still counts what
// the pass had spent, which reaches the store after the stop.
TEST_F(SkillRoad, AStoppedPassRecordsWhatItSpent) {
    std::atomic<bool> reached = false;
    std::binary_semaphore release(0);
    model->answer(callsMessage({call("r1", "read_channel")}), usage(300, 20));
    model->then([&](const auto&) -> CompletionResult {
        reached = true;
        release.acquire();
        return {AgentMessage::assistant("too late"), usage(100, 10)};
    });
    ASSERT_TRUE(store->sendMessage("Summarize the channel", {}, std::string("summarize-channel")));
    ASSERT_TRUE(executor.runUntil([&] { return reached.load(); }));
    store->stopAgentRun();
    release.release();
    EXPECT_TRUE(executor.runUntil([&] { return run().promptTokens == 300; }));
    EXPECT_EQ(run().status, AgentRunRecord::Status::cancelled);
    EXPECT_EQ(run().completionTokens, 20);
    EXPECT_NE(store->messages(pod()).back().text, "too late");
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
              AgentRunActivity::Outcome::cancelled);
}

// A skill never brings a specialist in, even when the model asks for one.
TEST_F(SkillRoad, APassNeverDelegates) {
    model->answer(callsMessage(
        {call("d1", "delegate_to_specialist", R"({"specialist":"research","task":"dig"})")}));
    model->answer(AgentMessage::assistant("Done myself."));
    answer("Summarize the channel", "summarize-channel");
    ASSERT_EQ(model->requests.size(), 2u);
    EXPECT_TRUE(toolResult(model->requests[1]).starts_with("Error:"))
        << toolResult(model->requests[1]);
    EXPECT_FALSE(hasMembershipEvent());
    EXPECT_EQ(store->messages(pod()).back().text, "Done myself.");
}

// A skill bound to a connector tool is offered it only while a connector is mounted.
TEST_F(SkillRoad, AConnectorToolIsOfferedOnlyWithAMountedConnector) {
    class Connector final : public ConnectorExecuting {
      public:
        ConnectorOutcome execute(const std::string&, const nlohmann::json&, ConnectorApproval,
                                 std::stop_token) override {
            return {"Acme: 40 people.", true};
        }
    };
    model->otherwise(AgentMessage::assistant("Acme is small."));
    answer("Acme Corp", "lead-enrich");
    ASSERT_EQ(model->requests.size(), 1u);
    EXPECT_TRUE(isSkillMode(model->requests[0]));
    EXPECT_TRUE(model->requests[0].tools.empty());

    services->setConnector(std::make_shared<Connector>());
    answer("Acme Corp", "lead-enrich");
    ASSERT_EQ(model->requests.size(), 2u);
    EXPECT_EQ(toolNames(model->requests[1].tools), std::set<std::string>{"web_search"});
}

// Keeps the text the road writes and the outcomes it tells.
class TextWriter final : public AgentReplyWriter {
  public:
    void append(std::string_view piece) override { text += piece; }
    void usingTool(std::optional<std::string>) override {}
    void reportSkillOutcome(const SkillRunOutcome& outcome) override { told.push_back(outcome); }
    std::string text;
    std::vector<SkillRunOutcome> told;
};

// Once its answer is written, a pass tells its outcome: the skill, the agent it ran as, how the
// runner settled it, its iterations and the spend recorded. A failed pass tells none.
TEST_F(SkillRoad, APassTellsItsOutcomeOnceItsAnswerIsWritten) {
    ProviderAgentReplyRoad road(model, nullptr, services);
    AgentReplyRequest request;
    request.message.text = "Summarize the channel";
    request.channelID = pod();
    request.members = store->state().members;
    request.responder = *std::ranges::find_if(request.members, &WorkspaceMember::isAgent);
    request.policy = qaPolicy();
    request.skillID = "summarize-channel";

    model->answer(callsMessage({call("r1", "read_channel")}), usage(300, 20));
    model->answer(AgentMessage::assistant("Summary: all calm."), usage(100, 10));
    TextWriter writer;
    ASSERT_TRUE(road.respondWithSkill(request, writer, {}));
    EXPECT_EQ(writer.text, "Summary: all calm.");
    const auto& told = writer.told;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].skillID, "summarize-channel");
    EXPECT_FALSE(told[0].agentName.empty());
    EXPECT_EQ(told[0].resolution, SkillRunResult::Resolution(SkillRunResult::Answered{}));
    EXPECT_EQ(told[0].iterations, 1);
    EXPECT_EQ(told[0].usage, (AgentReplySpend{400, 30}));

    model->then([](const auto&) -> CompletionResult { throw KimiServiceError::timeout(); });
    TextWriter failed;
    EXPECT_ANY_THROW(road.respondWithSkill(request, failed, {}));
    EXPECT_TRUE(failed.told.empty());
}

// Through the store the outcome is told on the main thread once the reply has ended: the answer
// is in the channel and its run is recorded. A reply whose tenant work ended meanwhile tells none.
TEST_F(SkillRoad, TheStoreTellsTheOutcomeOnTheMainThreadOnceTheReplyHasEnded) {
    const auto responder = *std::ranges::find_if(store->members(), &WorkspaceMember::isAgent);
    const auto asked = message(pod(), "Summarize the channel", 1);
    store->insertMessage(asked);
    model->otherwise(AgentMessage::assistant("Summary: all calm."));
    struct Told {
        std::thread::id thread;
        bool pending;
        std::string lastText;
        std::optional<AgentRunRecord::Status> run;
        std::string skillID;
    };
    std::vector<Told> told;
    const auto onOutcome = [&](const SkillRunOutcome& outcome) {
        const auto& records = store->agentUsageLedger().records;
        told.push_back({std::this_thread::get_id(), store->isReplyPending(pod()),
                        store->messages(pod()).back().text,
                        records.empty() ? std::nullopt : std::optional(records.front().status),
                        outcome.skillID});
    };
    store->respondWithSkill("summarize-channel", asked, pod(), responder, onOutcome);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    settle(*store);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(told[0].pending);
    EXPECT_EQ(told[0].lastText, "Summary: all calm.");
    EXPECT_EQ(told[0].run, AgentRunRecord::Status::completed);
    EXPECT_EQ(told[0].skillID, "summarize-channel");

    // The pass writes its answer, but the workspace is gone before the reply ends.
    told.clear();
    std::binary_semaphore written(0);
    model->then([&](const auto&) -> CompletionResult {
        written.release();
        return {AgentMessage::assistant("Too late."), usage(1, 1)};
    });
    store->respondWithSkill("summarize-channel", asked, pod(), responder, onOutcome);
    written.acquire();
    store->tearDownTenantWork();
    settle(*store);
    EXPECT_TRUE(told.empty());
}

// Stopped once the pass had ended (its answer and its end wait for the main thread), the reply
// keeps its complete answer, completes, and tells the outcome once.
TEST_F(SkillRoad, AReplyStoppedAfterItsPassEndedKeepsItsAnswerAndTellsTheOutcome) {
    const auto responder = *std::ranges::find_if(store->members(), &WorkspaceMember::isAgent);
    const auto asked = message(pod(), "Summarize the channel", 1);
    store->insertMessage(asked);
    // No save in flight reports back from here on: the reply's hops are all that is posted.
    settle(*store);
    repository->hold();
    std::atomic<bool> reached = false;
    std::binary_semaphore release(0);
    model->then([&](const auto&) -> CompletionResult {
        reached = true;
        release.acquire();
        return {AgentMessage::assistant("Summary: all calm."), usage(100, 10)};
    });
    std::vector<std::pair<SkillRunOutcome, bool>> told;  // with whether the reply was pending
    store->respondWithSkill("summarize-channel", asked, pod(), responder,
                            [&](const SkillRunOutcome& outcome) {
                                told.emplace_back(outcome, store->isReplyPending(pod()));
                            });
    ASSERT_TRUE(executor.runUntil([&] { return reached.load(); }));
    const auto queued = executor.pendingCount();
    release.release();
    // The answer's hop and the reply's end, both queued: the pass is over.
    ASSERT_TRUE(executor.waitForPending(queued + 2));
    store->stopAgentRun();
    repository->release();
    settle(*store);
    EXPECT_EQ(run().status, AgentRunRecord::Status::completed);
    EXPECT_EQ(run().promptTokens, 100);
    EXPECT_EQ(store->messages(pod()).back().text, "Summary: all calm.");
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
              AgentRunActivity::Outcome::completed);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first.skillID, "summarize-channel");
    EXPECT_EQ(told[0].first.usage, (AgentReplySpend{100, 10}));
    EXPECT_FALSE(told[0].second);
}

}  // namespace
}  // namespace velnor::testing_workspace
