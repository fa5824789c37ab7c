/*
 * Drives DeepResearchPasses::run with a scripted model and checks the report it returns, the
 * messages it sends and how it ends when a pass goes wrong. A run drafts first, with searches
 * executed by the connector, then sends the draft back for a critique whose answer replaces it.
 * The tests queue provider answers in the order the run consumes them, then read the provider's
 * recorded requests. The last test covers a research context with no channel behind it.
 */
#include "core/services/research/deep_research_passes.h"

#include <gtest/gtest.h>

#include "core/foundation/error.h"
#include "tests/core/services/runtime/runtime_test_support.h"

namespace velnor {
namespace {

using namespace testing_support;

// Succeeds for whatever tool it is given and keeps each call with the approval it arrived with, so
// a test can tell which searches got past the confirmation step.
class RecordingConnector final : public ConnectorExecuting {
  public:
    ConnectorOutcome execute(const std::string& toolName, const nlohmann::json&,
                             ConnectorApproval approval, std::stop_token) override {
        calls.emplace_back(toolName, approval);
        return {"result of " + toolName, true};
    }
    std::vector<std::pair<std::string, ConnectorApproval>> calls;
};

struct Fixture {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<RecordingConnector> connector = std::make_shared<RecordingConnector>();
    int confirmations = 0;

