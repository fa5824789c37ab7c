// The small rules of the agent runtime: the tool catalogue, the run budget, the event summaries
// and the approval policy.

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "core/services/runtime/agent_activity_event.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/services/runtime/agent_run_budget.h"
#include "core/services/runtime/agent_tool_approval.h"
#include "core/services/runtime/tool_catalog.h"

namespace velnor {
namespace {

// The gate has two independent ways to fail, a stop request on the token passed in and a predicate
// that returns false, and each is tried here while the other is quiet.
TEST(AgentExecutionValidityGate, FailsOnCancellationOrAFalsePredicate) {
    bool valid = true;
    AgentExecutionValidityGate gate([&] { return valid; });
    std::stop_source cancelled;
    cancelled.request_stop();
    // A default-constructed stop_token has no stop state and can never report a request, so this
    // call depends on the predicate alone.
    EXPECT_NO_THROW(gate.check({}));
    EXPECT_THROW(gate.check(cancelled.get_token()), CancelledError);
    // isValid() takes no token, so the stop request made above does not affect it.
    EXPECT_TRUE(gate.isValid());
    // The predicate captures valid by reference, so the copy sees the change made after copying.
    // Copies share the live condition, not a snapshot of it.
    const auto copy = gate;
    valid = false;
    EXPECT_THROW(copy.check({}), CancelledError);
    EXPECT_THROW(AgentExecutionValidityGate::alwaysValid().check(cancelled.get_token()),
                 CancelledError);
}

TEST(ToolCatalog, SchemasAreCompactObjectsAndOnlyOutboundToolsAreSideEffectful) {
    ASSERT_EQ(ToolCatalog::entries().size(), 12u);
    for (const auto& [name, entry] : ToolCatalog::entries()) {
        EXPECT_EQ(name, entry.spec.name);
        auto schema = nlohmann::ordered_json::parse(entry.spec.parametersJSON);
        // ordered_json keeps keys in the order they were parsed and dump() without an indent
        // writes no blanks, so the round trip matches only if the schema text was already compact.
        // A plain json object would sort "properties" before "type" and break the comparison.
        EXPECT_EQ(schema.dump(), entry.spec.parametersJSON) << name;  // no blanks, order as written
        EXPECT_EQ(schema.begin().key(), "type");
        EXPECT_TRUE(schema["required"].is_array());
        EXPECT_EQ(ToolCatalog::isSideEffectful(name),
                  name == "create_schedule" || name == "send_message")
            << name;
    }
    EXPECT_EQ(ToolCatalog::entries().at("web_search").spec.parametersJSON,
              R"({"type":"object","properties":{"query":{"type":"string"}},"required":["query"]})");
    EXPECT_EQ(ToolCatalog::entries().at("connect_google").spec.parametersJSON,
              R"({"type":"object","properties":{},"required":[]})");
    // Names outside the catalogue, the empty one included, count as side-effectful, so an unknown
    // tool gets the stricter treatment by default.
    EXPECT_TRUE(ToolCatalog::isSideEffectful("send_email"));
    EXPECT_TRUE(ToolCatalog::isSideEffectful(""));

    // Unknown names are dropped without an error, and calendar_check comes first although
    // web_search was asked for first, so callers must not rely on their own order.
    auto specs = ToolCatalog::specs({"web_search", "calendar_check", "no_such_tool"});
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].name, "calendar_check");
    EXPECT_TRUE(ToolCatalog::specs({}).empty());
    // web_search needs the capability search.web, while send_message passes with an empty grant
    // set because no capability is demanded for it.
    EXPECT_FALSE(isToolGranted("web_search", {}));
    EXPECT_TRUE(isToolGranted("web_search", {"search.web"}));
    EXPECT_TRUE(isToolGranted("send_message", {}));
}

