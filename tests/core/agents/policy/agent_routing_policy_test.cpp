#include "core/agents/policy/agent_routing_policy.h"

#include <gtest/gtest.h>

#include "core/agents/policy/policy_json.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using P = AgentRoutingPrecedence;

const Uuid kWorkspace = uuid(200);

// A coordinator whose delegation boundary covers Research, Design and Data but not the
// Engineering lead or the Sales agent.
std::vector<AgentIdentity> office() {
    using L = AgentLevel;
    using S = AgentLifecycleState;
    return {
        agent(10, "Cora")
            .level(L::coordinator)
            .department("Coordination")
            .title("Chief of Staff")
            .delegatesTo({uuid(20), uuid(21), uuid(22), uuid(23), uuid(30), uuid(31), uuid(32),
                          uuid(41), uuid(50)}),
        agent(20, "Rhea").level(L::departmentLead).title("Research Lead"),
        agent(21, "Ada").capabilities({"search.web"}),
        agent(22, "Bo").capabilities({"search.web", "search.fetch_url"}),
        agent(23, "Dana").lifecycle(S::draft),
        agent(30, "Dez")
            .level(L::departmentLead)
            .department("Design")
            .title("Design Lead")
            .lifecycle(S::paused),
        agent(31, "Ivo").department("Design").title("Designer").lifecycle(S::paused),
        agent(32, "Pia").department("Design").title("Illustrator"),
        agent(40, "Eli")
            .level(L::departmentLead)
            .department("Engineering")
            .title("Engineering Lead"),
        agent(41, "Rex").department("Engineering").title("Engineer").lifecycle(S::retired),
        agent(50, "Dora").level(L::departmentLead).department("Data").title("Data Lead"),
        agent(60, "Sam").department("Sales & Success").title("Account Executive"),
    };
}

AgentRoutingRequest request(std::string text, std::int64_t ceiling = 3) {
    return {kWorkspace,
            uuid(201),
            std::nullopt,
            std::move(text),
            AgentCapabilityAuthority{kWorkspace, {}, {}, at(100)},
            at(10),
            ceiling};
}

struct PlanCase {
    const char* text;
    std::int64_t ceiling;
    P precedence;
    Uuid responder;
    std::vector<Uuid> delegates;
    std::vector<std::string> disclosures;
    std::vector<AgentRoutingBlock> blocks;
    bool mayDelegate = true;
    bool throughCoordinator = true;
};

void expectPlans(const std::vector<PlanCase>& cases) {
    const AgentRoutingPolicy policy{AgentIdentityRegistry(office())};
    for (const auto& c : cases) {
        const auto decision = policy.route(request(c.text, c.ceiling));
        ASSERT_NE(decision.plan(), nullptr) << c.text;
        const auto& plan = *decision.plan();
        EXPECT_EQ(plan.precedence, c.precedence) << c.text;
        EXPECT_EQ(plan.respondingAgentID, c.responder) << c.text;
        EXPECT_EQ(plan.delegateTo, c.delegates) << c.text;
        EXPECT_EQ(plan.disclosures, c.disclosures) << c.text;
        EXPECT_EQ(plan.blocks, c.blocks) << c.text;
        EXPECT_EQ(plan.mayDelegate, c.mayDelegate) << c.text;
        EXPECT_EQ(plan.finalAnswerReturnsThroughCoordinator, c.throughCoordinator) << c.text;
        EXPECT_EQ(plan.constraints,
                  AgentRequestScanner::scan(c.text, policy.registry()).constraints)
            << c.text;
    }
}

