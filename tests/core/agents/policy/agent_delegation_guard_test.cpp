#include "core/agents/policy/agent_delegation_contract.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using Refusal = AgentDelegationRefusal;

const Uuid kWorkspace = uuid(200);
const Uuid kTask = uuid(201);

struct Delegation {
    AgentIdentity parent = agent(20, "Rhea").department("Research").delegatesTo({uuid(21)});
    AgentIdentity child = agent(21, "Ada")
                              .capabilities({"search.web", "email.send", "crm.write"})
                              .approvalActions({"email.send"})
                              .acceptsFrom({"Research"});
    AgentCapabilityAuthority parentAuthority{kWorkspace,
                                             {"search.web", "email.send", "drive.read"},
                                             {"email.send", "drive.read"},
                                             at(100)};
    AgentRunBudgetRemaining parentBudget{5000, 10, 600};
    AgentMethodConstraints userConstraints{{"web_search"}, {}, "table", {}, {}, {}, {}};
    AgentCancellationToken token{kTask, 2};
    std::int64_t currentVersion = 2;
    AgentRunBudgetRemaining share{1'000'000, 3, 60};
    AgentInputType input = AgentInputType::naturalLanguageRequest;
    std::int64_t depth = 3;
    Timestamp now = at(10);

    AgentChildAuthorization authorize(AgentDelegationGuard guard = {}) const {
        return guard.authorize({parent, child, uuid(1), uuid(2), kTask, depth, parentAuthority,
                                parentBudget, userConstraints, token, currentVersion, share, input,
                                now});
    }
};

TEST(AgentDelegationGuardTest, AuthorizesWithANarrowedAuthorityAndClampedBudget) {
    const Delegation d;
    const auto authorization = d.authorize();
    EXPECT_EQ(authorization.parentRunID, uuid(1));
    EXPECT_EQ(authorization.childRunID, uuid(2));
    EXPECT_EQ(authorization.parentTaskID, kTask);
    EXPECT_EQ(authorization.childAgentID, uuid(21));
    EXPECT_EQ(authorization.depth, 3);
    // A requested capability the parent lacks is dropped without a refusal; only the approvals
    // of actions the child's role needs approved come along.
    EXPECT_EQ(authorization.authority,
              (AgentCapabilityAuthority{
                  kWorkspace, {"email.send", "search.web"}, {"email.send"}, at(100)}));
    EXPECT_EQ(authorization.budget, (AgentRunBudgetRemaining{5000, 3, 60}));
    EXPECT_EQ(authorization.constraints, d.userConstraints);
    EXPECT_EQ(authorization.cancellationToken, d.token);
}

TEST(AgentDelegationGuardTest, AChildGetsNoApprovalsUnrelatedToItsRole) {
    Delegation d;
    d.child.actionsRequiringApproval = {};
    EXPECT_TRUE(d.authorize().authority.recordedApprovals.empty());
    d.child.actionsRequiringApproval = {"crm.write", "email.send"};  // crm.write was never approved
    EXPECT_EQ(d.authorize().authority.recordedApprovals, (std::set<std::string>{"email.send"}));
}