TEST(AgentRunBudget, LimitsAndTheFirstStopReason) {
    // Limits below one are raised to one, so 0 and -5 both become 1 and a run can always reserve
    // its first iteration.
    AgentRunBudget floor(0, -5);
    EXPECT_EQ(floor.maxIterations(), 1);
    EXPECT_EQ(floor.maxTokens(), 1);

    AgentRunBudget iterations(1, 1000);
    EXPECT_TRUE(iterations.reserveIteration());
    EXPECT_FALSE(iterations.reserveIteration());
    iterations.record(ChatUsage{600, 600, 1200, std::nullopt, std::nullopt});
    EXPECT_FALSE(iterations.reserveIteration());
    EXPECT_EQ(iterations.stopReason(),
              "iteration budget (1) reached");  // both used up: iterations win

    AgentRunBudget tokens(10, 100);
    // A turn without usage figures leaves the report equal to a default one.
    tokens.record(std::nullopt);
    EXPECT_EQ(tokens.report(), BudgetReport{});
    tokens.record(ChatUsage{100, 50, 150, std::nullopt, std::nullopt});
    EXPECT_EQ(tokens.report().stopReason, std::nullopt);  // nothing is refused until a reservation
    EXPECT_FALSE(tokens.reserveIteration());
    // The report puts the total second, while ChatUsage puts it last. The refused reservation is
    // not counted, so iterations stay at 0.
    EXPECT_EQ(tokens.report(), (BudgetReport{0, 150, 100, 50, "token budget (100) reached"}));
}

// The first field would reach max - 1 + 10, which overflows a signed 64-bit integer, so the sum
// has to stop at max. The second field adds 5, then 0 for -50, then 1, which gives 6, and the
// -1000 in the last record takes nothing off the total.
TEST(AgentRunBudget, SumsSaturateAndNegativeUsageCountsAsZero) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    AgentRunBudget budget(max, max);
    budget.record(ChatUsage{max - 1, 5, max - 1, std::nullopt, std::nullopt});
    budget.record(ChatUsage{10, -50, 10, std::nullopt, std::nullopt});
    budget.record(ChatUsage{-10, 1, -1000, std::nullopt, std::nullopt});
    EXPECT_EQ(budget.report(), (BudgetReport{0, max, max, 6, std::nullopt}));
    // A total equal to the limit is already exhausted; it need not go beyond it.
    EXPECT_FALSE(budget.reserveIteration());
    EXPECT_EQ(budget.stopReason(), "token budget (9223372036854775807) reached");
}