TEST(AgentRoutingPolicyTest, SafetyAndTenancyRejections) {
    using K = AgentRoutingRejection::Kind;
    const AgentRoutingPolicy policy{AgentIdentityRegistry(office())};
    const AgentRoutingPolicy noCoordinator{AgentIdentityRegistry({agent(21, "Ada")})};

    auto foreign = request("");
    foreign.authority.workspaceID = uuid(99);
    auto expired = request("ask Ada");
    expired.now = at(100);
    auto secretAndExpired = request("my key is sk-ant-abcdefghijklmnopqrstuvwxyz0123");
    secretAndExpired.now = at(500);

    const struct {
        const AgentRoutingPolicy& policy;
        AgentRoutingRequest request;
        K kind;
        std::string explanation;
    } cases[] = {
        {noCoordinator, foreign, K::noCoordinatorInRegistry,
         "the identity registry has no main coordinator"},
        {policy, foreign, K::crossWorkspaceContext,
         "task context belongs to workspace 00000000-0000-0000-0000-000000000063 but this run is "
         "scoped to 00000000-0000-0000-0000-0000000000C8"},
        {policy, request(" \n\t \r\n"), K::emptyRequest, "the request has no content to route"},
        {policy, secretAndExpired, K::secretShapedInput,
         "the request contains a anthropic key; it was not routed and must not be stored"},
        {policy, expired, K::authorityExpired,
         "the authority for this task expired at 1970-01-01 00:01:40 +0000"},
    };
    for (const auto& c : cases) {
        const auto decision = c.policy.route(c.request);
        ASSERT_NE(decision.rejection(), nullptr) << c.explanation;
        EXPECT_EQ(decision.plan(), nullptr);
        EXPECT_EQ(decision.rejection()->kind, c.kind);
        EXPECT_EQ(decision.rejection()->explanation(), c.explanation);
    }
}

TEST(AgentRoutingPolicyTest, ExplicitProhibition) {
    const Uuid cora = uuid(10);
    expectPlans({
        {"do it yourself, though @Ada knows this",
         3,
         P::explicitProhibition,
         cora,
         {},
         {"Answered without delegating, because the request said \"do it yourself\".",
          "Named Ada but did not call it, because delegation was prohibited in the same request."},
         {},
         false},
        {"@Ada @Bo no delegation please",
         3,
         P::explicitProhibition,
         cora,
         {},
         {"Answered without delegating, because the request said \"no delegation\".",
          "Named Ada, Bo but did not call them, because delegation was prohibited in the same "
          "request."},
         {},
         false},
        {"@Cora don't delegate",
         3,
         P::explicitProhibition,
         cora,
         {},
         {"Answered without delegating, because the request said \"don't delegate\"."},
         {},
         false},
    });
}

TEST(AgentRoutingPolicyTest, ExplicitAgentSelection) {
    const Uuid cora = uuid(10);
    expectPlans({
        {"@Ada @Bo @Pia please look",
         2,
         P::explicitAgentSelection,
         cora,
         {uuid(21), uuid(22), uuid(32)},
         {"The request named 3 agents, above this turn's ceiling of 2; all named agents were kept "
          "because the user chose them explicitly."}},
        {"@Ada @Bo @Pia please look",
         3,
         P::explicitAgentSelection,
         cora,
         {uuid(21), uuid(22), uuid(32)},
         {}},
        {"@Ada reply directly", 3, P::explicitAgentSelection, uuid(21), {}, {}, {}, false, false},
        {"@Ada @Bo reply directly", 3, P::explicitAgentSelection, cora, {uuid(21), uuid(22)}, {}},
    });
}

TEST(AgentRoutingPolicyTest, FallbackWhenARequestedAgentIsUnavailable) {
    const Uuid cora = uuid(10);
    expectPlans({
        // A draft agent's same-level peer with fewer capabilities takes the work.
        {"@Dana check this",
         3,
         P::fallback,
         cora,
         {uuid(21)},
         {"Dana is still in draft and has not been activated; Ada (Analyst, Research) took the "
          "work instead."}},
        // The replacement and the named agent are the same: listed once.
        {"@Dana and @Ada",
         3,
         P::fallback,
         cora,
         {uuid(21)},
         {"Dana is still in draft and has not been activated; Ada (Analyst, Research) took the "
          "work instead."}},
        {"@Rex fix it",
         3,
         P::fallback,
         cora,
         {},
         {},
         {{"Rex",
           "Rex has been retired and no other selectable agent in Engineering can take the "
           "work"}}},
        {"@Sam call them",
         3,
         P::fallback,
         cora,
         {},
         {},
         {{"Sam",
           "Sam is outside the coordinator's delegation boundary and no other selectable "
           "agent in Sales & Success can take the work"}}},
        // A role whose only holder is paused, with a peer in the department.
        {"we need a designer",
         3,
         P::fallback,
         cora,
         {uuid(32)},
         {"Ivo is paused; Pia (Illustrator, Design) took the work instead."}},
        {"something for design",
         3,
         P::fallback,
         cora,
         {},
         {},
         {{"Design", "the Design lead is not currently selectable"}}},
    });
}

