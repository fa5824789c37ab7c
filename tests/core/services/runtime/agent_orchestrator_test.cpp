#include "core/services/runtime/agent_orchestrator.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/agents/chief_of_staff_identity.h"
#include "core/services/runtime/orchestrator_executor.h"
#include "runtime_test_support.h"

namespace velnor {
namespace {

using namespace testing_support;
using Event = AgentActivityEvent;

TEST(AgentRouter, RoutesToTheFirstMentionedRoleAgentInFixedOrder) {
    const std::vector<std::pair<std::string, std::optional<AgentKind>>> cases{
        {"ask @Research please", AgentKind::research},
        {"@research   agent, look", AgentKind::research},
        {"mail me@research.org", std::nullopt},
        {"@researcher", std::nullopt},
        {"@qa-team check", AgentKind::qa},
        {"@risk first, then @research", AgentKind::research},
        {"@Soline and @velnor", std::nullopt},
        {"@DELIVERY", AgentKind::delivery},
    };
    for (const auto& [text, kind] : cases) {
        const auto decision = AgentRouter::route(text);
        if (kind)
            EXPECT_EQ(decision, (RoutingDecision{RoutingDecision::Direct{*kind}})) << text;
        else
            EXPECT_EQ(decision, (RoutingDecision{RoutingDecision::Coordinator{}})) << text;
    }
}

TEST(AgentOrchestrator, ResolvesBuiltInsByIdentityAndOthersAsRosterAgents) {
    const auto resolve = AgentOrchestrator::resolveResponder;
    EXPECT_EQ(resolve("hello", std::nullopt).kind(), AgentKind::velnor);
    EXPECT_EQ(resolve("hello", PreferredResponder("research agent", "")).kind(),
              AgentKind::research);
    EXPECT_EQ(resolve("@risk hello", PreferredResponder("research agent", "")).kind(),
              AgentKind::risk);

    const auto roster = resolve("hello", PreferredResponder("Ada Byron", "Analyst"));
    EXPECT_EQ(roster.kind(), std::nullopt);
    EXPECT_EQ(roster.name(), "Ada Byron");

    // A renamed coordinator is still the coordinator; a stranger carrying its old name is not.
    const PreferredResponder renamed("Chief Ops", "Chief of staff", std::nullopt, {}, {},
                                     ChiefOfStaffIdentity::stableID());
    EXPECT_EQ(resolve("hello", renamed).kind(), AgentKind::velnor);
    EXPECT_EQ(AgentOrchestrator::definition(resolve("hello", renamed)).id,
              ChiefOfStaffIdentity::stableID());
    const PreferredResponder impostor("Soline", "Helper", std::nullopt, {}, {}, Uuid::random());
    EXPECT_EQ(resolve("hello", impostor).kind(), std::nullopt);
    EXPECT_EQ(resolve("hello", PreferredResponder("soline", "")).kind(),
              AgentKind::velnor);  // no identity known
}

TEST(AgentOrchestrator, RosterGrantsOnlyOutsideReleaseAndProduction) {
    WorkspaceMember member;
    member.name = "Nobody In The Roster";
    member.role = "Helper";
    const EnvironmentPolicy production{{RuntimeDataMode::Kind::production, "p"}, false};
    const PreferredResponder p(member, production);
    EXPECT_EQ(p.name, member.name);
    EXPECT_EQ(p.memberID, member.id);
    EXPECT_TRUE(p.grantedCapabilities.empty());
    EXPECT_TRUE(p.skillIDs.empty());

    using K = RuntimeDataMode::Kind;
    WorkspaceMember oskel;
    oskel.name = "Oskel";
    oskel.role = "Coordinator";
    const std::set<std::string> oskelGrants{"search.web", "search.fetch_url"};
    const struct {
        K mode;
        bool release;
        bool grants;
    } cases[] = {
        {K::qaFixtures, true, true},        {K::qaFixtures, false, true},
        {K::localDevelopment, false, true}, {K::unitTest, false, true},
        {K::localDevelopment, true, false}, {K::unitTest, true, false},
        {K::production, false, false},      {K::production, true, false},
        {K::staging, false, false},
    };
    for (const auto& c : cases) {
        const PreferredResponder r(oskel, EnvironmentPolicy{{c.mode, "id"}, c.release});
        EXPECT_EQ(r.grantedCapabilities, c.grants ? oskelGrants : std::set<std::string>{})
            << static_cast<int>(c.mode) << (c.release ? " release" : " not release");
        EXPECT_TRUE(r.charter);
    }
}

struct OrchestratorFixture {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<StaticContext> context = std::make_shared<StaticContext>();
    std::shared_ptr<AgentActivityRecorder> events = std::make_shared<AgentActivityRecorder>();