TEST(AgentActivityEvent, ArgumentSummariesSortMaskAndShorten) {
    using E = AgentActivityEvent;
    const std::string sixty(60, 'x');
    const std::string fortyEight(48, 'y');
    // Keys are sorted by byte value, so "Authorization" precedes "accessToken". Masking ignores
    // the value's type and also covers "keyword". The limit of 48 characters applies to the value
    // without its "q: " prefix: 60 are cut to 48 plus an ellipsis, and exactly 48 stay whole.
    // Input that does not parse is shown as text, trimmed and with runs of white space reduced to
    // one blank.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"{}", ""},
        {" \n {} \n", ""},
        {"", ""},
        {R"({"query":"cats","limit":5})", "limit: 5, query: cats"},
        {R"({"apiKey":1,"Authorization":"b","accessToken":null,"keyword":"k"})",
         "Authorization: \u2022\u2022\u2022, accessToken: \u2022\u2022\u2022, apiKey: "
         "\u2022\u2022\u2022, keyword: "
         "\u2022\u2022\u2022"},
        {"[1, 2]", "[1, 2]"},
        {"  not json\nat all ", "not json at all"},
        {R"({"q":")" + sixty + R"("})", "q: " + std::string(48, 'x') + "\u2026"},
        {R"({"q":")" + fortyEight + R"("})", "q: " + fortyEight},
        {R"({"q":"two\nlines"})", "q: two lines"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(E::displaySummaryForArguments(input), expected) << input;
    EXPECT_EQ(E::displaySummaryForResult(std::string(49, 'r')), std::string(48, 'r') + "\u2026");
    EXPECT_EQ(E::displaySummaryForResult("\u00e9\u0301"),
              "\u00e9\u0301");  // counts user-perceived characters

    AgentActivityRecorder recorder;
    recorder.emit(E::ToolStarted{"1", "web_search", ""});
    recorder.emit(E::ToolRefused{"2", "fetch_url", {E::RefusalReason::UserDeclined{}}});
    recorder.emit(E::ToolStarted{"3", "web_search", ""});
    // Only started tools are listed, in order of emission and with repeats kept; the refused
    // fetch_url is left out.
    EXPECT_EQ(recorder.toolNames(), (std::vector<std::string>{"web_search", "web_search"}));
}

TEST(AgentToolApproval, ModesDecideAndOutboundSendsAreAlwaysAsked) {
    using M = AgentToolApprovalMode;
    using D = AgentToolApprovalDecision;
    EXPECT_EQ(agentToolApprovalModeFromRawValue("approveForMe"), M::approveForMe);
    // Raw values must match exactly, so a capital first letter gives no mode instead of a near
    // match.
    EXPECT_EQ(agentToolApprovalModeFromRawValue("AskForApproval"), std::nullopt);
    struct Case {
        M mode;
        const char* tool;
        D decision;
    };
    // The mode decides for create_schedule and for unknown tools: the former is asked about only
    // under askForApproval, the latter under approveForMe too. The two sending tools need
    // confirmation even under fullAccess.
    const std::vector<Case> cases{
        {M::askForApproval, "create_schedule", D::requireConfirmation},
        {M::askForApproval, "mystery", D::requireConfirmation},
        {M::approveForMe, "create_schedule", D::approve},
        {M::approveForMe, "send_message", D::requireConfirmation},
        {M::approveForMe, "mystery", D::requireConfirmation},
        {M::fullAccess, "create_schedule", D::approve},
        {M::fullAccess, "mystery", D::approve},
        {M::fullAccess, "send_message", D::requireConfirmation},
        {M::fullAccess, "send_email", D::requireConfirmation},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentToolApprovalPolicy::decision(c.mode, c.tool), c.decision)
            << rawValue(c.mode) << " " << c.tool;
    EXPECT_EQ(AgentToolApprovalPolicy::risk("send_message"), AgentToolRisk::irreversibleWrite);
    EXPECT_EQ(AgentToolApprovalPolicy::risk("send_email"), AgentToolRisk::irreversibleWrite);
    // Tool names are compared with their case, so this spelling falls into the unknown class.
    EXPECT_EQ(AgentToolApprovalPolicy::risk("Send_message"), AgentToolRisk::unknown);
    EXPECT_NE(std::string(detail(M::fullAccess)).find("always confirmed"), std::string::npos);
    EXPECT_EQ(compactTitle(M::askForApproval), "Ask");
}

TEST(AgentToolApproval, ConfirmationMessageShowsConnectorAndSortedArguments) {
    using namespace AgentToolConfirmation;
    // Arguments are printed with sorted keys and an indent of two, which is why attendees comes
    // before title here. The connector line appears only for a tool that has one; the send_message
    // text below goes straight to the arguments.
    EXPECT_EQ(
        confirmationMessage("create_schedule", R"({"title":"Sync","attendees":["a"]})"),
        "An agent wants to run \u201ccreate_schedule\u201d.\nConnector: calendar.create_event\n"
        "{\n  \"attendees\": [\n    \"a\"\n  ],\n  \"title\": \"Sync\"\n}\n\n"
        "This performs an action outside the chat. Approve only if you expect it.");
    EXPECT_EQ(confirmationMessage("send_message", " {} "),
              "An agent wants to run \u201csend_message\u201d.\n(no arguments)\n\n"
              "This performs an action outside the chat. Approve only if you expect it.");
    EXPECT_EQ(prettyArguments(""), "(no arguments)");
    // A bare JSON string keeps its quotes, and text that is not JSON is returned trimmed, so the
    // user still sees what the model sent.
    EXPECT_EQ(prettyArguments("  \"word\" "), "\"word\"");
    EXPECT_EQ(prettyArguments(" not json "), "not json");
}

}  // namespace
}  // namespace velnor