TEST(AgentRoutingPolicyTest, ExplicitMethodOrTool) {
    const Uuid cora = uuid(10);
    expectPlans({
        {"use web_search please",
         3,
         P::explicitMethodOrTool,
         cora,
         {uuid(21)},
         {"Kept the user's constraints: tools web_search."}},
        {"use web_search please",
         0,
         P::explicitMethodOrTool,
         cora,
         {},
         {"Kept the user's constraints: tools web_search."}},
        {"use send_email and web_search",
         3,
         P::explicitMethodOrTool,
         cora,
         {},
         {"Kept the user's constraints: tools send_email, web_search."},
         {{"email.send, search.web",
           "no selectable agent's role declares email.send and search.web; the coordinator will "
           "answer within the stated constraints instead"}}},
        {"as a table, for research",
         3,
         P::explicitMethodOrTool,
         cora,
         {uuid(20)},
         {"Kept the user's constraints: format table.",
          "Routed inside Research, as the request specified."}},
    });
}

TEST(AgentRoutingPolicyTest, ExplicitDepartmentOrRole) {
    const Uuid cora = uuid(10);
    expectPlans({
        // Two analysts: the one declaring fewer capabilities.
        {"find me an analyst", 3, P::explicitDepartmentOrRole, cora, {uuid(21)}, {}},
        {"something for research", 3, P::explicitDepartmentOrRole, cora, {uuid(20)}, {}},
        {"something for research", 0, P::explicitDepartmentOrRole, cora, {}, {}},
    });
}

// Roster names that are canonically equivalent are equal, so the earlier candidate wins the tie,
// whichever of the two is composed.
TEST(AgentRoutingPolicyTest, CanonicallyEquivalentRosterNamesTie) {
    for (const auto& [first, second] :
         {std::pair{"Jos\u00E9", "Jose\u0301"}, std::pair{"Jose\u0301", "Jos\u00E9"}}) {
        const AgentRoutingPolicy policy{AgentIdentityRegistry(std::vector<AgentIdentity>{
            agent(10, "Cora").level(AgentLevel::coordinator).department("Coordination"),
            agent(15, "Analyst One").roster(first),
            agent(16, "Analyst Two").roster(second),
        })};
        const auto decision = policy.route(request("find me an analyst"));
        ASSERT_NE(decision.plan(), nullptr);
        EXPECT_EQ(decision.plan()->delegateTo, std::vector{uuid(15)}) << first;
    }
}

TEST(AgentRoutingPolicyTest, OutcomeOnly) {
    const Uuid cora = uuid(10);
    expectPlans({
        {"look at competitors in the market landscape and the dashboard metrics",
         3,
         P::outcomeOnly,
         cora,
         {uuid(20), uuid(50)},
         {"Chose 2 specialists \u2014 the minimum this request needs."}},
        // Engineering's lead is outside the boundary: skipped, its place still used.
        {"fix the deploy bug and update the dashboard metrics",
         3,
         P::outcomeOnly,
         cora,
         {uuid(50)},
         {"Chose 1 specialist \u2014 the minimum this request needs."}},
        {"fix the deploy bug and the outage and update the dashboard",
         1,
         P::outcomeOnly,
         cora,
         {},
         {}},
        {"look at competitors in the market", 0, P::outcomeOnly, cora, {}, {}},
        {"hello there", 3, P::outcomeOnly, cora, {}, {}},
    });
}