TEST(AgentDelegationGuardTest, ChecksInOrderTheFirstFailureDecides) {
    using Change = std::function<void(Delegation&)>;
    const Change tooDeep = [](Delegation& d) { d.depth = 4; };
    const Change cancelled = [](Delegation& d) { d.currentVersion = 3; };
    const Change outside = [](Delegation& d) { d.parent.mayDelegateTo = {}; };
    const Change paused = [](Delegation& d) { d.child.lifecycle = AgentLifecycleState::paused; };
    const Change noDatasets = [](Delegation& d) { d.input = AgentInputType::dataset; };
    const Change otherDepartments = [](Delegation& d) { d.child.acceptsWorkFrom = {"Design"}; };
    const Change expired = [](Delegation& d) { d.now = at(100); };
    const Change noShare = [](Delegation& d) { d.share.wallClockSeconds = 0; };
    const Change parentSpent = [](Delegation& d) { d.parentBudget.toolCalls = 0; };

    const struct {
        const char* name;
        std::vector<Change> changes;
        Refusal expected;
        std::string explanation;
    } cases[] = {
        {"depth",
         {tooDeep, cancelled, outside},
         Refusal::depthLimitReached(4, 3),
         "delegation depth 4 exceeds the limit of 3"},
        {"cancelled",
         {cancelled, outside},
         Refusal::cancelled(kTask),
         "task 00000000-0000-0000-0000-0000000000C9 has been cancelled"},
        {"parent's boundary",
         {outside, paused},
         Refusal::outsideDelegationBoundary("Rhea", "Ada"),
         "Rhea may not delegate to Ada; re-planning must go through the coordinator"},
        {"draft",
         {[](Delegation& d) { d.child.lifecycle = AgentLifecycleState::draft; }},
         Refusal::childNotSelectable("Ada", "is still in draft and has not been activated"),
         "Ada is still in draft and has not been activated"},
        {"paused",
         {paused, noDatasets},
         Refusal::childNotSelectable("Ada", "is paused"),
         "Ada is paused"},
        {"retired",
         {[](Delegation& d) { d.child.lifecycle = AgentLifecycleState::retired; }},
         Refusal::childNotSelectable("Ada", "has been retired"),
         "Ada has been retired"},
        {"input kind",
         {noDatasets, otherDepartments},
         Refusal::parentDidNotAcceptInput("Ada", AgentInputType::dataset),
         "Ada does not accept dataset work"},
        {"child's boundary",
         {otherDepartments, expired},
         Refusal::outsideDelegationBoundary("Rhea", "Ada"),
         "Rhea may not delegate to Ada; re-planning must go through the coordinator"},
        {"expired authority",
         {expired, noShare},
         Refusal::widerAuthorityRequested({}),
         "a child may not hold capabilities its parent lacks: "},
        {"no budget share",
         {noShare},
         Refusal::widerBudgetRequested(),
         "a child may not hold a larger budget than its parent's remainder"},
        {"parent's budget spent",
         {parentSpent},
         Refusal::widerBudgetRequested(),
         "a child may not hold a larger budget than its parent's remainder"},
    };
    for (const auto& c : cases) {
        Delegation d;
        for (const auto& change : c.changes)
            change(d);
        try {
            d.authorize();
            ADD_FAILURE() << c.name << ": authorized";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal, c.expected) << c.name;
            EXPECT_EQ(refusal.explanation(), c.explanation) << c.name;
        }
    }
}

TEST(AgentDelegationGuardTest, PassingEdges) {
    const struct {
        const char* name;
        std::function<void(Delegation&)> change;
    } cases[] = {
        {"token version above the current", [](Delegation& d) { d.token.version = 5; }},
        {"canary child", [](Delegation& d) { d.child.lifecycle = AgentLifecycleState::canary; }},
        {"any department", [](Delegation& d) { d.child.acceptsWorkFrom = {"*"}; }},
        {"depth at the limit", [](Delegation& d) { d.depth = 3; }},
    };
    for (const auto& c : cases) {
        Delegation d;
        c.change(d);
        EXPECT_NO_THROW(d.authorize()) << c.name;
    }
}

TEST(AgentDelegationGuardTest, ATokenOfAnotherTaskNeverShowsThisTaskUncancelled) {
    Delegation d;
    d.currentVersion = 3;     // the parent task was cancelled
    d.token = {uuid(77), 9};  // another task's token with a higher version
    EXPECT_THROW(d.authorize(), Refusal);
    try {
        d.authorize();
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal, Refusal::cancelled(uuid(77)));  // the token's own task
    }
    d.currentVersion = 0;  // even an uncancelled task refuses a foreign token
    EXPECT_THROW(d.authorize(), Refusal);
}

TEST(AgentDelegationGuardTest, RefusalSentencesAndConstraintCheck) {
    EXPECT_EQ(Refusal::widerAuthorityRequested({"z.z", "a.a"}).explanation(),
              "a child may not hold capabilities its parent lacks: a.a, z.z");
    // Compared by value: the same capabilities in another order are another refusal.
    EXPECT_EQ(Refusal::widerAuthorityRequested({"z.z", "a.a"}),
              Refusal::widerAuthorityRequested({"z.z", "a.a"}));
    EXPECT_NE(Refusal::widerAuthorityRequested({"z.z", "a.a"}),
              Refusal::widerAuthorityRequested({"a.a", "z.z"}));
    EXPECT_NE(Refusal::widerAuthorityRequested({"a.a"}), Refusal::widerAuthorityRequested({}));
    EXPECT_EQ(Refusal::crossWorkspace(uuid(1), uuid(2)).explanation(),
              "child context belongs to workspace 00000000-0000-0000-0000-000000000002 but the "
              "parent runs in 00000000-0000-0000-0000-000000000001");

    const AgentDelegationGuard guard;
    const AgentMethodConstraints user{{"web_search"}, {}, "table", {}, "by friday", {}, {}};
    EXPECT_NO_THROW(guard.verifyConstraintsPreserved(user, user));
    auto weakened = user;
    weakened.deadlinePhrase.reset();
    try {
        guard.verifyConstraintsPreserved(user, weakened);
        ADD_FAILURE() << "weakened constraints passed";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.explanation(),
                  "the user's constraints were weakened: proposed plan does not carry every pinned "
                  "tool, source, format, order, deadline and prohibition");
    }
}

}  // namespace
}  // namespace velnor
