#include <gtest/gtest.h>

#include "core/agents/agent_identity_catalog.h"
#include "core/agents/agent_identity_validation.h"
#include "core/agents/agent_kind.h"

namespace velnor {
namespace {

const EnvironmentPolicy policy = EnvironmentPolicy::unitTesting();

const AgentIdentityRegistry& registry() {
    return AgentIdentityCatalog::registry(policy);
}

TEST(AgentIdentityCatalog, DerivesOneValidIdentityPerRosterAgent) {
    const auto& all = registry().identities();
    ASSERT_EQ(all.size(), 363u);
    EXPECT_TRUE(
        AgentIdentityValidation::validate(all, AgentIdentityValidation::expectedIdentityCount)
            .empty());
    EXPECT_EQ(all, AgentIdentityCatalog::identities(policy));  // deterministic
    // The roster is the same in every environment.
    for (const EnvironmentPolicy& other :
         {EnvironmentPolicy::productionLike(),
          EnvironmentPolicy{RuntimeDataMode::staging("stage-1"), true},
          EnvironmentPolicy{RuntimeDataMode::qaFixtures("run-7"), true}}) {
        EXPECT_EQ(AgentIdentityCatalog::identities(other), all);
        EXPECT_EQ(AgentIdentityCatalog::registry(other).identities(), all);
    }

    const auto& c = all.front();
    EXPECT_EQ(c.rosterName, "Oskel");
    EXPECT_EQ(c.canonicalDisplayName, "Velnor");
    EXPECT_EQ(c.id.uuidString(), "5D986E19-748B-46FC-A1CE-0C98BEF68AC9");
    EXPECT_EQ(c.alternateIDs, std::vector<Uuid>{AgentOrgCatalog::memberID("Oskel")});
    EXPECT_FALSE(c.escalatesTo);
    EXPECT_EQ(c.mayDelegateTo.size(), 362u);
    EXPECT_EQ(c.acceptsWorkFrom, std::vector<std::string>{"*"});
    EXPECT_EQ(c.outputContract.maximumWords, 600);
    EXPECT_TRUE(
        c.requestedCapabilities.empty());  // Coordination requests nothing despite web grants
    EXPECT_EQ(c.coreSkillIDs.size(), 40u);
}

TEST(AgentIdentityCatalog, FindsTheCoordinatorUnderEveryNameAndId) {
    const auto* c = registry().coordinator();
    ASSERT_NE(c, nullptr);
    for (const char* name : {"Velnor", "velnor", "  VELNOR\n", "Oskel"}) {
        ASSERT_NE(registry().identity(std::string_view(name)), nullptr) << name;
        EXPECT_EQ(registry().identity(std::string_view(name))->id, c->id) << name;
    }
    EXPECT_EQ(registry().identity(c->alternateIDs[0])->id, c->id);
    EXPECT_EQ(registry().departments().front(), "Coordination");
    EXPECT_EQ(registry().departments().back(), "Support");
    EXPECT_EQ(registry().departments().size(), 13u);
}

TEST(AgentIdentityCatalog, LevelsFollowTheirDepartmentProfiles) {
    const auto engineering = registry().identities("Engineering");
    ASSERT_EQ(engineering.size(), 30u);
    const auto& lead = engineering[0];
    const auto& specialist = engineering[5];
    EXPECT_EQ(specialist.escalatesTo, lead.id);
    EXPECT_TRUE(specialist.mayDelegateTo.empty());
    EXPECT_EQ(specialist.acceptsWorkFrom,
              (std::vector<std::string>{"Coordination", "Engineering"}));
    EXPECT_EQ(specialist.acceptedInputs,
              (std::vector<AgentInputType>{AgentInputType::structuredTask,
                                           AgentInputType::threadTranscript,
                                           AgentInputType::codeChange, AgentInputType::document}));
    EXPECT_EQ(specialist.latencyPreference, AgentLatencyPreference::standard);
    EXPECT_EQ(specialist.modelPolicyClass, AgentModelPolicyClass::toolExecution);
    EXPECT_EQ(specialist.retentionClass, AgentRetentionClass::shortTerm);
    EXPECT_EQ(specialist.memoryWriteScope, AgentMemoryVisibility::ownAgent);
    EXPECT_EQ(specialist.outputContract.maximumWords, 400);
    EXPECT_EQ(lead.escalatesTo, registry().coordinator()->id);

    const auto supportLead = registry().identities("Support")[0];
    EXPECT_EQ(supportLead.acceptedInputs.size(), 4u);  // threadTranscript not repeated
    for (const char* dep : {"Research", "Data", "Legal & Risk"})
        EXPECT_EQ(registry().identities(dep)[1].latencyPreference, AgentLatencyPreference::batch)
            << dep;
    for (const char* dep : {"Finance", "People", "Legal & Risk"})
        EXPECT_EQ(registry().identities(dep)[0].retentionClass, AgentRetentionClass::auditWindow)
            << dep;
    const auto coordinationReport = registry().identities("Coordination")[1];
    EXPECT_EQ(coordinationReport.level, AgentLevel::specialist);
    EXPECT_EQ(coordinationReport.acceptsWorkFrom, std::vector<std::string>{"Coordination"});
    EXPECT_EQ(coordinationReport.retentionClass, AgentRetentionClass::auditWindow);
    EXPECT_EQ(AgentDepartmentProfile::forDepartment("engineering").sensitivityCeiling,
              AgentSensitivityClass::restricted);
    EXPECT_TRUE(
        AgentDepartmentProfile::forDepartment("engineering").requestableCapabilities.empty());
}

TEST(AgentIdentityCatalog, EscalationChainsStopAtCyclesAndUnknownTargets) {
    const auto engineering = registry().identities("Engineering");
    const auto chain = registry().escalationChain(engineering[3]);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].id, engineering[0].id);
    EXPECT_TRUE(registry().escalationChain(*registry().coordinator()).empty());