TEST(AgentRoutingPolicyTest, ExecutedAgentsAndDescribe) {
    AgentRoutingPlan plan;
    plan.respondingAgentID = uuid(1);
    plan.delegateTo = {uuid(2), uuid(3)};
    plan.mayDelegate = true;
    EXPECT_EQ(plan.executedAgentIDs(), (std::vector<Uuid>{uuid(1), uuid(2), uuid(3)}));
    plan.mayDelegate = false;
    EXPECT_EQ(plan.executedAgentIDs(), (std::vector<Uuid>{uuid(1)}));

    EXPECT_EQ(AgentRoutingPolicy::describe({}), "none");
    EXPECT_EQ(AgentRoutingPolicy::describe({{}, {}, {}, {}, "by friday", {}, {}}),
              "deadline \"by friday\"");
    EXPECT_EQ(AgentRoutingPolicy::describe({{"spreadsheet"},
                                            {"crm"},
                                            "table",
                                            {"draft", "review"},
                                            {},
                                            "under $5",
                                            {"purchase", "delete_data"}}),
              "tools spreadsheet; sources crm; format table; order draft \u2192 review; budget "
              "\"under $5\"; prohibited purchase, delete_data");
}

TEST(AgentRoutingPolicyTest, PrecedenceJsonAndExplanations) {
    const auto& all = allRoutingPrecedences();
    ASSERT_EQ(all.size(), 7u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string text = toJson(all[i]).dump();
        EXPECT_EQ(text, std::to_string(i + 1));
        EXPECT_EQ(policy_json::decodeDocument<AgentRoutingPrecedence>(text), all[i]);
    }
    EXPECT_EQ(explanation(P::fallback), "a requested agent was unavailable");
    EXPECT_EQ(explanation(P::safetyAndTenancy), "safety and tenancy");
    for (const char* bad : {"0", "8", "\"fallback\"", "2.5"})
        EXPECT_THROW(policy_json::decodeDocument<AgentRoutingPrecedence>(bad), DecodingError)
            << bad;
}

TEST(DepartmentIntentClassifierTest, RanksDepartmentsByWholeWordKeywords) {
    const struct {
        const char* text;
        std::vector<std::string> departments;
    } cases[] = {
        {"", {}},
        {" \n\t ", {}},
        {"Please fix the deploy bug and update the dashboard metrics", {"Data", "Engineering"}},
        {"Our PIPELINE review", {"Data", "Sales & Success"}},
        {"research on competitors", {"Research"}},
        {"loads of work", {}},
        {"an ad-hoc request", {"Marketing"}},
        {"trip to seoul", {}},
        {"bug2 again", {}},
        {"the customer   \n issue", {"Support"}},
        {"bug bug bug", {"Engineering"}},
        {"a bug\u0301 here", {}},
        // A circled letter is alphabetic, so it is no boundary; a space carrying a combining
        // mark is white space as a whole and collapses with its neighbours.
        {"\u24D0bug fix", {}},
        {"a customer \u0301issue", {"Support"}},
        {"a customer\u00A0\u0301 issue", {"Support"}},
        {"onboarding", {"Sales & Success"}},
        {"coordination", {}},
        // Higher score first, then name.
        {"market research and a runway forecast, also a refund",
         {"Finance", "Research", "Support"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentRoutingPolicy::inferredDepartments(c.text), c.departments) << c.text;
    EXPECT_EQ(AgentRoutingPolicy::intentKeywords().size(), 13u);
    std::size_t words = 0;
    for (const auto& row : AgentRoutingPolicy::intentKeywords())
        words += row.words.size();
    EXPECT_EQ(words, 82u);
}

TEST(AgentRoutingPolicyTest, BlocksHashByBothFields) {
    expectHashedByEveryField<AgentRoutingBlock>(
        {"Design", "the Design lead is not currently selectable"},
        {{"requested", [](auto& b) { b.requested = "Data"; }},
         {"missingRequirement", [](auto& b) { b.missingRequirement += "!"; }}});
    EXPECT_NE((AgentRoutingBlock{"ab", "c"}).hashValue(),
              (AgentRoutingBlock{"a", "bc"}).hashValue());
}

}  // namespace
}  // namespace velnor
