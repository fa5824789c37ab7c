/*
 * Checks how an agent's name maps to an ordered list of skill ids, and how ids resolve to catalog
 * entries. A list opens with four base ids and continues with ids from the agent's department: the
 * whole list in Coordination, the first thirteen for the other leads tested, and a smaller share
 * for the remaining reports. Names come from the organisation catalog, so the tests depend on its
 * department order. The environment policy is passed along but must not change the outcome.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/agent_skill_assignment.h"
#include "core/models/skill_catalog.h"

namespace velnor {
namespace {

const EnvironmentPolicy policy = EnvironmentPolicy::unitTesting();

// Order counts here: the lists are compared element by element, and assigned skills must start
// with exactly this sequence.
const std::vector<std::string> base{"summarize-channel", "catch-me-up", "draft-reply",
                                    "extract-actions"};

TEST(AgentSkillAssignment, UnknownNamesGetTheBaseSkillsOnly) {
    EXPECT_EQ(AgentSkillAssignment::skillIDs("Nobody", policy), base);
    // Names match case-sensitively, so "oskel" counts as unknown while "Oskel" receives 40 ids in
    // the next test.
    EXPECT_EQ(AgentSkillAssignment::skillIDs("oskel", policy), base);
}

TEST(AgentSkillAssignment, LeadsTakeTheHeadOfTheirDepartmentList) {
    auto expected = base;
    const auto& coordination = AgentSkillAssignment::departmentSkillIDs("Coordination");
    expected.insert(expected.end(), coordination.begin(), coordination.end());
    EXPECT_EQ(AgentSkillAssignment::skillIDs("Oskel", policy), expected);
    // 4 base ids plus 36 from Coordination, which is not cut at 13 as the other leads' lists are.
    EXPECT_EQ(expected.size(), 40u);

    const auto& deps = AgentOrgCatalog::departments();
    const auto engineering = AgentSkillAssignment::skillIDs(deps[1].lead.name, policy);
    // Stops the test on a wrong size, since the element checks below index into the list. 4 + 13 =
    // 17, and index 4 is the first department slot.
    ASSERT_EQ(engineering.size(), 17u);
    EXPECT_EQ(engineering[4], "pr-summary");
    // 13 department skills: pr-summary through file-find.
    EXPECT_EQ(engineering.back(), "file-find");
    // The Support list holds draft-reply among its first 13; it appears once, in the base part.
    const auto support = AgentSkillAssignment::skillIDs(deps[11].lead.name, policy);
    // 4 + 13 - 1 = 16: the repeated id is dropped and no fourteenth one is drawn in to replace it.
    EXPECT_EQ(support.size(), 16u);
    EXPECT_EQ(std::count(support.begin(), support.end(), "draft-reply"), 1);
}

TEST(AgentSkillAssignment, ReportsGetAStableWindowWithoutRepeats) {
    for (const auto& dep : AgentOrgCatalog::departments()) {
        for (const auto& m : dep.reports) {
            const auto ids = AgentSkillAssignment::skillIDs(m.name, policy);
            EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4), base);
            EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << m.name;
            EXPECT_EQ(ids, AgentSkillAssignment::skillIDs(m.name, policy));
            if (dep.name == "Coordination") {
                EXPECT_EQ(ids.size(), 40u);
            } else {
                // Beyond the four base ids a report holds 6 to 10 department ids. The Support
                // floor is one lower because draft-reply may fall inside the window and is then
                // dropped as a repeat.
                EXPECT_GE(ids.size(), dep.name == "Support" ? 9u : 10u) << m.name;
                EXPECT_LE(ids.size(), 14u) << m.name;
            }
            // Every assigned skill is a built-in one.
            EXPECT_EQ(AgentSkillAssignment::skills(m.name, policy).size(), ids.size());
        }
    }
}

TEST(AgentSkillAssignment, EveryEnvironmentGetsTheSameSkills) {
    const auto& deps = AgentOrgCatalog::departments();
    const std::vector<EnvironmentPolicy> policies{
        EnvironmentPolicy::productionLike(),
        {RuntimeDataMode::staging("stage-1"), true},
        {RuntimeDataMode::qaFixtures("run-7"), true},
        {RuntimeDataMode::localDevelopment("ada"), false}};
    // One lead, one report and one unknown name, so each way of building a list is compared across
    // the policies.
    for (const auto& name : {std::string("Oskel"), deps[3].reports[2].name, std::string("Nobody")})
        for (const auto& other : policies) {
            EXPECT_EQ(AgentSkillAssignment::skillIDs(name, other),
                      AgentSkillAssignment::skillIDs(name, policy))
                << name;
            EXPECT_EQ(AgentSkillAssignment::skills(name, other),
                      AgentSkillAssignment::skills(name, policy));
        }
}

TEST(SkillCatalog, LooksSkillsUpExactlyAndInOrder) {
    EXPECT_EQ(SkillCatalog::all().size(), 50u);
    ASSERT_NE(SkillCatalog::skill("summarize-channel"), nullptr);
    EXPECT_EQ(SkillCatalog::skill("summarize-channel")->name, "Channel Recap");
    EXPECT_EQ(SkillCatalog::skill("Summarize-channel"), nullptr);
    EXPECT_EQ(SkillCatalog::skill(" summarize-channel"), nullptr);
    // Unknown ids are skipped, while order and duplicates are kept: four ids in, three entries
    // out.
    const auto picked = SkillCatalog::skills({"pr-summary", "nope", "catch-me-up", "pr-summary"});
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0].name, "PR Summary");
    EXPECT_EQ(picked[1].name, "Catch Me Up");
    EXPECT_EQ(picked[2].name, "PR Summary");
}

}  // namespace
}  // namespace velnor