    // The confirmation callback captures this fixture, so the fixture must outlive the returned
    // passes. It approves whatever it is asked and counts the question, which makes a needless
    // prompt visible as a non-zero count.
    DeepResearchPasses passes(std::optional<ChiefOfStaffPersona> persona = std::nullopt) {
        return DeepResearchPasses{provider, connector, std::move(persona),
                                  [this](const AgentToolCall&, std::stop_token) {
                                      ++confirmations;
                                      return true;
                                  }};
    }
};

TEST(DeepResearchPasses, DraftsSearchesThroughTheConnectorAndCritiques) {
    Fixture f;
    // Three answers for three model calls: the draft pass asks for a search, the draft pass
    // answers after seeing the result, and the critique answers. The stray whitespace shows that
    // both texts are trimmed.
    f.provider->answer(callsMessage({call("1", "web_search", R"({"query":"tidal"})")}));
    f.provider->answer(AgentMessage::assistant("  draft report \n"));
    f.provider->answer(AgentMessage::assistant("\nfinal report  "));

    const auto report = f.passes(ChiefOfStaffPersona{"Soline"}).run("Tidal power", "Ada");

    EXPECT_EQ(report, "final report");
    // Read-only web search reaches the connector without asking the person.
    ASSERT_EQ(f.connector->calls.size(), 1u);
    EXPECT_EQ(f.connector->calls[0].first, "web_search");
    EXPECT_EQ(f.confirmations, 0);

    ASSERT_EQ(f.provider->requests.size(), 3u);
    const auto& draft = f.provider->requests[0].messages;
    ASSERT_EQ(draft.size(), 3u);  // agent prompt, persona overlay, request
    EXPECT_EQ(draft[1].content, ChiefOfStaffPersona{"Soline"}.systemOverlay("Ada"));
    EXPECT_TRUE(draft[2].content->starts_with("Deep-research request: Tidal power\n\nProtocol:"));
    // The limit put to the model equals four delivery pieces of 1200 characters, the most
    // DeepResearchReport::chunk keeps.
    EXPECT_NE(draft[2].content->find("under 4800 characters total"), std::string::npos);

    const auto& critique = f.provider->requests[2].messages;
    // The three opening messages, the draft and the critique request make five. The search call
    // and its result are not carried from the draft pass into the critique.
    ASSERT_EQ(critique.size(), 5u);
    EXPECT_EQ(critique[3].role, AgentRole::assistant);
    EXPECT_EQ(critique[3].content, "draft report");
    EXPECT_EQ(critique[4].content, std::string(DeepResearchPasses::critiqueRequest));
}

TEST(DeepResearchPasses, FallsBackWhenAPassFailsOrSaysNothing) {
    const auto failure = [](const ProviderRequest&) -> CompletionResult {
        throw std::runtime_error("provider down");
    };
    {  // A blank draft ends the job with no report and no critique.
        Fixture f;
        f.provider->answer(AgentMessage::assistant(" \n\t"));
        EXPECT_EQ(f.passes().run("q", std::nullopt), "");
        EXPECT_EQ(f.provider->requests.size(), 1u);
    }
    {  // A failed draft: no report. A provider's own cancellation is a failure too, since
       // nobody stopped the job.
        Fixture f;
        f.provider->then(failure);
        EXPECT_EQ(f.passes().run("q", std::nullopt), "");
        Fixture g;
        // No stop was requested on the job's token here, so the CancelledError is absorbed and the
        // run returns an empty report. CancellationLeavesTheRun is the opposite case.
        g.provider->then(
            [](const ProviderRequest&) -> CompletionResult { throw CancelledError(); });
        EXPECT_EQ(g.passes().run("q", std::nullopt), "");
    }
    {  // A failed or blank critique keeps the draft.
        Fixture f;
        f.provider->answer(AgentMessage::assistant("draft"));
        f.provider->then(failure);
        EXPECT_EQ(f.passes().run("q", std::nullopt), "draft");
        Fixture g;
        g.provider->answer(AgentMessage::assistant("draft"));
        g.provider->answer(AgentMessage::assistant("  "));
        EXPECT_EQ(g.passes().run("q", std::nullopt), "draft");
    }
    {  // A spent budget skips the critique.
        Fixture f;
        // 30 and 20 add up to the cap of 50 set below, so reaching the cap exactly is already
        // enough to skip the critique.
        f.provider->answer(AgentMessage::assistant("draft"), usage(30, 20));
        auto passes = f.passes();
        passes.maxTotalTokens = 50;
        EXPECT_EQ(passes.run("q", std::nullopt), "draft");
        EXPECT_EQ(f.provider->requests.size(), 1u);
    }
}

TEST(DeepResearchPasses, CapsIterationsPerPassAndForTheRun) {
    // The run's budget is twice the pass limit and never below 1, as the zero case shows. The
    // critique gets half the limit, but a limit of 3 still gives 2 where truncating division would
    // give 1.
    EXPECT_EQ(DeepResearchPasses::budgetIterations(14), 28);
    EXPECT_EQ(DeepResearchPasses::critiqueIterations(14), 7);
    EXPECT_EQ(DeepResearchPasses::critiqueIterations(4), 2);
    EXPECT_EQ(DeepResearchPasses::critiqueIterations(3), 2);
    EXPECT_EQ(DeepResearchPasses::budgetIterations(0), 1);

    // A model that never stops searching: the critique pass gets its 7 rounds, then is told to
    // answer.
    Fixture f;
    f.provider->answer(AgentMessage::assistant("draft"));
    f.provider->otherwise(callsMessage({call("s", "web_search")}, "still looking"));
    EXPECT_EQ(f.passes().run("q", std::nullopt), "still looking");
    // One draft, seven critique rounds that each ask for another search, and one closing call:
    // nine in all. The text beside the unanswered tool call in that closing reply becomes the
    // report.
    EXPECT_EQ(f.provider->requests.size(), 1u + 7u + 1u);
}

TEST(DeepResearchPasses, CancellationLeavesTheRun) {
    Fixture f;
    std::stop_source stop;
    f.provider->then([&](const ProviderRequest&) -> CompletionResult {
        // The stop must be requested before the throw. A CancelledError raised while the token is
        // unstopped would count as a failed draft and return an empty report instead of leaving
        // run.
        stop.request_stop();
        throw CancelledError();
    });
    EXPECT_THROW(f.passes().run("q", std::nullopt, stop.get_token()), CancelledError);
}

TEST(EmptyResearchContext, HasNoHistoryAndSaysSo) {
    const EmptyResearchContext context;
    EXPECT_TRUE(context.recentHistory(12).empty());
    EXPECT_EQ(context.readChannelText(40),
              "This research run has no channel context; work from the request itself.");
}

}  // namespace
}  // namespace velnor