    auto a = engineering[1], b = engineering[2];
    a.escalatesTo = b.id;
    b.escalatesTo = a.id;
    const AgentIdentityRegistry loop({a, b});
    ASSERT_EQ(loop.escalationChain(a).size(), 1u);
    EXPECT_EQ(loop.escalationChain(a)[0].id, b.id);
    a.escalatesTo = a.id;
    EXPECT_TRUE(AgentIdentityRegistry({a}).escalationChain(a).empty());
    a.escalatesTo = Uuid::random();
    EXPECT_TRUE(AgentIdentityRegistry({a}).escalationChain(a).empty());

    // Without a Coordination department there is nothing to derive.
    auto departments = AgentOrgCatalog::departments();
    departments.erase(departments.begin());
    EXPECT_TRUE(AgentIdentityCatalog::identities(departments, policy).empty());
}

TEST(AgentIdentityRegistry, EarlierIdentitiesKeepSharedIdsAndNames) {
    auto first = registry().identities("Design")[1];
    auto second = registry().identities("Design")[2];
    second.id = first.id;
    second.canonicalDisplayName = first.canonicalDisplayName;
    const AgentIdentityRegistry r({first, second});
    EXPECT_EQ(r.identity(first.id)->rosterName, first.rosterName);
    EXPECT_EQ(r.identity(std::string_view(first.canonicalDisplayName))->rosterName,
              first.rosterName);
    EXPECT_EQ(r.identities("Design").size(), 2u);
}

TEST(AgentIdentity, AddressableNamesDropARosterNameThatDiffersOnlyInCase) {
    AgentIdentity a =
        *AgentIdentityCatalog::registry(EnvironmentPolicy::unitTesting()).coordinator();
    a.rosterName = "Oskel";
    a.canonicalDisplayName = "oskel";
    EXPECT_EQ(a.addressableNames(), std::vector<std::string>{"oskel"});
    a.canonicalDisplayName = "Velnor";
    EXPECT_EQ(a.addressableNames(), (std::vector<std::string>{"Velnor", "Oskel"}));
}

}  // namespace
}  // namespace velnor
