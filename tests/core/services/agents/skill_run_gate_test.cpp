/*
 * Covers whether a skill can run, who would have to run it, and how a passport row explains the
 * verdict. SkillRunGate::truth weighs a skill's tool against the connector and the governing
 * agents, and rows carry that verdict into labels, help and hints. The responder tests choose the
 * agent that would answer the next message, and the last test combines that agent with the one
 * shown to get the governing definitions.
 */
#include "core/services/agents/skill_run_gate.h"

#include <gtest/gtest.h>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/chief_of_staff_identity.h"

namespace velnor {
namespace {

using Truth = SkillRowTruth;
using Why = SkillRowTruth::OutOfReachReason;

// Leaving out the grants gives an agent that lists a tool without having it unlocked, which is the
// difference between ungranted and fetcher below.
AgentDefinition carrying(std::set<std::string> tools, std::set<std::string> grants = {}) {
    AgentDefinition d{};
    d.name = "Carrier";
    d.toolNames = std::move(tools);
    d.grantedCapabilities = std::move(grants);
    return d;
}

// The default id is evaluated on each call, so members made without one are all distinct, even
// under the same name.
WorkspaceMember member(std::string name, bool isAgent, Uuid id = Uuid::random()) {
    WorkspaceMember m;
    m.id = id;
    m.name = std::move(name);
    m.isAgent = isAgent;
    return m;
}

TEST(SkillRunGateTest, Verdicts) {
    // "draft-reply" has no tool; "summarize-channel" runs read_channel (built in);
    // "link-unfurl" runs fetch_url, which needs the connector and the fetch grant.
    const auto fetcher = carrying({"fetch_url", "read_channel"}, {"search.fetch_url"});
    // Has no grants and still passes for read_channel, so that built-in tool needs neither a grant
    // nor a connector.
    const auto reader = carrying({"read_channel"});
    const auto ungranted = carrying({"fetch_url"});
    struct Case {
        const char* name;
        const char* skill;
        std::vector<AgentDefinition> governedBy;
        bool connector;
        Truth truth;
    };
    // The order of the checks shows in the second row: reader lacks fetch_url as well, but the
    // missing connector is the reason given. With the connector present every governing agent must
    // be able to use the tool, so one reader beside a fetcher blocks it, while an empty list
    // blocks nothing.
    const std::vector<Case> cases{
        {"no tool runs without one, whatever else",
         "draft-reply",
         {reader},
         false,
         Truth::runsWithoutTool()},
        {"missing connector is reported before the agents",
         "link-unfurl",
         {reader},
         false,
         Truth::toolOutOfReach("fetch_url", Why::noConnectorMounted)},
        {"no governing agents constrain nothing",
         "link-unfurl",
         {},
         true,
         Truth::runsTool("fetch_url")},
        {"every agent carries it",
         "link-unfurl",
         {fetcher, fetcher},
         true,
         Truth::runsTool("fetch_url")},
        {"the second agent lacks it",
         "link-unfurl",
         {fetcher, reader},
         true,
         Truth::toolOutOfReach("fetch_url", Why::notUnlockedForThisRun)},
        {"listed but not unlocked by the grants",
         "link-unfurl",
         {ungranted},
         true,
         Truth::toolOutOfReach("fetch_url", Why::notUnlockedForThisRun)},
        {"built-in tool", "summarize-channel", {reader}, false, Truth::runsTool("read_channel")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SkillRunGate::truth(c.skill, c.governedBy, c.connector), c.truth);
    }
}

TEST(SkillRunGateTest, RowsFollowTheCatalogInInputOrder) {
    // Four ids give three rows: the unknown one is dropped and the repeated one is kept. The
    // second list is not used here, because the first one yields rows.
    auto rows =
        PassportSkillRow::rows({"draft-reply", "no-such-skill", "summarize-channel", "draft-reply"},
                               {"ignored"}, {}, false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id(), "draft-reply");
    EXPECT_EQ(rows[0].name, "Draft Reply");
    EXPECT_EQ(rows[0].trailingLabel(), "Direct");
    EXPECT_EQ(rows[1].truth, Truth::runsTool("read_channel"));
    // Ids repeat when the input does, so they cannot be relied on as unique keys for the rows.
    EXPECT_EQ(rows[2].id(), rows[0].id());

    // With no skill ids the names are listed as they are, under a prefixed id and with a common
    // icon. They stay unresolved even with a connector, because there is no skill behind them to
    // judge.
    auto unresolved = PassportSkillRow::rows({}, {"Negotiation", "Forecasting"}, {}, true);
    ASSERT_EQ(unresolved.size(), 2u);
    EXPECT_EQ(unresolved[1].id(), "unresolved:Forecasting");
    EXPECT_EQ(unresolved[1].systemImage, "sparkle");
    EXPECT_EQ(unresolved[1].truth, Truth::unresolved());
    EXPECT_EQ(unresolved[1].trailingLabel(), "");
    EXPECT_TRUE(PassportSkillRow::rows({}, {}, {}, true).empty());
}

TEST(SkillRunGateTest, RowTextsExplainEachVerdict) {
    // The rows here are built by hand, so each text must follow from the fields given and does not
    // depend on what the catalog says about the skill.
    PassportSkillRow runs{"Link", "link", "link-unfurl", Truth::runsTool("fetch_url")};
    EXPECT_EQ(runs.helpText(),
              "Runs `fetch_url`. Choosing it attaches the skill to the composer; nothing runs "
              "until you send.");
    EXPECT_EQ(runs.accessibilityHint(), "Attaches Link to the composer.");

    PassportSkillRow offline{"Link", "link", "link-unfurl",
                             Truth::toolOutOfReach("fetch_url", Why::noConnectorMounted)};
    EXPECT_EQ(offline.helpText(),
              "Runs `fetch_url`, which needs a connected workspace. Nothing is connected here, "
              "so the tool is not offered and the skill would come back without it.");
    // A row whose tool is out of reach must not promise to attach anything, so its hint repeats
    // the whole explanation.
    EXPECT_EQ(offline.accessibilityHint(), offline.helpText());

    PassportSkillRow locked{"Link", "link", "link-unfurl",
                            Truth::toolOutOfReach("fetch_url", Why::notUnlockedForThisRun)};
    // Only the prefix is compared here and for the direct row below, so these checks say nothing
    // about what the full help text adds to it.
    EXPECT_EQ(locked.helpPrefix(),
              "Runs `fetch_url`, which an agent that would answer here does not carry \u2014 so "
              "it is not offered. This is a client-side allowlist, not a statement about what "
              "anyone is authorized to do.");

    PassportSkillRow direct{"Draft", "pen", "draft-reply", Truth::runsWithoutTool()};
    EXPECT_EQ(direct.helpPrefix(),
              "Runs as an instruction on the message you write \u2014 it needs no tool and no "
              "connector.");

    // There is no skill id, so nothing can be attached and the hint is empty, while the help text
    // says why.
    PassportSkillRow listed{"Forecasting", "sparkle", std::nullopt, Truth::unresolved()};
    EXPECT_EQ(listed.helpText(),
              "Listed as this agent's competence. It was not resolved through the skill catalog, "
              "so there is no skill here to attach.");
    EXPECT_EQ(listed.accessibilityHint(), "");
}

TEST(SkillRunGateTest, NextResponderIsMentionedAgentThenCoordinatorByIdentityThenFirstAgent) {
    const auto coordinatorID = ChiefOfStaffIdentity::stableID();
    const auto person = member("Ana", false);
    const auto first = member("Rook", true);
    const auto impostor = member("Soline", true);  // carries the default name, not the identity
    const auto coordinator = member("Margo", true, coordinatorID);  // renamed coordinator
    const std::vector<WorkspaceMember> members{person, first, impostor, coordinator};

    // Rook stands earlier in the list and Soline has the default name, yet Margo is chosen,
    // because the coordinator is found by id and not by place or name.
    EXPECT_EQ(SkillRunGate::responderForNextSend({}, members, coordinatorID), coordinator);
    // The mentioned person is passed over, and the first mentioned agent wins even though the
    // coordinator is present.
    EXPECT_EQ(SkillRunGate::responderForNextSend({{person.id, "Ana"}, {impostor.id, "Soline"}},
                                                 members, coordinatorID),
              impostor);
    // Without the coordinator the choice falls to the first agent in member order. That is Rook,
    // not Ana, who comes earlier but is a person.
    const std::vector<WorkspaceMember> noCoordinator{person, first, impostor};
    EXPECT_EQ(SkillRunGate::responderForNextSend({}, noCoordinator, coordinatorID), first);
    // A mention alone does not produce a responder: with no members, or only people as in the next
    // check, the result is empty.
    EXPECT_EQ(SkillRunGate::responderForNextSend({{person.id, "Ana"}}, {}, coordinatorID),
              std::nullopt);
    EXPECT_EQ(SkillRunGate::responderForNextSend({}, {person}, coordinatorID), std::nullopt);
}

TEST(SkillRunGateTest, PassportRowsAnswerToTheShownAgentAndTheNextResponder) {
    // The department and its first report must exist, since front() is called on both lists
    // without a check.
    const auto& roster = AgentOrgCatalog::departments().front();
    auto agent = AgentOrgCatalog::workspaceMember(roster.reports.front());
    const auto coordinatorID = ChiefOfStaffIdentity::stableID();
    const auto coordinator = member("Margo", true, coordinatorID);
    const EnvironmentPolicy policy{RuntimeDataMode::qaFixtures("qa"), true};

    auto both =
        SkillRunGate::governingDefinitions(agent, {coordinator, agent}, coordinatorID, policy);
    // The shown agent comes first and the next responder second, and the size is asserted before
    // either is indexed.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].name, agent.name);
    // The coordinator's definition is recognised by its kind, so the check does not depend on the
    // member having been renamed to "Margo".
    EXPECT_EQ(both[1].kind, AgentKind::velnor);

    // The agent that would answer is the agent shown: one definition.
    auto alone = SkillRunGate::governingDefinitions(agent, {agent}, coordinatorID, policy);
    // With no coordinator among the members, the fallback to the first agent picks the shown agent
    // itself. It must not be listed twice, so the size is one.
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].name, agent.name);
}

}  // namespace
}  // namespace velnor