    AgentOrchestrator orchestrator() {
        AgentOrchestrator o;
        o.provider = provider;
        o.context = context;
        o.confirm = [](const AgentToolCall&, std::stop_token) { return true; };
        o.events = events;
        return o;
    }
};

TEST(AgentOrchestrator, NestedDelegationSharesTheBudgetAndReportsEveryLevel) {
    OrchestratorFixture f;
    f.context->history = {AgentMessage::user("earlier"), AgentMessage::assistant("noted")};
    f.provider->answer(callsMessage({call("d1", "delegate_to_specialist",
                                          R"({"specialist":"research","task":"dig"})")}),
                       usage(10, 1));
    f.provider->answer(callsMessage({call("r1", "read_channel", R"({"limit":2})")}), usage(20, 2));
    f.provider->answer(AgentMessage::assistant("found it"), usage(30, 3));
    f.provider->answer(AgentMessage::assistant("All done"), usage(40, 4));
    auto o = f.orchestrator();
    o.maxTotalIterations = 16;
    const auto result = o.run("what changed?");

    EXPECT_EQ(result.responder, AgentKind::velnor);
    EXPECT_EQ(result.finalText, "All done");
    EXPECT_EQ(result.totalTokens, 110);
    EXPECT_EQ(result.promptTokens, 100);
    EXPECT_EQ(result.totalIterations, 4);
    EXPECT_EQ(result.budgetStopReason, std::nullopt);
    // The specialist got the recent history and the task; its answer went back bracketed.
    const auto& specialistRequest = f.provider->requests[1].messages;
    EXPECT_EQ(specialistRequest.back(), AgentMessage::user("dig"));
    EXPECT_EQ(specialistRequest[1], AgentMessage::user("earlier"));
    EXPECT_EQ(f.provider->requests[3].messages.back().content, "[Research Agent] found it");
    EXPECT_EQ(f.context->readLimits, std::vector<int>{2});

    const auto events = f.events->events();
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(events.front(), Event(Event::Routed{"Soline"}));
    EXPECT_EQ(events[2], Event(Event::DelegationStarted{"Research Agent", 1}));
    EXPECT_EQ(events[events.size() - 3], Event(Event::DelegationFinished{"Research Agent", 1}));
    EXPECT_EQ(events.back(), Event(Event::Finished{{Event::RunOutcome::Completed{}}}));
}

TEST(AgentOrchestrator, BudgetExhaustionIsACompletedRunWithAStopReason) {
    OrchestratorFixture f;
    f.provider->answer(callsMessage({call("a", "read_channel")}), usage(5, 5));
    f.provider->answer(AgentMessage::assistant("forced"), usage(1, 1));
    auto o = f.orchestrator();
    o.maxTotalIterations = 1;
    const auto result = o.run("hi");
    EXPECT_TRUE(result.hitIterationCap);
    EXPECT_EQ(result.budgetStopReason, "iteration budget (1) reached");
    EXPECT_EQ(result.totalTokens, 12);
    EXPECT_EQ(f.events->events().back(),
              Event(Event::Finished{{Event::RunOutcome::BudgetExhausted{}}}));

    // No limits: no budget, totals from the top-level loop alone.
    OrchestratorFixture unbounded;
    unbounded.provider->answer(AgentMessage::assistant("ok"), usage(3, 4));
    const auto plain = unbounded.orchestrator().run("hi");
    EXPECT_EQ(plain.totalTokens, 7);
    EXPECT_EQ(plain.totalIterations, 1);
}

TEST(AgentOrchestrator, AProviderFailureEndsTheRunWithARedactedFailedEvent) {
    OrchestratorFixture f;
    f.provider->then([](const ProviderRequest&) -> CompletionResult {
        throw std::runtime_error("401 Unauthorized: Bearer abc.def-123 rejected");
    });
    EXPECT_THROW(f.orchestrator().run("hi"), std::runtime_error);
    const auto last = std::get<Event::Finished>(f.events->events().back().value);
    const auto failed = std::get<Event::RunOutcome::Failed>(last.outcome.value);
    EXPECT_EQ(failed.description.find("abc.def-123"), std::string::npos);
    EXPECT_NE(failed.description.find("\u00abredacted\u00bb"), std::string::npos);
}

TEST(AgentOrchestrator, AClosedGateSendsNothingAndCancellationSendsCancelled) {
    OrchestratorFixture closed;
    auto o = closed.orchestrator();
    o.validityGate = AgentExecutionValidityGate([] { return false; });
    EXPECT_THROW(o.run("hi"), CancelledError);
    EXPECT_TRUE(closed.events->events().empty());
    EXPECT_TRUE(closed.provider->requests.empty());

    OrchestratorFixture cancelled;
    std::stop_source stop;
    cancelled.provider->then([&](const ProviderRequest&) -> CompletionResult {
        stop.request_stop();
        return {AgentMessage::assistant("late"), std::nullopt};
    });
    EXPECT_THROW(cancelled.orchestrator().run("hi", stop.get_token()), CancelledError);
    EXPECT_EQ(cancelled.events->events().back(),
              Event(Event::Finished{{Event::RunOutcome::Cancelled{}}}));
}

struct CountingSink final : AgentActivitySink {
    explicit CountingSink(int& count) : count(count) {}
    void emit(const AgentActivityEvent&) override { ++count; }
    int& count;
};

TEST(AgentOrchestrator, AGateClosingAnywhereInANestedRunStopsEverythingAfterIt) {
    // Closes the gate after its n-th evaluation, for every n across a run with a delegation, and
    // checks that nothing (model call, tool, event) happens once it is closed.
    for (int n = 0;; ++n) {
        int evaluations = 0;
        int effects = 0;
        std::optional<int> effectsAtClose;
        auto provider = std::make_shared<ScriptedProvider>();
        provider->onCall = [&] { ++effects; };
        provider->answer(callsMessage({call("d", "delegate_to_specialist",
                                            R"({"specialist":"risk","task":"t"})")}),
                         usage(1, 1));
        provider->answer(callsMessage({call("r", "read_channel")}), usage(1, 1));
        provider->answer(AgentMessage::assistant("risk ok"), usage(1, 1));
        provider->answer(AgentMessage::assistant("done"), usage(1, 1));
        AgentOrchestrator o;
        o.provider = provider;
        o.context = std::make_shared<StaticContext>();
        o.events = std::make_shared<CountingSink>(effects);
        o.maxTotalIterations = 16;
        o.validityGate = AgentExecutionValidityGate([&] {
            if (++evaluations > n) {
                if (!effectsAtClose)
                    effectsAtClose = effects;
                return false;
            }
            return true;
        });
        try {
            EXPECT_EQ(o.run("go").finalText, "done");
            EXPECT_GT(n, 30);
            break;
        } catch (const CancelledError&) {
            ASSERT_TRUE(effectsAtClose);
            EXPECT_EQ(effects, *effectsAtClose) << "closed after evaluation " << n;
        }
        ASSERT_LT(n, 1000);
    }
}

// ---- the executor -------------------------------------------------------------------------

struct RecordingConnector final : ConnectorExecuting {
    std::vector<std::pair<std::string, nlohmann::json>> calls;
    std::vector<ConnectorApproval> approvals;
    ConnectorOutcome execute(const std::string& tool, const nlohmann::json& arguments,
                             ConnectorApproval approval, std::stop_token) override {
        calls.emplace_back(tool, arguments);
        approvals.push_back(approval);
        return {"connector ran " + tool, true};
    }
};

struct ExecutorFixture {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<StaticContext> context = std::make_shared<StaticContext>();
    std::shared_ptr<AgentActivityRecorder> events = std::make_shared<AgentActivityRecorder>();
    std::shared_ptr<RecordingConnector> connector;

