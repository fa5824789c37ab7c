#include <gtest/gtest.h>

#include "core/agents/policy/agent_delegation_contract.h"
#include "core/agents/policy/policy_json.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using Status = AgentChildStatus;

AgentChildResult result(std::uint8_t agentNumber, std::string name, Status status,
                        std::string answer = "the answer", std::size_t evidence = 0) {
    AgentChildResult r;
    r.runID = uuid(static_cast<std::uint8_t>(100 + agentNumber));
    r.taskID = uuid(200);
    r.agentID = uuid(agentNumber);
    r.agentDisplayName = std::move(name);
    r.status = status;
    r.result = std::move(answer);
    for (std::size_t i = 0; i < evidence; ++i)
        r.evidence.push_back(
            {"claim", {AgentFactOrigin::connectorResult, "src", "Src", at(1), uuid(200)}});
    r.finishedAt = at(50);
    return AgentChildResult::make(std::move(r));
}

TEST(AgentChildResultTest, OnlyACompletedRunCarriesItsAnswer) {
    const auto failed = result(1, "Ada", Status::failed, "partial work");
    EXPECT_EQ(failed.result, "");
    auto json = toJson(failed);
    json["result"] = "partial work";
    EXPECT_EQ(policy_json::decodeDocument<AgentChildResult>(json.dump()).result, "partial work");
}

