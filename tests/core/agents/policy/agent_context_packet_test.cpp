#include "core/agents/policy/agent_context_packet.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/agents/policy/policy_json.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using Error = AgentContextPacketError;

const Uuid kWorkspace = uuid(200);
const Uuid kTask = uuid(201);
constexpr const char* kSecret = "token: sk-ant-abcdefghijklmnopqrstuvwxyz0123";

AgentContextMessage message(int n, std::int64_t second, std::string text = "hello") {
    return {"m" + std::to_string(n), AgentContextMessage::Author::user, "Sam", std::move(text),
            at(second)};
}

AgentRetrievedFact fact(std::string source, double relevance, Uuid workspace = kWorkspace,
                        std::string statement = "a fact") {
    return {std::move(statement),
            {AgentFactOrigin::workspaceDocument, std::move(source), "Doc", at(1), workspace},
            relevance};
}

struct Scenario {
    AgentIdentity recipient = [] {
        AgentIdentity identity = agent(21, "Ada");
        identity.outputContract.requiresCitations = true;
        identity.qualityChecklist = {"cite sources"};
        return identity;
    }();
    AgentRoutingRequest request{kWorkspace,
                                kTask,
                                uuid(202),
                                "summarise the launch",
                                AgentCapabilityAuthority{kWorkspace, {}, {}, at(100)},
                                at(10),
                                3};
    AgentRoutingPlan plan = [] {
        AgentRoutingPlan p;
        p.respondingAgentID = uuid(10);
        p.delegateTo = {uuid(21)};
        p.constraints.requiredFormat = "table";
        return p;
    }();
    AgentContextPacketBuilder builder{AgentContextPacketBuilder::defaultRecentMessageLimit,
                                      AgentContextPacketBuilder::defaultFactLimit,
                                      AgentContextPacketBuilder::defaultDepthLimit};
    AgentContextPacketBuilder::Run run = [] {
        AgentContextPacketBuilder::Run r;
        r.runID = uuid(203);
        r.parentTaskID = uuid(204);
        r.depth = 1;
        r.rollingSummary = "so far";
        r.artifacts = {{"a1", "Deck", "slides"}};
        r.taskStatus = AgentTaskState::running;
        r.remainingBudget = {100, 5, 60};
        r.authority = {kWorkspace, {"search.web"}, {}, at(100)};
        r.cancellationToken = {kTask, 0};
        return r;
    }();

    AgentContextPacket build() const { return builder.build(recipient, request, plan, run); }
    Error refusal() const {
        try {
            build();
        } catch (const Error& e) {
            return e;
        }
        ADD_FAILURE() << "built";
        return Error::unknownRecipient({});
    }
};

class AgentContextPacketTest : public ::testing::Test, protected Scenario {};

// A builder has no limits of its own: the caller names all three, and they are kept as given.
static_assert(!std::is_default_constructible_v<AgentContextPacketBuilder>);
TEST(AgentContextPacketBuilderTest, StoresTheThreeLimitsAsGiven) {
    const AgentContextPacketBuilder builder{7, -2, 0};
    EXPECT_EQ(builder.recentMessageLimit, 7);
    EXPECT_EQ(builder.factLimit, -2);
    EXPECT_EQ(builder.depthLimit, 0);
    EXPECT_EQ(AgentContextPacketBuilder::defaultRecentMessageLimit, 12);
    EXPECT_EQ(AgentContextPacketBuilder::defaultFactLimit, 20);
    EXPECT_EQ(AgentContextPacketBuilder::defaultDepthLimit, 3);
}

TEST_F(AgentContextPacketTest, ChecksInOrderTheFirstFailureDecides) {
    const auto foreignAuthority = [](auto& t) { t.run.authority.workspaceID = uuid(99); };
    const auto deep = [](auto& t) { t.run.depth = 4; };
    const auto exhausted = [](auto& t) { t.run.remainingBudget.toolCalls = 0; };
    const struct {
        const char* name;
        std::vector<std::function<void(Scenario&)>> changes;
        Error expected;
    } cases[] = {
        {"depth above the limit", {deep}, Error::depthLimitExceeded(4, 3)},
        {"depth first", {deep, foreignAuthority, exhausted}, Error::depthLimitExceeded(4, 3)},
        {"foreign authority before budget",
         {foreignAuthority, exhausted},
         Error::crossWorkspaceAuthority(uuid(99))},
        {"negative budget",
         {[](auto& t) { t.run.remainingBudget.wallClockSeconds = -1; }},
         Error::budgetExhausted()},
        {"foreign fact that trimming would drop",
         {[](auto& t) {
             for (int i = 0; i < 24; ++i)
                 t.run.candidateFacts.push_back(fact("s" + std::to_string(i), 0.9));
             t.run.candidateFacts.push_back(fact("far", 0.01, uuid(98)));
         }},
         Error::crossWorkspaceFact("far", uuid(98))},
        {"first foreign fact in given order",
         {[](auto& t) {
             t.run.candidateFacts = {fact("low", 0.1, uuid(97)), fact("high", 0.9, uuid(98))};
         }},
         Error::crossWorkspaceFact("low", uuid(97))},
        {"credential in the oldest of 30 messages",
         {[](auto& t) {
             t.run.conversationHistory.push_back(message(0, 0, kSecret));
             for (int i = 1; i < 30; ++i)
                 t.run.conversationHistory.push_back(message(i, i));
         }},
         Error::secretInContext("anthropic key")},
        {"the request text's label wins",
         {[](auto& t) {
             t.request.text = "Authorization: Bearer abcdefghijklmnopqrstuvwxyz";
             t.run.candidateFacts = {fact("s", 0.5, kWorkspace, kSecret)};
         }},
         Error::secretInContext("bearer token")},
        {"credential in the summary",
         {[](auto& t) { t.run.rollingSummary = kSecret; }},
         Error::secretInContext("anthropic key")},
    };
    for (const auto& c : cases) {
        Scenario copy;
        for (const auto& change : c.changes)
            change(copy);
        EXPECT_EQ(copy.refusal(), c.expected) << c.name;
    }
}