    OrchestratorExecutor executor(int depth = 0, int maxDepth = 2) {
        return OrchestratorExecutor(provider, context, nullptr, depth, maxDepth, connector, nullptr,
                                    nullptr, events, AgentExecutionValidityGate::alwaysValid());
    }
    std::string run(const std::string& name, const std::string& arguments, int depth = 0,
                    int maxDepth = 2) {
        return executor(depth, maxDepth).executeCancellably(call("x", name, arguments), Uuid(), {});
    }
};

TEST(OrchestratorExecutor, BuiltInToolsAnswerWithTheirTexts) {
    ExecutorFixture f;
    f.context->channelText = "channel lines";
    for (const char* limit :
         {R"({"limit":"3"})", R"({"limit":2.5})", "not json", R"({"limit":0})", R"({"limit":-4})"})
        EXPECT_EQ(f.run("read_channel", limit), "channel lines");
    EXPECT_EQ(f.context->readLimits, (std::vector<int>{12, 12, 12, 0, -4}));

    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases{
        {{"post_message", R"({"text":"hi"})"},
         "Not posted: your reply reaches the channel when you answer. Put the text in your final "
         "answer instead of "
         "calling post_message."},
        {{"send_message", R"({"to":"","body":"x"})"},
         "Invalid send_message arguments: expected non-empty 'to' and 'body'."},
        {{"send_message", R"({"to":"+1555","body":" "})"},
         std::string(OutboundMessenger::notConnectedText)},
        {{"web_search", R"({"query":"x"})"},
         "web_search is not connected in this build yet \u2014 proceed with what you know and note "
         "the gap."},
        {{"mystery", "{}"}, "Unknown tool 'mystery'."},
        {{"delegate_to_specialist", R"({"specialist":"Research","task":"t"})"},
         "Invalid delegate_to_specialist arguments."},
        {{"delegate_to_specialist", R"({"specialist":"velnor","task":"t"})"},
         "Invalid delegate_to_specialist arguments."},
        {{"delegate_to_specialist", R"({"specialist":"qa"})"},
         "Invalid delegate_to_specialist arguments."},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(f.run(input.first, input.second), expected) << input.first;
    EXPECT_TRUE(f.events->events().empty());

    f.connector = std::make_shared<RecordingConnector>();
    EXPECT_EQ(f.run("web_search", "oops"), "connector ran web_search");
    EXPECT_EQ(f.connector->calls[0].second, nlohmann::json::object());
    // Only a call the loop put to the person reaches the connector as confirmed.
    EXPECT_EQ(f.run("create_schedule", R"({"title":"t"})"), "connector ran create_schedule");
    EXPECT_EQ(f.connector->approvals,
              (std::vector{ConnectorApproval::notAsked, ConnectorApproval::confirmedByUser}));
}

TEST(OrchestratorExecutor, DelegationDepthEmptyTasksAndFailingSpecialists) {
    ExecutorFixture f;
    EXPECT_EQ(f.run("delegate_to_specialist", R"({"specialist":"qa","task":"t"})", 2, 2),
              "Delegation depth limit reached; answer directly.");
    EXPECT_EQ(f.run("delegate_to_specialist", R"({"specialist":"qa","task":"t"})", 0, 0),
              "Delegation depth limit reached; answer directly.");
    EXPECT_TRUE(f.events->events().empty());

    f.provider->answer(AgentMessage::assistant(""));
    EXPECT_EQ(f.run("delegate_to_specialist", R"({"specialist":"qa","task":""})", 1, 2),
              "[QA Agent] ");
    EXPECT_EQ(f.provider->requests[0].messages.back(), AgentMessage::user(""));
    EXPECT_EQ(f.events->events(), (std::vector<Event>{Event::DelegationStarted{"QA Agent", 2},
                                                      Event::DelegationFinished{"QA Agent", 2}}));

    ExecutorFixture failing;
    failing.provider->then([](const ProviderRequest&) -> CompletionResult {
        throw std::runtime_error("vendor said: sk-ant-api03-abcdefghijklmnopqrstuvwxyz is invalid");
    });
    const auto text = failing.run("delegate_to_specialist", R"({"specialist":"risk","task":"t"})");
    EXPECT_EQ(text.rfind("[Risk Agent] failed: ", 0), 0u);
    EXPECT_EQ(text.find("abcdefghijklmnop"), std::string::npos);
    EXPECT_EQ(failing.events->events().back(), Event(Event::DelegationFinished{"Risk Agent", 1}));

    ExecutorFixture cancelled;
    cancelled.provider->then(
        [](const ProviderRequest&) -> CompletionResult { throw CancelledError(); });
    EXPECT_THROW(cancelled.run("delegate_to_specialist", R"({"specialist":"risk","task":"t"})"),
                 CancelledError);
    EXPECT_EQ(cancelled.events->events().back(), Event(Event::DelegationFinished{"Risk Agent", 1}));
    cancelled.provider->then(
        [](const ProviderRequest&) -> CompletionResult { throw CancelledError(); });
    EXPECT_EQ(
        cancelled.executor().execute(
            call("x", "delegate_to_specialist", R"({"specialist":"risk","task":"t"})"), Uuid(), {}),
        "Not executed: the agent run was cancelled.");
}

}  // namespace
}  // namespace velnor