TEST(AgentChildResultTest, ShortfallsAgainstTheOutputContract) {
    const AgentOutputContract contract({}, true, false, true, 3);
    const struct {
        AgentChildResult value;
        std::vector<std::string> shortfalls;
    } cases[] = {
        {result(1, "Ada", Status::partial),
         {"status is partial; the output contract does not apply to a non-success"}},
        {result(1, "Ada", Status::timedOut),
         {"status is timed_out; the output contract does not apply to a non-success"}},
        {result(1, "Ada", Status::completed, " \n\u2028 "),
         {"result is empty", "the contract requires citations and no evidence was returned",
          "the contract requires a recommended next action"}},
        {[] {
             auto r = result(1, "Ada", Status::completed, "one\ntwo\u2029three", 1);
             r.recommendedNextAction = "ship";
             return r;
         }(),
         {}},
        {[] {
             auto r = result(1, "Ada", Status::completed, "one two three four", 1);
             r.recommendedNextAction = "ship";
             return r;
         }(),
         {"result is 4 words, above the 3-word ceiling"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.satisfies(contract), c.shortfalls) << c.value.result;
}

TEST(AgentResultReconcilerTest, NoResults) {
    const auto combined = AgentResultReconciler::combine({}, {}, nullptr);
    EXPECT_EQ(combined, AgentReconciledResult{});
    EXPECT_EQ(combined.executionSummary(), "No specialist was called.");
}

TEST(AgentResultReconcilerTest, PartitionsWarnsAndSumsUsage) {
    auto ada = result(1, "Ada", Status::completed);
    ada.warnings = {"stale data"};
    ada.usage = {100, 50, 2, 10};
    auto bo = result(2, "Bo", Status::partial);
    bo.usage = {10, 5, 1, 30};
    auto cy = result(3, "Cy", Status::blocked);
    cy.blockingRequirement = "needs CRM access";
    const auto combined = AgentResultReconciler::combine({ada, bo, cy}, {}, nullptr);
    EXPECT_EQ(combined.usableResults, (std::vector<AgentChildResult>{ada}));
    EXPECT_EQ(combined.nonSuccesses, (std::vector<AgentChildResult>{bo, cy}));
    EXPECT_EQ(
        combined.warnings,
        (std::vector<std::string>{
            "stale data", "Bo returned partial \u2014 its work is NOT included in this answer.",
            "Cy returned blocked: needs CRM access \u2014 its work is NOT included in this "
            "answer."}));
    EXPECT_EQ(combined.combinedUsage, (AgentRunUsage{110, 55, 3, 30}));
    EXPECT_EQ(combined.combinedUsage.totalTokens(), 165);
    EXPECT_FALSE(combined.requiresEscalation);
    EXPECT_EQ(combined.executionSummary(),
              "Completed: Ada. Did not complete: Bo (partial), Cy (blocked).");
}

TEST(AgentResultReconcilerTest, DisagreementsByTopicThenAgentName) {
    const auto ada = result(1, "Ada", Status::completed, "x", 2);
    const auto bo = result(2, "Bo", Status::completed, "x", 1);
    const auto cy = result(3, "Cy", Status::failed, "", 1);
    const AgentIdentityRegistry registry({agent(9, "Aaron")});
    const AgentResultReconciler::ContradictionTopics topics{
        {"pricing", {{uuid(1), "A"}, {uuid(2), "A"}, {uuid(3), "B"}}},
        {"alone", {{uuid(1), "only"}}},
        {"agreed", {{uuid(1), "same"}, {uuid(2), "same"}}},
        // The registry's name only places the unknown agent; the disagreement names its UUID.
        {"launch", {{uuid(2), "Q3"}, {uuid(9), "Q4"}}},
        {"flip", {{uuid(1), "A"}, {uuid(2), "B"}, {uuid(3), "A"}}},
    };
    const auto combined = AgentResultReconciler::combine({ada, bo, cy}, topics, &registry);
    const std::string unknown = uuid(9).uuidString();
    EXPECT_EQ(combined.disagreements, (std::vector<AgentDisagreement>{
                                          {"flip", "Ada", "A", 2, "Bo", "B", 1},
                                          {"flip", "Bo", "B", 1, "Cy", "A", 1},
                                          {"launch", unknown, "Q4", 0, "Bo", "Q3", 1},
                                          {"pricing", "Bo", "A", 1, "Cy", "B", 1},
                                      }));
    EXPECT_TRUE(combined.requiresEscalation);  // equal evidence on both sides
    EXPECT_EQ(combined.disagreements[0].betterEvidencedAgent(), "Ada");
    EXPECT_EQ(combined.disagreements[1].betterEvidencedAgent(), std::nullopt);
    EXPECT_EQ(combined.disagreements[2].betterEvidencedAgent(), "Bo");
}

TEST(AgentChildResultTest, JsonForm) {
    auto r = result(1, "Ada", Status::timedOut);
    r.parentRunID = uuid(7);
    r.toolCalls = {{"web_search", "search.web", "k1", true, at(3)},
                   {"spreadsheet", std::nullopt, "k2", false, at(4)}};
    r.artifacts = {{"a", "Deck", "slides"}};
    r.usage = {1, 2, 3, 4};
    const auto json = toJson(r);
    EXPECT_EQ(json["status"], "timed_out");
    EXPECT_FALSE(json.contains("blockingRequirement"));
    EXPECT_FALSE(json["toolCalls"][1].contains("capabilityID"));
    EXPECT_EQ(policy_json::decodeDocument<AgentChildResult>(json.dump()), r);
    auto unknownStatus = json;
    unknownStatus["status"] = "timedOut";
    EXPECT_THROW(policy_json::decodeDocument<AgentChildResult>(unknownStatus.dump()),
                 DecodingError);
    auto missing = json;
    missing.erase("usage");
    EXPECT_THROW(policy_json::decodeDocument<AgentChildResult>(missing.dump()), DecodingError);
}

TEST(AgentChildResultTest, EvidenceToolCallsAndUsageHashByEveryField) {
    const AgentEvidenceItem evidence{
        "revenue grew", {AgentFactOrigin::connectorResult, "crm-1", "CRM", at(3), uuid(200)}};
    expectHashedByEveryField<AgentEvidenceItem>(
        evidence, {{"claim", [](auto& e) { e.claim = "revenue fell"; }},
                   {"provenance", [](auto& e) { e.provenance.observedAt = at(4); }}});
    expectHashedByEveryField<AgentToolCallRecord>(
        {"web_search", "search.web", "key-1", true, at(7)},
        {{"toolName", [](auto& t) { t.toolName = "fetch_url"; }},
         {"capabilityID", [](auto& t) { t.capabilityID.reset(); }},
         {"idempotencyKey", [](auto& t) { t.idempotencyKey = "key-2"; }},
         {"succeeded", [](auto& t) { t.succeeded = false; }},
         {"at", [](auto& t) { t.at = at(8); }}});
    expectHashedByEveryField<AgentRunUsage>(
        {10, 20, 3, 40}, {{"promptTokens", [](auto& u) { u.promptTokens = 11; }},
                          {"completionTokens", [](auto& u) { u.completionTokens = 21; }},
                          {"toolCalls", [](auto& u) { u.toolCalls = 4; }},
                          {"wallClockSeconds", [](auto& u) { u.wallClockSeconds = 41; }}});
}

}  // namespace
}  // namespace velnor