TEST_F(AgentContextPacketTest, EachTextIsJudgedOnItsOwn) {
    // Together the two messages read as a credential assignment; neither is one alone.
    run.conversationHistory = {message(1, 1, "the admin password:"), message(2, 2, "hunter2")};
    EXPECT_EQ(build().recentMessages.size(), 2u);
}

TEST_F(AgentContextPacketTest, AssemblesFromRequestPlanRecipientAndRun) {
    run.depth = 3;  // equal to the limit
    run.remainingBudget = {1, 1, 1};
    const auto packet = build();
    EXPECT_EQ(packet.workspaceID, kWorkspace);
    EXPECT_EQ(packet.taskID, kTask);
    EXPECT_EQ(packet.conversationID, uuid(202));
    EXPECT_EQ(packet.recipientAgentID, uuid(21));
    EXPECT_EQ(packet.userRequest, "summarise the launch");
    EXPECT_EQ(packet.explicitAgentIDs, plan.delegateTo);
    EXPECT_EQ(packet.constraints, plan.constraints);
    EXPECT_EQ(packet.expectedResultSchema, recipient.outputContract);
    EXPECT_EQ(packet.qualityGates, recipient.qualityChecklist);
    EXPECT_EQ(packet.artifacts, run.artifacts);
    EXPECT_EQ(packet.builtAt, at(10));
    EXPECT_EQ(packet.depth, 3);
    EXPECT_TRUE(packet.isTenantConsistent());
    EXPECT_TRUE(packet.hasCompleteProvenance());
}

TEST_F(AgentContextPacketTest, KeepsTheNewestMessagesAndMostRelevantFacts) {
    for (int i = 14; i >= 0; --i)  // given newest first
        run.conversationHistory.push_back(message(i, 100 + i));
    run.conversationHistory.push_back(
        {"tie-a", AgentContextMessage::Author::agent, "Ada", "x", at(114)});
    // The composed and decomposed "é" are equal identifiers: they keep their given order.
    run.candidateFacts = {fact("b", 0.5), fact("z", 0.9), fact("\u00E9", 0.5), fact("a", 0.5),
                          fact("e\u0301", 0.5)};
    const auto packet = build();
    std::vector<std::string> ids;
    for (const auto& m : packet.recentMessages)
        ids.push_back(m.id);
    // Oldest first; equal times keep their given order.
    EXPECT_EQ(ids, (std::vector<std::string>{"m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11",
                                             "m12", "m13", "m14", "tie-a"}));
    std::vector<std::string> sources;
    for (const auto& f : packet.retrievedFacts)
        sources.push_back(f.provenance.sourceIdentifier);
    EXPECT_EQ(sources, (std::vector<std::string>{"z", "a", "b", "\u00E9", "e\u0301"}));

    builder = {0, 0, 3};
    const auto empty = build();
    EXPECT_TRUE(empty.recentMessages.empty());
    EXPECT_TRUE(empty.retrievedFacts.empty());
    builder = {-5, -1, 3};  // a negative limit keeps nothing
    EXPECT_TRUE(build().recentMessages.empty());
}

TEST_F(AgentContextPacketTest, TenancyAndProvenanceChecksOfAHeldPacket) {
    run.cancellationToken = {uuid(77), 1};
    auto packet = build();
    EXPECT_FALSE(packet.isTenantConsistent());
    run.cancellationToken = {kTask, 1};
    run.candidateFacts = {fact("\n", 0.5)};
    packet = build();
    EXPECT_TRUE(packet.isTenantConsistent());
    EXPECT_TRUE(packet.hasCompleteProvenance());  // a line break counts as present
    packet.retrievedFacts.push_back(fact(" \t\u00A0", 0.1));
    EXPECT_FALSE(packet.hasCompleteProvenance());
    packet.retrievedFacts.back().provenance.sourceIdentifier = "";
    EXPECT_FALSE(packet.hasCompleteProvenance());
    packet.retrievedFacts.back().provenance.workspaceID = uuid(5);
    EXPECT_FALSE(packet.isTenantConsistent());
}

TEST(AgentRunBudgetAndTokenTest, NarrowingExhaustionAndSupersession) {
    EXPECT_EQ((AgentRunBudgetRemaining{100, 5, 60}.narrowed({50, 10, 30})),
              (AgentRunBudgetRemaining{50, 5, 30}));
    EXPECT_TRUE((AgentRunBudgetRemaining{0, 5, 5}.isExhausted()));
    EXPECT_FALSE((AgentRunBudgetRemaining{1, 1, 1}.isExhausted()));
    const AgentCancellationToken v2{uuid(1), 2};
    EXPECT_TRUE(v2.supersedes({uuid(1), 1}));
    EXPECT_FALSE(v2.supersedes({uuid(1), 2}));
    EXPECT_FALSE(v2.supersedes({uuid(2), 1}));
}

TEST_F(AgentContextPacketTest, JsonRoundTripWithOptionalsLeftOut) {
    request.conversationID.reset();
    run.conversationHistory = {message(1, 5)};
    run.candidateFacts = {fact("s", 0.25)};
    const auto packet = build();
    const auto json = toJson(packet);
    EXPECT_FALSE(json.contains("conversationID"));
    EXPECT_FALSE(json.contains("parentRunID"));
    EXPECT_EQ(json["taskStatus"], "running");
    EXPECT_EQ(json["builtAt"], "1970-01-01T00:00:10.000Z");
    EXPECT_EQ(json["retrievedFacts"][0]["provenance"]["origin"], "workspaceDocument");
    const std::string text = json.dump();
    EXPECT_EQ(policy_json::decodeDocument<AgentContextPacket>(text), packet);

    auto withoutParent = json;
    withoutParent.erase("parentTaskID");
    EXPECT_EQ(policy_json::decodeDocument<AgentContextPacket>(withoutParent.dump()).parentTaskID,
              std::nullopt);
    auto withoutDepth = json;
    withoutDepth.erase("depth");
    EXPECT_THROW(policy_json::decodeDocument<AgentContextPacket>(withoutDepth.dump()),
                 DecodingError);
    auto badOrigin = json;
    badOrigin["retrievedFacts"][0]["provenance"]["origin"] = "rumour";
    EXPECT_THROW(policy_json::decodeDocument<AgentContextPacket>(badOrigin.dump()), DecodingError);
    auto badAuthor = json;
    badAuthor["recentMessages"][0]["author"] = "User";
    EXPECT_THROW(policy_json::decodeDocument<AgentContextPacket>(badAuthor.dump()), DecodingError);
}

// The nested records are kept in sets, so each hashes over all of its fields.
TEST(AgentContextRecordsTest, NestedRecordsHashByEveryField) {
    expectHashedByEveryField<AgentContextMessage>(
        message(1, 5), {{"id", [](auto& m) { m.id = "m2"; }},
                        {"author", [](auto& m) { m.author = AgentContextMessage::Author::agent; }},
                        {"authorName", [](auto& m) { m.authorName = "Kim"; }},
                        {"text", [](auto& m) { m.text = "bye"; }},
                        {"sentAt", [](auto& m) { m.sentAt = at(6); }}});
    const AgentRetrievedFact f = fact("doc-1", 0.5);
    expectHashedByEveryField<AgentFactProvenance>(
        f.provenance, {{"origin", [](auto& p) { p.origin = AgentFactOrigin::agentMemory; }},
                       {"sourceIdentifier", [](auto& p) { p.sourceIdentifier = "doc-2"; }},
                       {"sourceLabel", [](auto& p) { p.sourceLabel = "Sheet"; }},
                       {"observedAt", [](auto& p) { p.observedAt = at(2); }},
                       {"workspaceID", [](auto& p) { p.workspaceID = uuid(99); }}});
    expectHashedByEveryField<AgentRetrievedFact>(
        f, {{"statement", [](auto& x) { x.statement = "another fact"; }},
            {"provenance", [](auto& x) { x.provenance.sourceLabel = "Sheet"; }},
            {"relevance", [](auto& x) { x.relevance = 0.75; }}});
    expectHashedByEveryField<AgentArtifactReference>(
        {"a-1", "Plan", "document"}, {{"identifier", [](auto& a) { a.identifier = "a-2"; }},
                                      {"label", [](auto& a) { a.label = "Draft"; }},
                                      {"kind", [](auto& a) { a.kind = "sheet"; }}});
    expectHashedByEveryField<AgentRunBudgetRemaining>(
        {100, 5, 60}, {{"tokens", [](auto& b) { b.tokens = 99; }},
                       {"toolCalls", [](auto& b) { b.toolCalls = 4; }},
                       {"wallClockSeconds", [](auto& b) { b.wallClockSeconds = 61; }}});
    expectHashedByEveryField<AgentCancellationToken>(
        {kTask, 2}, {{"taskID", [](auto& t) { t.taskID = uuid(9); }},
                     {"version", [](auto& t) { t.version = 3; }}});
}

}  // namespace
}  // namespace velnor
